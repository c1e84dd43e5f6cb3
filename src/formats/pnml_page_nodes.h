#pragma once
// First pass over a PNML page: every place and transition element gets a
// fresh record under its identifier and is kept with that record for the
// second pass, which reads the data once every identifier is known.
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "model/node_array.h"
#include "runtime/messages.h"
#include "formats/xml_id_map.h"
#include "formats/xml_reading.h"

// Calls `visit(element, is_place)` for every place and transition element
// of the page in document order; false as soon as a visit is.
template <class Visit>
bool visit_xml_page_nodes(const XmlTreeNode* page, Visit visit)
{
    for (const XmlTreeNode* child = page->first_node(); child; child = child->next_sibling()) {
        bool is_place = strcmp(child->name(), "place") == 0;
        if ((is_place || strcmp(child->name(), "transition") == 0) && !visit(child, is_place))
            return false;
    }
    return true;
}

// Declares the page's nodes in document order. The records are appended to
// their lists in the same order, so that the second pass, visiting the
// page again, meets them one by one. `reserve(places, transitions)` is
// told the counts first.
template <class PlaceRecord, class TransitionRecord, class Reserve, class AddPlace,
          class AddTransition>
bool declare_xml_page_nodes(XmlIdMap& ids, const XmlTreeNode* page, XmlIdKind place_kind,
                            XmlIdKind transition_kind, Reserve reserve, AddPlace add_place_record,
                            AddTransition add_transition_record)
{
    auto declare = [&](const char* id, XmlIdKind kind, auto record, auto add) {
        if (!ids.insert(id, kind, record.get())) {
            report_error(duplicate_xml_id_message(id));
            return false;
        }
        add(record.release());
        return true;
    };
    size_t places = 0, transitions = 0;
    visit_xml_page_nodes(page, [&](const XmlTreeNode*, bool is_place) {
        ++(is_place ? places : transitions);
        return true;
    });
    ids.reserve(ids.size() + places + transitions);
    reserve(places, transitions);
    return visit_xml_page_nodes(page, [&](const XmlTreeNode* child, bool is_place) {
        const XmlTreeAttribute* id = require_attribute(child, "id");
        if (!id)
            return false;
        return is_place ? declare(id->value(), place_kind, std::make_unique<PlaceRecord>(),
                                  add_place_record)
                        : declare(id->value(), transition_kind,
                                  std::make_unique<TransitionRecord>(), add_transition_record);
    });
}

// The two ends of an arc element: a node of one of the two kinds and a node
// of the other, in either order.
struct XmlArcEnds {
    const XmlTreeAttribute* source_id = nullptr;
    const XmlIdEntry* source = nullptr;
    const XmlTreeAttribute* target_id = nullptr;
    const XmlIdEntry* target = nullptr;
};

// False after reporting a missing or unknown end, or ends of the wrong kinds.
inline bool read_xml_arc_ends(const XmlIdMap& ids, const XmlTreeNode* arc, XmlIdKind first_kind,
                              XmlIdKind second_kind, const char* either_kind_text, XmlArcEnds& ends)
{
    ends.source_id = require_attribute(arc, "source");
    if (!ends.source_id)
        return false;
    ends.source = find_declared_xml_id(ids, ends.source_id->value());
    if (!ends.source)
        return false;
    ends.target_id = require_attribute(arc, "target");
    if (!ends.target_id)
        return false;
    ends.target = find_declared_xml_id(ids, ends.target_id->value());
    if (!ends.target)
        return false;
    if (ends.source->kind != first_kind && ends.source->kind != second_kind) {
        report_error(wrong_xml_id_kind_message(ends.source_id->value(), either_kind_text));
        return false;
    }
    XmlIdKind wanted = ends.source->kind == first_kind ? second_kind : first_kind;
    if (ends.target->kind != wanted) {
        report_error(wrong_xml_id_kind_message(ends.target_id->value(), xml_id_kind_text(wanted)));
        return false;
    }
    return true;
}

// An arc of a page once checked: the indices of its two records, the
// source's marked with ArcSet::kReverseArc for the second direction.
struct XmlPageArc {
    uint32_t source;
    uint32_t target;
};

// Gives `list` of every record room for the arcs of one direction
// (`reverse`) that end at it (at their source when `at_source`), so that
// connecting them allocates each list once, at its final size.
template <class Record, class T>
void reserve_for_page_arcs(const std::vector<Record*>& records, NodeArray<T> Record::*list,
                           const std::vector<XmlPageArc>& arcs, bool reverse, bool at_source,
                           std::vector<uint32_t>& counts)
{
    counts.assign(records.size(), 0);
    for (const XmlPageArc& arc : arcs)
        if (((arc.source & ArcSet::kReverseArc) != 0) == reverse)
            ++counts[at_source ? arc.source & ~ArcSet::kReverseArc : arc.target];
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i]) {
            NodeArray<T>& array = records[i]->*list;
            array.reserve(array.size + counts[i]);
        }
}
