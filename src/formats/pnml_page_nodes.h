#pragma once
// First pass over a PNML page: every place and transition element gets a
// fresh record under its identifier and is kept with that record for the
// second pass, which reads the data once every identifier is known.
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "driver/runtime/messages.h"
#include "formats/xml_id_map.h"
#include "formats/xml_reading.h"

using DeclaredXmlNodes = std::vector<std::pair<const XmlNode*, void*>>;

template <class PlaceRecord, class TransitionRecord, class AddPlace, class AddTransition>
bool declare_xml_page_nodes(XmlIdMap& ids, const XmlNode* page, XmlIdKind place_kind, XmlIdKind transition_kind,
                            DeclaredXmlNodes& declared, AddPlace add_place_record,
                            AddTransition add_transition_record)
{
    auto declare = [&](const XmlNode* element, const char* id, XmlIdKind kind, auto record, auto add) {
        if (!ids.insert(id, kind, record.get())) {
            report_error(duplicate_xml_id_message(id));
            return false;
        }
        declared.emplace_back(element, record.get());
        add(record.release());
        return true;
    };
    for (const XmlNode* child = page->first_node(); child; child = child->next_sibling()) {
        bool is_place = strcmp(child->name(), "place") == 0;
        if (!is_place && strcmp(child->name(), "transition") != 0)
            continue;
        XmlAttribute* id = require_attribute(child, "id");
        if (!id)
            return false;
        bool declared_ok =
            is_place ? declare(child, id->value(), place_kind, std::make_unique<PlaceRecord>(), add_place_record)
                     : declare(child, id->value(), transition_kind, std::make_unique<TransitionRecord>(),
                               add_transition_record);
        if (!declared_ok)
            return false;
    }
    return true;
}
