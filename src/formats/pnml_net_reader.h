#pragma once
// Net pages of the PNML-based format: the signals, places, transitions and
// arcs of an STG or of a low-level Petri net.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
bool read_transition_signal(StgTransition& transition, const XmlIdMap& ids, const XmlTreeNode* element);

// a before b: shorter name, or the same length and byte-wise smaller.
template <class Node>
bool node_name_less(const Node* a, const Node* b)
{
    if (a->name.size() != b->name.size())
        return a->name.size() < b->name.size();
    return memcmp(a->name.data(), b->name.data(), a->name.size()) < 0;
}

// Sorts stably by node_name_less through keys: the length and the first
// eight bytes decide most comparisons without reading the records.
template <class Node>
void sort_nodes_by_name(std::vector<Node*>& nodes)
{
    struct Key {
        size_t length;
        uint64_t head;  // the first eight bytes, big-endian, zero-padded
        uint32_t position;
        Node* node;
    };
    std::vector<Key> keys;
    keys.reserve(nodes.size());
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const std::string& name = nodes[i]->name;
        uint64_t head = 0;
        for (size_t k = 0; k < 8; ++k)
            head = head << 8 | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
        keys.push_back({name.size(), head, i, nodes[i]});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.length != b.length)
            return a.length < b.length;
        if (a.head != b.head)
            return a.head < b.head;
        if (a.length > 8) {
            const int c = memcmp(a.node->name.data() + 8, b.node->name.data() + 8, a.length - 8);
            if (c != 0)
                return c < 0;
        }
        return a.position < b.position;
    });
    for (uint32_t i = 0; i < nodes.size(); ++i)
        nodes[i] = keys[i].node;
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
