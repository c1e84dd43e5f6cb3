#pragma once
// Small helpers shared by the XML readers: child and attribute lookup, the
// common child elements, identifier resolution and the reading messages.
#include <cstdint>
#include <string>

#include "formats/xml_id_map.h"
#include "formats/xml_stream.h"
#include "formats/xml_tree.h"

// First child element named `name` (exact, case-sensitive), or null.
const XmlTreeNode* xml_child(const XmlTreeNode* node, const char* name);
// First attribute named `name`, or null.
const XmlTreeAttribute* xml_attribute(const XmlTreeNode* node, const char* name);
std::string xml_name(const XmlTreeNode* node);

// The record's name from the element's `name`/`text` child.
bool read_node_name(std::string& name, const XmlTreeNode* element);
// Tokens from the `initialMarking` child (0 when there is none).
bool read_initial_marking(uint32_t& tokens, const XmlTreeNode* element);
// Depth from the required `occurrence_depth` child (at least 1).
bool read_occurrence_depth(uint32_t& depth, const XmlTreeNode* element);

// A required attribute: null after reporting it missing.
const XmlTreeAttribute* require_attribute(const XmlTreeNode* element, const char* name);

// Looks a reference up: null after reporting it undeclared or of a kind
// other than `kind`.
void* resolve_xml_id(const XmlIdMap& ids, const char* id, XmlIdKind kind);
// The entry of a reference; null after reporting it undeclared.
const XmlIdEntry* find_declared_xml_id(const XmlIdMap& ids, const char* id);

std::string xml_syntax_error_message(const std::string& what, const std::string& where);
std::string xml_missing_attribute_message(const XmlTreeNode* element, const char* attribute);
std::string xml_no_children_message(const XmlTreeNode* element);
std::string xml_missing_child_message(const XmlTreeNode* element, const char* child);
std::string duplicate_xml_id_message(const char* id);
std::string undeclared_xml_id_message(const char* id);
std::string duplicate_arc_message(const char* source, const char* target);
std::string unexpected_extension_message(const std::string& extension);
// "XML identifier "x" does not name " + "a place" / "an event" / ...
std::string wrong_xml_id_kind_message(const char* id, const char* what);
const char* xml_id_kind_text(XmlIdKind kind);
