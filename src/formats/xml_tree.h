#pragma once
// A parsed input document in compact form: one 16-byte slot per element,
// attribute and run of character data, in document order (an element is
// followed by its attributes, then by its children), over the zero-terminated
// texts of the file's own buffer. A slot reaches the buffer through the
// document slot at the front of the array, so nodes are walked through plain
// pointers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

enum XmlTreeNodeKind : uint8_t {
    XML_TREE_DOCUMENT,
    XML_TREE_ELEMENT,
    XML_TREE_DATA,
    XML_TREE_CDATA,
    XML_TREE_ATTRIBUTE,
};

class XmlTreeNode {
public:
    // The most slots a document may hold.
    static constexpr uint32_t kMaxSlots = 1u << 28;

    XmlTreeNodeKind type() const { return static_cast<XmlTreeNodeKind>(self_ & 7); }
    const char* name() const;
    size_t name_size() const { return strlen(name()); }
    const char* value() const;
    size_t value_size() const { return strlen(value()); }

    // First child (of any kind when `name` is null, else the first element
    // so named), or null.
    const XmlTreeNode* first_node(const char* name = nullptr) const;
    // Next sibling, filtered by name the same way, or null.
    const XmlTreeNode* next_sibling(const char* name = nullptr) const;
    // First attribute (named `name` when given), or null.
    const XmlTreeNode* first_attribute(const char* name = nullptr) const;
    // On an attribute: the element's next attribute, or null.
    const XmlTreeNode* next_attribute() const
    {
        return this[1].type() == XML_TREE_ATTRIBUTE ? this + 1 : nullptr;
    }

private:
    friend class XmlTree;
    friend class XmlTreeBuilder;

    uint32_t index() const { return self_ >> 4; }
    bool has_children() const { return self_ & 8; }
    const XmlTreeNode* front() const { return this - index(); }
    const char* text() const;
    const XmlTreeNode* match(const char* name) const;

    // index << 4 | has-children bit << 3 | kind.
    uint32_t self_;
    // Offsets of the name and the value in the text (the document slot holds
    // the text's address here instead).
    uint32_t name_;
    uint32_t value_;
    // Index of the next sibling (0: none; the document slot: 1 once named).
    uint32_t next_;
};

using XmlTreeAttribute = XmlTreeNode;

// The document: its slots and the text they point into, which it owns. The
// last slot is a sentinel of the document kind.
class XmlTree {
public:
    XmlTree() = default;
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;
    ~XmlTree() { free(text_); }

    const XmlTreeNode& root() const { return slots_.front(); }
    const XmlTreeNode* first_node(const char* name = nullptr) const
    {
        return root().first_node(name);
    }
    // Gives the document node the name "ROOT" used in messages (before
    // that its name is empty).
    void name_root() { slots_.front().next_ = 1; }
    size_t slot_count() const { return slots_.size(); }

private:
    friend class XmlTreeBuilder;
    char* text_ = nullptr;
    std::vector<XmlTreeNode> slots_;
};

using XmlTreePtr = std::unique_ptr<XmlTree>;

inline const char* XmlTreeNode::text() const
{
    const XmlTreeNode* f = front();
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(f->name_) |
                                         static_cast<uintptr_t>(f->value_) << 16 << 16);
}

inline const char* XmlTreeNode::name() const
{
    if (type() == XML_TREE_DOCUMENT)
        return next_ ? "ROOT" : "";
    return text() + name_;
}

inline const char* XmlTreeNode::value() const
{
    if (type() == XML_TREE_DOCUMENT)
        return "";
    return text() + value_;
}

inline const XmlTreeNode* XmlTreeNode::match(const char* name) const
{
    const XmlTreeNode* node = this;
    while (name && strcmp(node->name(), name) != 0) {
        if (!node->next_)
            return nullptr;
        node = node->front() + node->next_;
    }
    return node;
}

inline const XmlTreeNode* XmlTreeNode::first_node(const char* name) const
{
    if (!has_children())
        return nullptr;
    const XmlTreeNode* child = this + 1;
    while (child->type() == XML_TREE_ATTRIBUTE)
        ++child;
    return child->match(name);
}

inline const XmlTreeNode* XmlTreeNode::next_sibling(const char* name) const
{
    return next_ ? (front() + next_)->match(name) : nullptr;
}

inline const XmlTreeNode* XmlTreeNode::first_attribute(const char* name) const
{
    if (type() == XML_TREE_DOCUMENT)
        return nullptr;
    // The array ends with a document-kind sentinel, so the walk stops.
    for (const XmlTreeNode* a = this + 1;; ++a) {
        if (a->type() != XML_TREE_ATTRIBUTE)
            return nullptr;
        if (!name || strcmp(a->name(), name) == 0)
            return a;
    }
}
