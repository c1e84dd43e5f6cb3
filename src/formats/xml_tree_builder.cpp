/*
 * Builds the slot array of an `XmlTree` from XML text by one of two routes. `parse_plain` scans
 * the text itself in two passes: the first only reads, recording offsets and links, and declines
 * what it does not handle; the second expands entities and packs the texts at the front of the
 * buffer. After a decline the text is untouched, and `copy_document` can build such an array from
 * a rapidxml document parsed over it. Both routes put a document slot first and a sentinel last,
 * and finish by storing the text's address in the first slot.
 */
#include "formats/xml_tree_builder.h"

#include "formats/large_buffer.h"
#include "formats/xml_chars.h"

#include <cstdint>
#include <vector>

namespace {

// The zero byte is in neither name class, so a scan over a name stops at the terminator at the
// latest. Attribute names also exclude '<', '=' and '!', which is how the name in `x="1"` ends at
// the '='.
struct CharClasses {
    bool blank[256] = {};
    bool node_name[256] = {};
    bool attribute_name[256] = {};
    constexpr CharClasses()
    {
        for (int c = 0; c < 256; ++c) {
            blank[c] = xml_blank(static_cast<char>(c));
            node_name[c] = !blank[c] && c != '/' && c != '>' && c != '?' && c != 0;
            attribute_name[c] = node_name[c] && c != '<' && c != '=' && c != '!';
        }
    }
};

constexpr CharClasses kClasses;

inline bool is_node_name(char c)
{
    // char may be signed, and a byte above 127 would then give a negative index without the cast.
    return kClasses.node_name[static_cast<unsigned char>(c)];
}

inline bool is_attribute_name(char c)
{
    return kClasses.attribute_name[static_cast<unsigned char>(c)];
}

inline const char* skip_blanks(const char* p)
{
    while (xml_blank(*p))
        ++p;
    return p;
}

// Behind the first `a` `b` (and `c` when not 0), or null at the terminator.
const char* skip_past(const char* p, char a, char b, char c)
{
    for (;; ++p) {
        if (!*p)
            return nullptr;
        // The tests run left to right and stop at the first mismatch, so nothing behind the
        // terminator is read.
        if (p[0] == a && p[1] == b && (!c || p[2] == c))
            return p + (c ? 3 : 2);
    }
}

// Expands the references to the five predefined entities in [from, stop) in
// place (any other '&' stays as it is); the new end.
char* expand_entities(char* from, const char* stop)
{
    // What lies before the first '&' is already in place, and a text without one needs no copying.
    char* dest = static_cast<char*>(memchr(from, '&', static_cast<size_t>(stop - from)));
    if (!dest)
        return const_cast<char*>(stop);
    const char* src = dest;
    static const struct {
        const char* text;
        size_t size;
        char value;
    } kEntities[] = {{"&amp;", 5, '&'},
                     {"&apos;", 6, '\''},
                     {"&quot;", 6, '"'},
                     {"&gt;", 4, '>'},
                     {"&lt;", 4, '<'}};
    // Writing never overtakes reading, as an entity is longer than its character. Expanded text is
    // not scanned again: "a&lt;b" becomes "a<b", but "&amp;lt;" becomes "&lt;" and stays so.
    while (src < stop) {
        if (*src == '&') {
            bool expanded = false;
            for (const auto& e : kEntities) {
                // The stop character is in no entity, so a match ends before it.
                if (strncmp(src, e.text, e.size) == 0) {
                    *dest++ = e.value;
                    src += e.size;
                    expanded = true;
                    break;
                }
            }
            if (expanded)
                continue;
        }
        *dest++ = *src++;
    }
    return dest;
}

}  // namespace

namespace {

// An element whose contents are being read: its slot and its last child.
struct OpenElement {
    uint32_t slot;
    // 0 while there is no child yet; slot 0 is the document, which is nobody's child.
    uint32_t last_child;
};

}  // namespace

// Returns an index, not a pointer, because a later push_back may move the slots.
uint32_t XmlTreeBuilder::add_slot(std::vector<XmlTreeNode>& slots, XmlTreeNodeKind kind,
                                  uint32_t name, uint32_t value)
{
    XmlTreeNode node;
    // The index gets the upper 28 bits, which is why `kMaxSlots` is 1 << 28. An element at index 5
    // holds 5 << 4 | 1 = 81, and 89 once it has a child.
    node.self_ = static_cast<uint32_t>(slots.size()) << 4 | kind;
    node.name_ = name;
    node.value_ = value;
    node.next_ = 0;
    slots.push_back(node);
    return static_cast<uint32_t>(slots.size() - 1);
}

