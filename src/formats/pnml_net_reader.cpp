/*
 * Fills a net from one `page` element in passes: the signals of an STG, then node declarations,
 * node data and arcs. Declaring the identifiers first lets later passes resolve references
 * whatever the document order. Data are matched to records by position, so the node lists keep
 * document order until the arcs are connected; then the nodes are sorted by name and renumbered,
 * and the arc lists are sorted last. The same templates serve both net kinds, with overloads
 * picked by the transition type. A failed read can leave the net partly filled, so the caller must
 * discard it.
 */
#include "formats/pnml_net_reader.h"

#include <memory>
#include <utility>

#include "runtime/messages.h"
#include "formats/pnml_page_nodes.h"
#include "formats/xml_reading.h"

namespace {

// What a transition element adds for each net kind.
bool read_transition_data(StgTransition& transition, const XmlIdMap& ids,
                          const XmlTreeNode* element)
{
    return read_transition_signal(transition, ids, element);
}

// A low-level transition has no signal, so this overload succeeds without looking at the element;
// it exists so that read_net_node_data can make the same call for both net kinds.
bool read_transition_data(Transition&, const XmlIdMap&, const XmlTreeNode*)
{
    return true;
}

inline void connect_to_place(StgTransition* t, StgPlace* p)
{
    connect_stg_transition_to_place(t, p);
}

inline void connect_to_place(Transition* t, Place* p)
{
    connect_transition_to_place(t, p);
}

// Called after both name sorts, when the nodes have their final indices.
template <class TransitionT>
void sort_net_arcs(BasicNet<TransitionT>& net)
{
    sort_place_arcs(net);
    for (TransitionT* t : net.transitions) {
        sort_node_array(t->preset);
        sort_node_array(t->postset);
    }
}

// Declares every place and transition of the page (first pass).
template <class TransitionT>
bool declare_net_nodes(BasicNet<TransitionT>& net, XmlIdMap& ids, const XmlTreeNode* page)
{
    using PlaceT = BasicPlace<TransitionT>;
    return declare_xml_page_nodes<PlaceT, TransitionT>(
        ids, page, XML_ID_PLACE, XML_ID_TRANSITION,
        [&](size_t places, size_t transitions) {
            // reserve takes a total, so the nodes already in the net are added to those of the
            // page.
            net.places.reserve(net.places.size() + places);
            net.transitions.reserve(net.transitions.size() + transitions);
        },
        [&](PlaceT* p) { add_place(net, p); }, [&](TransitionT* t) { add_transition(net, t); });
}

// Names, markings and transition data of the nodes declared from
// `first_place` and `first_transition` on (second pass).
template <class TransitionT>
bool read_net_node_data(BasicNet<TransitionT>& net, const XmlIdMap& ids, const XmlTreeNode* page,
                        size_t first_place, size_t first_transition)
{
    // Position links an element to its record, because both passes use visit_xml_page_nodes. With
    // `first_place` 0, the second place element belongs to net.places[1] even if transitions stand
    // between the two. Sorting or inserting nodes between the passes would give them each other's
    // data.
    size_t place = first_place, transition = first_transition;
    return visit_xml_page_nodes(page, [&](const XmlTreeNode* element, bool is_place) {
        if (is_place) {
            auto* p = net.places[place++];
            return read_node_name(p->name, element) && read_initial_marking(p->tokens, element);
        }
        auto* t = net.transitions[transition++];
        return read_node_name(t->name, element) && read_transition_data(*t, ids, element);
    });
}

// Arcs of a net page (third pass): a place and a transition in either
// order. All are checked first, then connected.
template <class TransitionT>
bool read_net_arcs(BasicNet<TransitionT>& net, const XmlIdMap& ids, const XmlTreeNode* page)
{
    using PlaceT = BasicPlace<TransitionT>;
    ArcSet arcs;
    size_t count = 0;
    for (const XmlTreeNode* arc = page->first_node("arc"); arc; arc = arc->next_sibling("arc"))
        ++count;
    arcs.reserve(count);
    std::vector<XmlPageArc> kept;
    kept.reserve(count);
    for (const XmlTreeNode* arc = page->first_node("arc"); arc; arc = arc->next_sibling("arc")) {
        XmlArcEnds ends;
        if (!read_xml_arc_ends(ids, arc, XML_ID_PLACE, XML_ID_TRANSITION, "a place or a transition",
                               ends))
            return false;
        const XmlTreeAttribute* source_id = ends.source_id;
        const XmlTreeAttribute* target_id = ends.target_id;
        const XmlIdEntry* source = ends.source;
        const XmlIdEntry* target = ends.target;
        XmlPageArc kept_arc;
        // read_xml_arc_ends has made sure that the ends are of opposite kinds, so the source's
        // kind settles both casts.
        if (source->kind == XML_ID_PLACE) {
            auto* place = static_cast<PlaceT*>(source->record);
            auto* transition = static_cast<TransitionT*>(target->record);
            kept_arc = XmlPageArc{place->index, transition->index};
        } else {
            auto* transition = static_cast<TransitionT*>(source->record);
            auto* place = static_cast<PlaceT*>(target->record);
            // The flag keeps the two directions apart in the set: place 3 to transition 5 is {3,
            // 5}, while transition 3 to place 5 is {3 | kReverseArc, 5}. Without it the second
            // would pass for a repeat of the first.
            kept_arc = XmlPageArc{transition->index | ArcSet::kReverseArc, place->index};
        }
        // A repeated arc costs a warning, not the load, and is left out of `kept` so that it is
        // neither counted nor connected again.
        if (!arcs.insert(kept_arc.source, kept_arc.target)) {
            report_warning(duplicate_arc_message(source_id->value(), target_id->value()));
            continue;
        }
        kept.push_back(kept_arc);
    }
    // The four calls cover both ends of both directions. For the kept arcs {0, 2} and {0, 4}, the
    // first call counts two for place 0 and the second counts one each for transitions 2 and 4.
    // `counts` is passed along so that its memory is reused.
    std::vector<uint32_t> counts;
    reserve_for_page_arcs(net.places, &PlaceT::postset, kept, false, true, counts);
    reserve_for_page_arcs(net.transitions, &TransitionT::preset, kept, false, false, counts);
    reserve_for_page_arcs(net.transitions, &TransitionT::postset, kept, true, true, counts);
    reserve_for_page_arcs(net.places, &PlaceT::preset, kept, true, false, counts);
    // The stored indices serve as list positions here, and the flag must be masked off before a
    // transition is looked up.
    for (const XmlPageArc& arc : kept) {
        if (arc.source & ArcSet::kReverseArc)
            connect_to_place(net.transitions[arc.source & ~ArcSet::kReverseArc],
                             net.places[arc.target]);
        else
            connect_place_to_transition(net.places[arc.source], net.transitions[arc.target]);
    }
    return true;
}

template <class TransitionT>
bool read_net_nodes(BasicNet<TransitionT>& net, XmlIdMap& ids, const XmlTreeNode* net_element,
                    const char* type)
{
    // A wrong or incomplete frame is reported: a silent failure would end
    // the run with no verdict and no message.
    const XmlTreeAttribute* net_type = require_attribute(net_element, "type");
    if (!net_type)
        return false;
    if (strcmp(net_type->value(), type) != 0) {
        report_error(unexpected_net_type_message(net_type->value()));
        return false;
    }
    const XmlTreeNode* page = xml_child(net_element, "page");
    if (!page) {
        report_error(xml_missing_child_message(net_element, "page"));
        return false;
    }
    // Taken before the declarations add records, these sizes mark where the page's own nodes
    // begin, so the net need not be empty at the start.
    size_t first_place = net.places.size(), first_transition = net.transitions.size();
    if (!declare_net_nodes(net, ids, page) ||
        !read_net_node_data(net, ids, page, first_place, first_transition) ||
        !read_net_arcs(net, ids, page))
        return false;
    // Sorting has to wait for the node data, which are matched by document order. It also
    // renumbers the nodes, so the arc lists are put in order afterwards.
    sort_places_by_name(net);
    sort_transitions_by_name(net);
    sort_net_arcs(net);
    return true;
}

}  // namespace

