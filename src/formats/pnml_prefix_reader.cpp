/*
 * Reads a branching or merged process: first the original net nested in it, then its own page of
 * conditions and events. One identifier map serves both, so conditions and events can name their
 * original nodes, and an identifier used in both parts counts as a duplicate. The page is read in
 * three passes, for declarations, node data and arcs, with the records matched by position in
 * between. Prefixes and merged processes share the templates and part ways at compile time through
 * kIsMerged. Conditions and events keep document order, unlike the nodes of the original net,
 * which are sorted by name.
 */
#include "formats/pnml_prefix_reader.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "runtime/messages.h"
#include "formats/pnml_net_reader.h"
#include "formats/pnml_page_nodes.h"
#include "formats/xml_reading.h"

namespace {

// The model kinds are told apart by the event's cut-off field: a plain bool marks a merged
// process, a CutoffInfo a prefix. Changing that field's type would silently switch the branches
// below.
template <class Model>
constexpr bool kIsMerged = std::is_same_v<decltype(Model::EventType::cutoff), bool>;

// The model itself is passed as the net, and its base type picks the overload and so the type
// expected of the nested `net` element.
bool read_unfolded_net(StgNet& net, XmlIdMap& ids, const XmlTreeNode* element)
{
    return read_pnml_stg(net, ids, element);
}

bool read_unfolded_net(PetriNet& net, XmlIdMap& ids, const XmlTreeNode* element)
{
    return read_pnml_pn_net(net, ids, element);
}

// `target` is written only on success. The cast relies on `kind` matching the type under which the
// net reader declared its records, so each caller must pass the two as a fitting pair.
template <class Target>
bool read_original(Target*& target, const XmlIdMap& ids, const XmlTreeNode* element, XmlIdKind kind)
{
    const XmlTreeNode* original = xml_child(element, "originalNode");
    if (!original) {
        report_error(xml_missing_child_message(element, "originalNode"));
        return false;
    }
    const XmlTreeAttribute* ref = require_attribute(original, "ref");
    if (!ref)
        return false;
    void* record = resolve_xml_id(ids, ref->value(), kind);
    if (!record)
        return false;
    target = static_cast<Target*>(record);
    return true;
}

// There are three outcomes: no `cut-off` child means no cut-off, a mark without a `correspondent`
// means a cut-off whose correspondent is unknown, and otherwise the listed events are recorded.
template <class EventT>
bool read_cutoff_of(CutoffInfo<EventT>& cutoff, const XmlIdMap& ids, const XmlTreeNode* element)
{
    const XmlTreeNode* mark = xml_child(element, "cut-off");
    if (!mark) {
        set_cutoff_raw(cutoff, CUTOFF_NONE);
        return true;
    }
    const XmlTreeNode* correspondent = xml_child(mark, "correspondent");
    if (!correspondent) {
        set_cutoff_raw(cutoff, CUTOFF_UNKNOWN);
        return true;
    }
    std::vector<EventT*> events;
    // The references are element texts rather than attributes. They may name events further down
    // the page, since the first pass has declared them all. A `correspondent` without any `ref`
    // passes on an empty list.
    for (const XmlTreeNode* ref = correspondent->first_node("ref"); ref;
         ref = ref->next_sibling("ref")) {
        void* record = resolve_xml_id(ids, ref->value(), XML_ID_EVENT);
        if (!record)
            return false;
        events.push_back(static_cast<EventT*>(record));
    }
    set_cutoff_correspondents(cutoff, events);
    return true;
}

// Conditions and events of the page (first pass).
template <class Model>
bool declare_page_nodes(Model& model, XmlIdMap& ids, const XmlTreeNode* page)
{
    using ConditionT = typename Model::ConditionType;
    using EventT = typename Model::EventType;
    return declare_xml_page_nodes<ConditionT, EventT>(
        ids, page, XML_ID_CONDITION, XML_ID_EVENT,
        [&](size_t conditions, size_t events) {
            model.conditions.reserve(model.conditions.size() + conditions);
            model.events.reserve(model.events.size() + events);
        },
        [&](ConditionT* c) { add_condition(model, c); }, [&](EventT* e) { add_event(model, e); });
}

// Original nodes, depths, markings and cut-off marks of the records
// declared from `first_condition` and `first_event` on (second pass).
template <class Model>
bool read_page_node_data(Model& model, const XmlIdMap& ids, const XmlTreeNode* page,
                         size_t first_condition, size_t first_event)
{
    // Conditions and events are counted separately, in step with the order of declaration. If an
    // event element stands between two condition elements, the second condition still takes the
    // next entry of model.conditions.
    size_t condition = first_condition, event = first_event;
    return visit_xml_page_nodes(page, [&](const XmlTreeNode* child, bool is_place) {
        if (is_place) {
            auto* c = model.conditions[condition++];
            if (!read_original_node(c->place, ids, child))
                return false;
            // Depth and marking are read for merged conditions alone; for a prefix condition these
            // elements are not looked at.
            if constexpr (kIsMerged<Model>) {
                uint32_t depth = 0;
                if (!read_occurrence_depth(depth, child) || !read_initial_marking(c->tokens, child))
                    return false;
                c->depth = static_cast<int32_t>(depth);
            }
            return true;
        }
        auto* e = model.events[event++];
        if (!read_original_node(e->transition, ids, child))
            return false;
        if constexpr (kIsMerged<Model>) {
            // For a merged event the presence of the mark is all that is kept; a `correspondent`
            // inside it is not read.
            e->cutoff = xml_child(child, "cut-off") != nullptr;
            return true;
        } else {
            return read_cutoff(e->cutoff, ids, child);
        }
    });
}

// Arcs between conditions and events of the page (third pass): all are
// checked first, then connected.
template <class Model>
bool read_page_arcs(Model& model, const XmlIdMap& ids, const XmlTreeNode* page)
{
    using ConditionT = typename Model::ConditionType;
    using EventT = typename Model::EventType;
    // Each direction has its own set, so the indices go in without the direction flag. A prefix
    // leaves `to_conditions` empty, because the condition's producer does its work.
    ArcSet to_events, to_conditions;
    size_t count = 0;
    for (const XmlTreeNode* arc = page->first_node("arc"); arc; arc = arc->next_sibling("arc"))
        ++count;
    // About half the arcs go each way.
    to_events.reserve(count / 2);
    if constexpr (kIsMerged<Model>)
        to_conditions.reserve(count / 2);
    std::vector<XmlPageArc> kept;
    kept.reserve(count);
    for (const XmlTreeNode* arc = page->first_node("arc"); arc; arc = arc->next_sibling("arc")) {
        XmlArcEnds ends;
        if (!read_xml_arc_ends(ids, arc, XML_ID_CONDITION, XML_ID_EVENT, "a condition or an event",
                               ends))
            return false;
        const XmlTreeAttribute* source_id = ends.source_id;
        const XmlTreeAttribute* target_id = ends.target_id;
        const XmlIdEntry* source = ends.source;
        const XmlIdEntry* target = ends.target;
        // The ends are known to be of opposite kinds, so one test settles both casts.
        if (source->kind == XML_ID_CONDITION) {
            auto* c = static_cast<ConditionT*>(source->record);
            auto* e = static_cast<EventT*>(target->record);
            if (!to_events.insert(c->index, e->index)) {
                report_warning(duplicate_arc_message(source_id->value(), target_id->value()));
                continue;
            }
            kept.push_back(XmlPageArc{c->index, e->index});
        } else {
            auto* e = static_cast<EventT*>(source->record);
            auto* c = static_cast<ConditionT*>(target->record);
            // A prefix condition has one producer, set by its only arc:
            // the same arc again is a repeat.
            bool repeated;
            // For a prefix the outcome depends on the producer recorded so far: after an arc from
            // event 1 to a condition, the same arc again is skipped with a warning, while one from
            // event 2 is an error.
            if constexpr (kIsMerged<Model>)
                repeated = !to_conditions.insert(e->index, c->index);
            else
                repeated = c->producer == e;
            if (repeated) {
                report_warning(duplicate_arc_message(source_id->value(), target_id->value()));
                continue;
            }
            if constexpr (!kIsMerged<Model>) {
                // A second producer would leave the two ends of an arc
                // disagreeing.
                if (c->producer) {
                    report_error("condition \"" + std::string(target_id->value()) +
                                 "\" has more than one incoming arc");
                    return false;
                }
                // Set during checking, before any arc is connected, because the tests above need
                // it for the later arcs of the page.
                c->producer = e;
            }
            // Both directions share one list, so the flag marks the arcs that start at an event:
            // event 4 to condition 7 is kept as {4 | kReverseArc, 7}, condition 4 to event 7 as
            // {4, 7}.
            kept.push_back(XmlPageArc{e->index | ArcSet::kReverseArc, c->index});
        }
    }
    // The counts come from the kept arcs, so skipped repeats take no room. The first two calls
    // handle condition-to-event arcs from both ends, the others event-to-condition arcs.
    std::vector<uint32_t> counts;
    reserve_for_page_arcs(model.conditions, &ConditionT::consumers, kept, false, true, counts);
    reserve_for_page_arcs(model.events, &EventT::preset, kept, false, false, counts);
    reserve_for_page_arcs(model.events, &EventT::postset, kept, true, true, counts);
    // A prefix condition has a single producer pointer instead of a list, so there is nothing to
    // reserve for it.
    if constexpr (kIsMerged<Model>)
        reserve_for_page_arcs(model.conditions, &ConditionT::producers, kept, true, false, counts);
    // Connecting starts once the whole page has passed, so a bad arc near the end leaves none of
    // the arc lists half built.
    for (const XmlPageArc& arc : kept) {
        if (arc.source & ArcSet::kReverseArc) {
            auto* e = model.events[arc.source & ~ArcSet::kReverseArc];
            auto* c = model.conditions[arc.target];
            if constexpr (kIsMerged<Model>)
                connect_mp_event_to_condition(e, c);
            else
                connect_event_to_condition(e, c);
        } else {
            auto* c = model.conditions[arc.source];
            auto* e = model.events[arc.target];
            if constexpr (kIsMerged<Model>)
                connect_mp_condition_to_event(c, e);
            else
                connect_condition_to_event(c, e);
        }
    }
    return true;
}

// The order of the steps matters: the original net must be in `ids` before the page's
// `originalNode` references are resolved, and the page's nodes must be declared before its
// cut-offs and arcs are read.
template <class Model>
bool read_process_page(Model& model, XmlIdMap& ids, const XmlTreeNode* net_element,
                       const char* type)
{
    const XmlTreeAttribute* net_type = require_attribute(net_element, "type");
    if (!net_type)
        return false;
    // The type is compared here as well as in the mode tables, since the readers built on this can
    // be called with an element that no table has selected.
    if (strcmp(net_type->value(), type) != 0) {
        report_error(unexpected_net_type_message(net_type->value()));
        return false;
    }
    // A missing unfolded net or page is reported: the load must not fail
    // without a word.
    const XmlTreeNode* original = xml_child(net_element, "original_net");
    if (!original) {
        report_error(xml_missing_child_message(net_element, "original_net"));
        return false;
    }
    const XmlTreeNode* unfolded = xml_child(original, "net");
    if (!unfolded) {
        report_error(xml_missing_child_message(original, "net"));
        return false;
    }
    // The nested element has its own type attribute, checked by the net reader: a
    // "branching_process:STG" file must hold a `net` of type "STG".
    if (!read_unfolded_net(model, ids, unfolded))
        return false;
    const XmlTreeNode* page = xml_child(net_element, "page");
    if (!page) {
        report_error(xml_missing_child_message(net_element, "page"));
        return false;
    }
    // The sizes are taken before the declarations so that the second pass starts at the first
    // record of this page.
    size_t first_condition = model.conditions.size(), first_event = model.events.size();
    if (!declare_page_nodes(model, ids, page) ||
        !read_page_node_data(model, ids, page, first_condition, first_event) ||
        !read_page_arcs(model, ids, page))
        return false;
    // The arc lists were filled in document order and are sorted after the last arc is in. A
    // prefix condition has no producer list to sort.
    for (auto* c : model.conditions) {
        if constexpr (kIsMerged<Model>)
            sort_node_array(c->producers);
        sort_node_array(c->consumers);
    }
    for (auto* e : model.events) {
        sort_node_array(e->preset);
        sort_node_array(e->postset);
    }
    return true;
}

}  // namespace