// False means the text is left to rapidxml, be it malformed or merely unusual. `text` must come
// from malloc and have a zero byte at text[size]. On success it may have been reallocated, so the
// caller must reach it through the tree from then on.
bool XmlTreeBuilder::parse_plain(char* text, size_t size, XmlTree& tree)
{
    // Offsets have 32 bits, and `size` itself is used as one.
    if (size >= UINT32_MAX)
        return false;
    std::vector<XmlTreeNode>& slots = tree.slots_;
    slots.clear();
    // Room for the usual file: a slot for each opening tag, each attribute
    // and each closing tag behind text.
    {
        // `<a x="1">t</a>` counts 3 marks and reserves 6 slots, of which it fills 5: document,
        // element, attribute, data and sentinel. A low estimate only makes the vector grow.
        size_t marks = 0;
        for (size_t i = 0; i < size; ++i) {
            char c = text[i];
            if (c == '=')
                ++marks;
            else if (c == '<')
                marks += text[i + 1] != '/' || (i > 0 && text[i - 1] != '>');
        }
        slots.reserve(marks + 3);
        advise_large_buffer(slots.data(), slots.capacity() * sizeof(XmlTreeNode));
    }
    // The offset of the terminator, which serves as the empty string until the texts are moved.
    const uint32_t empty = static_cast<uint32_t>(size);
    auto offset = [&](const char* p) { return static_cast<uint32_t>(p - text); };
    auto add = [&](XmlTreeNodeKind kind, uint32_t name, uint32_t value) {
        return add_slot(slots, kind, name, value);
    };
    // Every use lies in the first pass, before anything is written to the text; that is what lets
    // the caller parse it again.
    auto decline = [&] {
        slots.clear();
        slots.shrink_to_fit();
        return false;
    };
    // The document takes index 0, so 0 can mean "none" in `next_`, in `last_child` and in an
    // element's interim value.
    add(XML_TREE_DOCUMENT, 0, 0);
    std::vector<OpenElement> open{{0, 0}};
    auto append_child = [&](uint32_t child) {
        OpenElement& parent = open.back();
        // A first child is found by its position behind the parent, so only the has-children bit
        // is set; a later child is linked from the one before it. Attributes never come here and
        // keep a `next_` of 0.
        if (parent.last_child)
            slots[parent.last_child].next_ = child;
        else
            slots[parent.slot].self_ |= 8;
        parent.last_child = child;
    };

    const char* p = text;
    // Passes over a UTF-8 byte order mark. Each byte is read only if the one before matched, so a
    // shorter text is not overrun.
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;
    for (;;) {
        // At most one slot is added between two of these tests, here or in the attribute loop, so
        // the sentinel still gets an index that fits `self_`.
        if (slots.size() >= XmlTreeNode::kMaxSlots - 1)
            return decline();
        bool in_document = open.size() == 1;
        // Blanks between tags are dropped here, so a run of nothing but blanks makes no data slot.
        p = skip_blanks(p);
        if (*p == 0) {
            if (!in_document)
                return decline();
            break;
        }
        if (*p != '<') {
            if (in_document)
                return decline();
            // Character data up to the next tag, trailing blanks trimmed.
            const char* start = p;
            while (*p && *p != '<') {
                // Numeric character references are left to rapidxml, since `expand_entities` knows
                // only the five named ones.
                if (*p == '&' && p[1] == '#')
                    return decline();
                ++p;
            }
            if (!*p)
                return decline();
            uint32_t data = add(XML_TREE_DATA, empty, offset(start));
            append_child(data);
            // Until the texts are moved, an element's value is the index
            // of its first data slot (0: none).
            XmlTreeNode& parent = slots[open.back().slot];
            // Only the first run counts: in `<a>x<b/>y</a>` the value of a is "x", and "y" is
            // reached through its own data slot.
            if (!parent.value_)
                parent.value_ = data;
            continue;
        }
        ++p;
        if (*p == '/') {
            if (in_document)
                return decline();
            // A closing tag repeats the name of the open element.
            ++p;
            const char* name = p;
            while (is_node_name(*p))
                ++p;
            const char* open_name = text + slots[open.back().slot].name_;
            size_t n = static_cast<size_t>(p - name);
            // The second test catches a closing name that is only a prefix: `</na>` matches two
            // bytes of `<name>`, but the 'm' that follows is still a name character.
            if (memcmp(open_name, name, n) != 0 || is_node_name(open_name[n]))
                return decline();
            p = skip_blanks(p);
            if (*p != '>')
                return decline();
            ++p;
            open.pop_back();
            continue;
        }
        if (*p == '?') {
            // Declaration or processing instruction: skipped.
            p = skip_past(p + 1, '?', '>', 0);
            if (!p)
                return decline();
            continue;
        }
        if (*p == '!') {
            if (p[1] == '-' && p[2] == '-') {
                // Starts behind the opening dashes, so that they cannot serve as part of the
                // closing "-->".
                p = skip_past(p + 3, '-', '-', '>');
                if (!p)
                    return decline();
                continue;
            }
            // CDATA sections and document type declarations are left to rapidxml.
            if (p[1] == '[' || p[1] == 'D')
                return decline();
            while (*p != '>') {
                if (!*p)
                    return decline();
                ++p;
            }
            ++p;
            continue;
        }
        // An element.
        const char* name = p;
        while (is_node_name(*p))
            ++p;
        if (p == name)
            return decline();
        uint32_t element = add(XML_TREE_ELEMENT, offset(name), 0);
        // Linked before the attributes are read, whose slots must follow the element's directly:
        // `first_attribute` searches from the next slot on.
        append_child(element);
        p = skip_blanks(p);
        while (is_attribute_name(*p)) {
            const char* attribute_name = p;
            while (is_attribute_name(*p))
                ++p;
            p = skip_blanks(p);
            if (*p != '=')
                return decline();
            p = skip_blanks(p + 1);
            char quote = *p;
            if (quote != '"' && quote != '\'')
                return decline();
            const char* value = ++p;
            // The other kind of quote may stand inside the value.
            while (*p != quote) {
                if (!*p || (*p == '&' && p[1] == '#'))
                    return decline();
                ++p;
            }
            ++p;
            add(XML_TREE_ATTRIBUTE, offset(attribute_name), offset(value));
            if (slots.size() >= XmlTreeNode::kMaxSlots - 1)
                return decline();
            p = skip_blanks(p);
        }
        if (*p == '>') {
            ++p;
            // Only a tag ended by '>' is opened; `<a/>` waits for no closing tag and cannot get
            // children.
            open.push_back({element, 0});
        } else if (*p == '/' && p[1] == '>') {
            p += 2;
        } else {
            return decline();
        }
    }
    // The sentinel is no attribute, so a walk over the attributes of the last element stops there
    // instead of leaving the array.
    add(XML_TREE_DOCUMENT, 0, 0);

    // Expand the entities, and move every name and value, zero-terminated,
    // to the front of the buffer in document order: each moved text ends
    // before the next one starts, so nothing is overwritten before it is
    // read. Markup and blanks are dropped and the buffer shrinks. Nothing
    // writes into the texts after this, so equal texts may share a copy.
    // Names and values repeat (element and attribute names, references):
    // a small cache of recent texts shares one copy of each.
    char* cursor = text;
    struct Kept {
        uint32_t offset = 0;
        // No text is this long, so an unused entry matches nothing.
        uint32_t size = UINT32_MAX;
    };
    std::vector<Kept> recent(1024);
    auto keep = [&](uint32_t& field, char* start, char* end) {
        size_t n = static_cast<size_t>(end - start);
        uint64_t hash = 1469598103934665603ull;
        for (const char* c = start; c < end; ++c)
            hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
        // The mask works because the cache size is a power of two. A new text replaces whatever
        // held its place.
        Kept& slot = recent[(hash ^ hash >> 29) & (recent.size() - 1)];
        // The hash only picks the entry; size and bytes decide. A collision costs a second copy,
        // never a wrong text.
        if (slot.size == n && memcmp(text + slot.offset, start, n) == 0) {
            field = slot.offset;
            return;
        }
        // Source and target may overlap, which memcpy does not allow.
        memmove(cursor, start, n);
        field = static_cast<uint32_t>(cursor - text);
        slot = Kept{field, static_cast<uint32_t>(n)};
        cursor += n;
        *cursor++ = 0;
    };
    // The slots stand in text order, which the packing relies on. For `<a b="c">` the texts at
    // offsets 1, 3 and 6 move to 0, 2 and 4, and the zero behind "b" lands on offset 3, already
    // read.
    for (XmlTreeNode& node : slots) {
        switch (node.type()) {
            case XML_TREE_ELEMENT: {
                char* start = text + node.name_;
                char* q = start;
                // The first pass stored only where a name starts; its end is found again by the
                // same character class.
                while (is_node_name(*q))
                    ++q;
                keep(node.name_, start, q);
                break;
            }
            case XML_TREE_ATTRIBUTE: {
                char* start = text + node.name_;
                char* q = start;
                while (is_attribute_name(*q))
                    ++q;
                char* v = text + node.value_;
                // The character before the value is its opening quote, and the next one like it
                // closes the value.
                char quote = v[-1];
                char* stop = v;
                while (*stop != quote)
                    ++stop;
                keep(node.name_, start, q);
                keep(node.value_, v, expand_entities(v, stop));
                break;
            }
            case XML_TREE_DATA: {
                char* start = text + node.value_;
                char* q = start;
                // Needs no test for the terminator: the first pass declined a run that no '<'
                // follows.
                while (*q != '<')
                    ++q;
                q = expand_entities(start, q);
                while (q > start && xml_blank(q[-1]))
                    --q;
                keep(node.value_, start, q);
                break;
            }
            default:
                break;
        }
    }
    // The offset of one more zero byte behind the packed texts, from here on the shared empty
    // string.
    const uint32_t none = static_cast<uint32_t>(cursor - text);
    *cursor = 0;
    // Turns an element's interim slot index into the offset of that data's text. This needs a loop
    // of its own, since an element comes before its data, whose final offset was not yet known
    // when the element was visited.
    for (XmlTreeNode& node : slots) {
        if (node.type() == XML_TREE_ELEMENT)
            node.value_ = node.value_ ? slots[node.value_].value_ : none;
        else if (node.type() == XML_TREE_DATA)
            node.name_ = none;
    }
    // Slots hold offsets, so they stay right if the block moves. Should realloc fail, the old
    // block is still valid and is kept.
    if (char* smaller = static_cast<char*>(realloc(text, static_cast<size_t>(none) + 1)))
        text = smaller;
    tree.text_ = text;
    // Up to a sixteenth of spare room is tolerated, 100 slots for 1600, before the array is
    // reallocated.
    if (slots.capacity() > slots.size() + slots.size() / 16)
        slots.shrink_to_fit();
    uintptr_t address = reinterpret_cast<uintptr_t>(text);
    slots.front().name_ = static_cast<uint32_t>(address);
    // Two shifts by 16 stay defined where uintptr_t has 32 bits; a single shift by 32 would not.
    // The address is stored last because realloc may have changed it.
    slots.front().value_ = static_cast<uint32_t>(address >> 16 >> 16);
    return true;
}

