#pragma once
// XML documents in and out: whole-file reading (plain or gzip) into a compact
// document parsed in place, and printing of a rapidxml document (plain or
// gzip).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>
#include <zlib.h>

#include "formats/xml_tree.h"

using XmlDocument = rapidxml::xml_document<char>;
using XmlNode = rapidxml::xml_node<char>;
using XmlAttribute = rapidxml::xml_attribute<char>;

// A source of bytes that reading pulls whole: a plain file or a gzip stream.
class XmlByteSource {
public:
    virtual ~XmlByteSource() = default;
    // Reads up to `size` bytes into `buffer`: the count read, 0 at the end,
    // or -1 after a read error (then `error_text` says why).
    virtual long read(char* buffer, size_t size) = 0;
    virtual std::string error_text() = 0;
    // The file name used in messages.
    virtual const std::string& name() const = 0;
    // The number of bytes the source is expected to hold (0: unknown).
    virtual size_t size_hint() { return 0; }
    // The compressed bytes consumed so far by a source that inflates its
    // file (0: the source does not inflate).
    virtual uint64_t compressed_bytes() { return 0; }
};

// Past this many inflated bytes, an input inflating to more than
// kMaxInflationRatio times its compressed size is taken as a gzip bomb: no
// prefix compresses that well.
constexpr size_t kMinBombBytes = size_t{256} << 20;
constexpr uint64_t kMaxInflationRatio = 1000;

// The most bytes of text an input may hold: a quarter of the physical
// memory (or of the address-space limit, when lower), since the document
// built over the text needs a multiple of it; and below 4 GiB, the reach of
// the document's offsets.
size_t xml_input_byte_limit();

// Opens `file_name` (through gzip when it ends with ".gz") and reads it into
// a document. Null after a reported error.
XmlTreePtr open_xml_input(const std::string& file_name);

// Reads the whole source and parses it in place. Null after a reported error.
// A source holding more than `byte_limit` bytes, or inflating beyond the
// ratio above, ends the run through the out-of-memory handler.
XmlTreePtr read_xml_stream(XmlByteSource& source, size_t byte_limit = xml_input_byte_limit());

// Parses `size` bytes of `text` (copied into the document). Null after a
// reported error; `name` is the input named in messages.
XmlTreePtr parse_xml_text(const char* text, size_t size, const std::string& name = "");

// "XML elements nested more than N deep in \"NAME\"" (without the name part
// when `name` is empty).
std::string xml_nesting_message(const std::string& name);

// Prints the document (tab-indented, one element per line) and flushes the
// stream; false (after the error "cannot write a file") when writing failed.
bool write_xml_document(FILE* stream, const XmlDocument& document);

// Hands all of `text` to the gzip stream, in pieces that zlib's counts can
// hold; false when a write failed.
bool gz_write_text(gzFile file, const std::string& text);

// Writes the document to a gzip-compressed or a plain file.
bool write_xml_gz(const std::string& file_name, const XmlDocument& document);
bool write_xml_plain(const std::string& file_name, const XmlDocument& document);

// The text of the printed document.
std::string print_xml_document(const XmlDocument& document);

// The text after the last "." of `file_name` (empty when there is none).
std::string input_file_extension(const std::string& file_name);

// True when `text` ends with `suffix` (exact, case-sensitive).
bool ends_with(const std::string& text, const char* suffix);