std::string duplicate_signal_message(const std::string& name, const std::string& file)
{
    return "signal " + name + " is declared more then once (file " + file + ", line 0)";
}

std::string incorrect_value_message(const XmlTreeNode* element, const char* attribute)
{
    // A missing attribute is shown as an empty value instead of being dereferenced.
    const XmlTreeAttribute* a = xml_attribute(element, attribute);
    return std::string("attribute \"") + attribute + "\" of XML node \"" + xml_name(element) +
           "\" has incorrect value \"" + (a ? a->value() : "") + "\"";
}

std::string unexpected_net_type_message(const std::string& type)
{
    return "unexpected net type: " + type;
}

bool read_pnml_signal(Signal& signal, const XmlTreeNode* element)
{
    if (!read_node_name(signal.name, element))
        return false;
    const XmlTreeAttribute* type = require_attribute(element, "type");
    if (!type)
        return false;
    // The position in this table is cast to SignalKind, so its order must match the enumeration:
    // "internal" is found at 2 and becomes the kind with value 2. A new kind also needs the loop
    // bound raised.
    static const char* const kinds[] = {"input", "output", "internal", "dummy"};
    int kind = -1;
    for (int i = 0; i < 4; ++i)
        if (strcmp(type->value(), kinds[i]) == 0)
            kind = i;
    if (kind < 0) {
        report_error(incorrect_value_message(element, "type"));
        return false;
    }
    const XmlTreeAttribute* initial = require_attribute(element, "initialValue");
    if (!initial)
        return false;
    SignalValue value;
    if (strcmp(initial->value(), "0") == 0)
        value = VALUE_0;
    else if (strcmp(initial->value(), "1") == 0)
        value = VALUE_1;
    else if (strcmp(initial->value(), "?") == 0)
        value = VALUE_UNKNOWN;
    else {
        report_error(incorrect_value_message(element, "initialValue"));
        return false;
    }
    signal.kind = static_cast<SignalKind>(kind);
    // A dummy signal must be given '?', so even an explicit "0" is refused. The attribute itself
    // is still required, as for the other kinds.
    if (signal.kind == SIGNAL_DUMMY && value != VALUE_UNKNOWN) {
        report_error("dummy signal " + signal.name + " has an initial value distinct from '?'");
        return false;
    }
    signal.initial_value = value;
    return true;
}