// `document` must have been parsed in place over `text`: the slots take offsets of names and
// values that rapidxml has already zero-terminated there, and no text is copied. The tree must
// already own `text`, as only its address is recorded here.
bool XmlTreeBuilder::copy_document(const XmlDocument& document, char* text, size_t size,
                                   XmlTree& tree)
{
    if (size >= UINT32_MAX)
        return false;
    std::vector<XmlTreeNode>& slots = tree.slots_;
    slots.clear();
    const uint32_t empty = static_cast<uint32_t>(size);
    auto offset = [&](const char* p) {
        // A pointer outside the buffer has no offset and becomes the empty string.
        return p >= text && p < text + size ? static_cast<uint32_t>(p - text) : empty;
    };
    auto add = [&](XmlTreeNodeKind kind, uint32_t name, uint32_t value) {
        return add_slot(slots, kind, name, value);
    };
    add(XML_TREE_DOCUMENT, 0, 0);
    // Pre-order walk without recursion: the rapidxml node being visited and
    // the slot of its parent with the parent's last child so far.
    struct Frame {
        const XmlNode* node;
        uint32_t parent;
        uint32_t last_child;
    };
    std::vector<Frame> stack{{document.first_node(), 0, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // The siblings at this level are used up; the frame below already points at the next node
        // to visit.
        if (!frame.node) {
            stack.pop_back();
            continue;
        }
        if (slots.size() >= XmlTreeNode::kMaxSlots - 1)
            return false;
        const XmlNode* node = frame.node;
        // Advanced before the children are pushed, because push_back may move the frames and leave
        // `frame` dangling.
        frame.node = node->next_sibling();
        // With the flags `parse_owned` passes, rapidxml makes no nodes for comments, declarations
        // or processing instructions, so what is neither element nor CDATA is data.
        XmlTreeNodeKind kind = node->type() == rapidxml::node_element ? XML_TREE_ELEMENT
                               : node->type() == rapidxml::node_cdata ? XML_TREE_CDATA
                                                                      : XML_TREE_DATA;
        uint32_t slot = add(kind, node->name_size() ? offset(node->name()) : empty,
                            node->value_size() ? offset(node->value()) : empty);
        if (frame.last_child)
            slots[frame.last_child].next_ = slot;
        else
            slots[frame.parent].self_ |= 8;
        frame.last_child = slot;
        // Attributes are added before any child is visited, so they directly follow their element
        // as the tree's walks expect.
        for (const XmlAttribute* a = node->first_attribute(); a; a = a->next_attribute()) {
            if (slots.size() >= XmlTreeNode::kMaxSlots - 1)
                return false;
            add(XML_TREE_ATTRIBUTE, a->name_size() ? offset(a->name()) : empty,
                a->value_size() ? offset(a->value()) : empty);
        }
        // The children are visited next, ahead of the node's siblings, which keeps the slots in
        // document order.
        if (node->first_node())
            stack.push_back({node->first_node(), slot, 0});
    }
    add(XML_TREE_DOCUMENT, 0, 0);
    uintptr_t address = reinterpret_cast<uintptr_t>(text);
    slots.front().name_ = static_cast<uint32_t>(address);
    slots.front().value_ = static_cast<uint32_t>(address >> 16 >> 16);
    return true;
}
