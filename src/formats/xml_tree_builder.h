#pragma once
// Building the compact input document: a fast in-situ parse of the common
// well-formed case, and a copy of a rapidxml document for everything else.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/xml_stream.h"
#include "formats/xml_tree.h"

class XmlTreeBuilder {
public:
    // Parses the zero-terminated `text` (`size` bytes before the terminator)
    // into `tree` as rapidxml's in-situ parse with closing-tag validation and
    // whitespace trimming would. Declines (false, `text` untouched, `tree`
    // empty) on anything outside the plain subset: a syntax error, a
    // character reference, CDATA, a DOCTYPE, or more slots than a tree
    // holds. On success the names and values are moved zero-terminated to
    // the front of `text`, which is shrunk (and may move): `tree` must own
    // `text` already (`adopt_text`) and keeps track of it.
    static bool parse_plain(char* text, size_t size, XmlTree& tree);

    // Copies the nodes of `document`, parsed in place over `text`, into
    // `tree`. False when the document needs more slots than a tree holds.
    static bool copy_document(const XmlDocument& document, char* text, size_t size, XmlTree& tree);

    // Hands `text` (from malloc) to `tree`, which frees it.
    static void adopt_text(XmlTree& tree, char* text) { tree.text_ = text; }

private:
    // Appends a childless, unlinked slot; returns its index.
    static uint32_t add_slot(std::vector<XmlTreeNode>& slots, XmlTreeNodeKind kind, uint32_t name,
                             uint32_t value);
};
