#pragma once
// Net pages of the PNML-based format: the signals, places, transitions and
// arcs of an STG or of a low-level Petri net.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/name_order.h"
#include "formats/xml_id_map.h"
#include "formats/xml_stream.h"
#include "model/petri_net.h"
#include "model/stg_net.h"

// Reads the STG page of the `net` element: signals, then nodes and arcs.
bool read_pnml_stg(StgNet& net, XmlIdMap& ids, const XmlTreeNode* net_element);
// Places, transitions and arcs of a `net` of type "STG" / "low_level_net".
bool read_pnml_stg_nodes(StgNet& net, XmlIdMap& ids, const XmlTreeNode* net_element);
bool read_pnml_pn_net(PetriNet& net, XmlIdMap& ids, const XmlTreeNode* net_element);

bool read_pnml_signal(Signal& signal, const XmlTreeNode* element);
bool read_transition_signal(StgTransition& transition, const XmlIdMap& ids,
                            const XmlTreeNode* element);

// a before b: shorter name, or the same length and byte-wise smaller.
template <class Node>
bool node_name_less(const Node* a, const Node* b)
{
    if (a->name.size() != b->name.size())
        return a->name.size() < b->name.size();
    return memcmp(a->name.data(), b->name.data(), a->name.size()) < 0;
}

// Sort by name and renumber 0..n-1.
template <class TransitionT>
void sort_places_by_name(BasicNet<TransitionT>& net)
{
    sort_nodes_by_name(net.places);
    for (uint32_t i = 0; i < net.places.size(); ++i)
        net.places[i]->index = i;
}

template <class TransitionT>
void sort_transitions_by_name(BasicNet<TransitionT>& net)
{
    sort_nodes_by_name(net.transitions);
    for (uint32_t i = 0; i < net.transitions.size(); ++i)
        net.transitions[i]->index = i;
}

std::string duplicate_signal_message(const std::string& name, const std::string& file);
std::string incorrect_value_message(const XmlTreeNode* element, const char* attribute);
std::string unexpected_net_type_message(const std::string& type);