// Needs the signals to be in `ids` already. The signal is stored before the sign is checked, so a
// false result can leave the transition half filled.
bool read_transition_signal(StgTransition& transition, const XmlIdMap& ids,
                            const XmlTreeNode* element)
{
    const XmlTreeNode* signal = xml_child(element, "signal");
    if (!signal) {
        report_error(xml_missing_child_message(element, "signal"));
        return false;
    }
    const XmlTreeAttribute* ref = require_attribute(signal, "ref");
    if (!ref)
        return false;
    void* record = resolve_xml_id(ids, ref->value(), XML_ID_SIGNAL);
    if (!record)
        return false;
    // The cast fits because read_pnml_stg enters Signal records under XML_ID_SIGNAL, the kind
    // asked for here.
    transition.signal = static_cast<Signal*>(record);
    const XmlTreeAttribute* sign = require_attribute(signal, "sign");
    if (!sign)
        return false;
    if (strcmp(sign->value(), "+") == 0)
        transition.sign = SIGN_PLUS;
    else if (strcmp(sign->value(), "-") == 0)
        transition.sign = SIGN_MINUS;
    else if (strcmp(sign->value(), "~") == 0)
        transition.sign = SIGN_TOGGLE;
    else {
        report_error(incorrect_value_message(signal, "sign"));
        return false;
    }
    return true;
}

// The type attribute is checked later, in read_net_nodes, so an error in a signal is reported
// before a wrong net type.
bool read_pnml_stg(StgNet& net, XmlIdMap& ids, const XmlTreeNode* net_element)
{
    const XmlTreeNode* page = xml_child(net_element, "page");
    if (!page) {
        report_error(xml_missing_child_message(net_element, "page"));
        return false;
    }
    size_t count = 0;
    for (const XmlTreeNode* element = page->first_node("signal"); element;
         element = element->next_sibling("signal"))
        ++count;
    ids.reserve(ids.size() + count);
    // Keyed by the texts of the signals' own names, which stay in place.
    XmlIdMap names;
    // The two maps catch different repeats: `ids` those of XML identifiers, `names` those of
    // signal names. A name that equals some identifier is therefore no clash.
    names.reserve(count);
    for (const XmlTreeNode* element = page->first_node("signal"); element;
         element = element->next_sibling("signal")) {
        const XmlTreeAttribute* id = require_attribute(element, "id");
        if (!id)
            return false;
        // The local pointer owns the signal until every check has passed. An early return frees it
        // while `ids` still holds its address, so the map must not be used after a failure.
        auto signal = std::make_unique<Signal>();
        if (!ids.insert(id->value(), XML_ID_SIGNAL, signal.get())) {
            report_error(duplicate_xml_id_message(id->value()));
            return false;
        }
        if (!read_pnml_signal(*signal, element))
            return false;
        // This has to follow read_pnml_signal, since the name used as the key is filled in there.
        if (!names.insert(signal->name.c_str(), XML_ID_SIGNAL, signal.get())) {
            report_error(duplicate_signal_message(signal->name, "XML"));
            return false;
        }
        signal->index = static_cast<uint32_t>(net.signals.size());
        net.signals.push_back(signal.release());
    }
    net.sort_signals();
    // The signals are all declared by now, which the nodes need because each transition resolves
    // its signal through `ids`.
    return read_pnml_stg_nodes(net, ids, net_element);
}

bool read_pnml_stg_nodes(StgNet& net, XmlIdMap& ids, const XmlTreeNode* net_element)
{
    return read_net_nodes(net, ids, net_element, "STG");
}

// Signal elements on such a page are passed over, since neither the node visits nor the arc loop
// looks at them.
bool read_pnml_pn_net(PetriNet& net, XmlIdMap& ids, const XmlTreeNode* net_element)
{
    return read_net_nodes(net, ids, net_element, "low_level_net");
}
