/*
 * Lookup, conversion and message helpers for reading fields and references out of a parsed XML
 * tree. The field readers fetch a child with `xml_child`, then its `text` child, and write their
 * out-parameter only once the value has passed its checks. A failure is reported where it is found
 * and returned as false or null, so callers need not report it again. References go through
 * `find_declared_xml_id` and, where the kind matters, through `resolve_xml_id`. The message
 * builders return their text without reporting it.
 */
#include "formats/xml_reading.h"

#include <cerrno>
#include <cstdlib>

#include "runtime/messages.h"

namespace {

// Decimal integer in the manner of strtol, limited to the 32-bit signed range
// and to at least `minimum`.
bool read_integer_child(long& value, const XmlTreeNode* child, long minimum)
{
    // The number sits one level down, as in `<initialMarking><text>3</text></initialMarking>`: the
    // digits are the value of the `text` element.
    const XmlTreeNode* text = xml_child(child, "text");
    if (!text) {
        report_error(xml_missing_child_message(child, "text"));
        return false;
    }
    // strtol sets errno on overflow but leaves it alone on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    long v = strtol(text->value(), nullptr, 10);
    // ERANGE alone is not enough: where long has 64 bits, 3000000000 converts without it and is
    // caught by the INT32_MAX test.
    if (errno == ERANGE || v > INT32_MAX || v < INT32_MIN || v < minimum) {
        report_error(std::string("positive integer expected: ") + text->value());
        return false;
    }
    value = v;
    return true;
}

}  // namespace

const XmlTreeNode* xml_child(const XmlTreeNode* node, const char* name)
{
    return node->first_node(name);
}

const XmlTreeAttribute* xml_attribute(const XmlTreeNode* node, const char* name)
{
    return node->first_attribute(name);
}

// Returns a copy, so the string outlives the tree. For the document node it is "ROOT" or empty.
std::string xml_name(const XmlTreeNode* node)
{
    return std::string(node->name(), node->name_size());
}

bool read_node_name(std::string& name, const XmlTreeNode* element)
{
    const XmlTreeNode* name_node = xml_child(element, "name");
    if (!name_node) {
        report_error(xml_missing_child_message(element, "name"));
        return false;
    }
    const XmlTreeNode* text = xml_child(name_node, "text");
    if (!text) {
        report_error(xml_missing_child_message(name_node, "text"));
        return false;
    }
    // An empty `text` element gives an empty name and still counts as success.
    name.assign(text->value(), text->value_size());
    return true;
}

bool read_initial_marking(uint32_t& tokens, const XmlTreeNode* element)
{
    const XmlTreeNode* child = xml_child(element, "initialMarking");
    if (!child) {
        tokens = 0;
        return true;
    }
    long value = 0;
    // The minimum of 0 keeps a negative number from turning into a huge unsigned count in the cast
    // below.
    if (!read_integer_child(value, child, 0))
        return false;
    tokens = static_cast<uint32_t>(value);
    return true;
}

bool read_occurrence_depth(uint32_t& depth, const XmlTreeNode* element)
{
    const XmlTreeNode* child = xml_child(element, "occurrence_depth");
    if (!child) {
        report_error(xml_missing_child_message(element, "occurrence_depth"));
        return false;
    }
    long value = 0;
    // A depth of 0 is reported here and leaves `depth` as it was.
    if (!read_integer_child(value, child, 1))
        return false;
    depth = static_cast<uint32_t>(value);
    return true;
}

const XmlTreeAttribute* require_attribute(const XmlTreeNode* element, const char* name)
{
    const XmlTreeAttribute* attribute = xml_attribute(element, name);
    if (!attribute)
        report_error(xml_missing_attribute_message(element, name));
    return attribute;
}

const XmlIdEntry* find_declared_xml_id(const XmlIdMap& ids, const char* id)
{
    const XmlIdEntry* entry = ids.find(id);
    if (!entry)
        report_error(undeclared_xml_id_message(id));
    return entry;
}

void* resolve_xml_id(const XmlIdMap& ids, const char* id, XmlIdKind kind)
{
    const XmlIdEntry* entry = find_declared_xml_id(ids, id);
    if (!entry)
        return nullptr;
    // The record comes back as void*, so this test is what ties the pointer to the kind the caller
    // asked for.
    if (entry->kind != kind) {
        report_error(wrong_xml_id_kind_message(id, xml_id_kind_text(kind)));
        return nullptr;
    }
    return entry->record;
}

const char* xml_id_kind_text(XmlIdKind kind)
{
    switch (kind) {
        case XML_ID_PLACE:
            return "a place";
        case XML_ID_TRANSITION:
            return "a transition";
        case XML_ID_SIGNAL:
            return "a signal";
        case XML_ID_CONDITION:
            return "a condition";
        case XML_ID_EVENT:
            return "an event";
    }
    // Reached by a value outside the cases above; the result is still a string that can be
    // appended to a message.
    return "";
}

std::string xml_syntax_error_message(const std::string& what, const std::string& where)
{
    return "syntax error in an XML file: " + what + " (" + where + ")";
}

std::string xml_missing_attribute_message(const XmlTreeNode* element, const char* attribute)
{
    return "XML node \"" + xml_name(element) + "\" must have attribute \"" + attribute + "\"";
}

std::string xml_no_children_message(const XmlTreeNode* element)
{
    return "XML node \"" + xml_name(element) + "\" has no children";
}

std::string xml_missing_child_message(const XmlTreeNode* element, const char* child)
{
    return "XML node \"" + xml_name(element) + "\" must have a child \"" + child + "\"";
}

std::string duplicate_xml_id_message(const char* id)
{
    return std::string("Duplicate XML id: \"") + id + "\"";
}

std::string undeclared_xml_id_message(const char* id)
{
    return std::string("XML identifier \"") + id + "\" has not been declared";
}

std::string duplicate_arc_message(const char* source, const char* target)
{
    return std::string("ignoring duplicate arc: ") + source + " --> " + target;
}

std::string unexpected_extension_message(const std::string& extension)
{
    return "unexpected file extension: \"" + extension + "\"";
}

std::string wrong_xml_id_kind_message(const char* id, const char* what)
{
    return std::string("XML identifier \"") + id + "\" does not name " + what;
}