// These overloads fix the identifier kind for each target type, which keeps the cast in
// read_original from being paired with the wrong kind.
bool read_original_node(Place*& target, const XmlIdMap& ids, const XmlTreeNode* element)
{
    return read_original(target, ids, element, XML_ID_PLACE);
}

bool read_original_node(StgPlace*& target, const XmlIdMap& ids, const XmlTreeNode* element)
{
    return read_original(target, ids, element, XML_ID_PLACE);
}

bool read_original_node(Transition*& target, const XmlIdMap& ids, const XmlTreeNode* element)
{
    return read_original(target, ids, element, XML_ID_TRANSITION);
}

bool read_original_node(StgTransition*& target, const XmlIdMap& ids, const XmlTreeNode* element)
{
    return read_original(target, ids, element, XML_ID_TRANSITION);
}

// The events named as correspondents must already be in `ids`, so this cannot run during the first
// pass.
bool read_cutoff(CutoffInfo<Event>& cutoff, const XmlIdMap& ids, const XmlTreeNode* element)
{
    return read_cutoff_of(cutoff, ids, element);
}

bool read_cutoff(CutoffInfo<StgEvent>& cutoff, const XmlIdMap& ids, const XmlTreeNode* element)
{
    return read_cutoff_of(cutoff, ids, element);
}

// The four readers below differ in the model and the type text. `ids` receives the identifiers of
// the original net and of the page, and its records belong to the model, so the map is of no use
// once the model is gone.
bool read_pnml_pn_prefix(PnPrefix& prefix, XmlIdMap& ids, const XmlTreeNode* net_element)
{
    return read_process_page(prefix, ids, net_element, "branching_process:low_level_net");
}

bool read_pnml_stg_prefix(StgPrefix& prefix, XmlIdMap& ids, const XmlTreeNode* net_element)
{
    return read_process_page(prefix, ids, net_element, "branching_process:STG");
}

bool read_pnml_pn_merged_process(PnMergedProcess& process, XmlIdMap& ids,
                                 const XmlTreeNode* net_element)
{
    return read_process_page(process, ids, net_element, "merged_process:low_level_net");
}

// The STG signals come in through the nested net, so this process needs no step of its own for
// them.
bool read_pnml_stg_merged_process(StgMergedProcess& process, XmlIdMap& ids,
                                  const XmlTreeNode* net_element)
{
    return read_process_page(process, ids, net_element, "merged_process:STG");
}
