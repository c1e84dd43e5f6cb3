/*
 * Sorts an STG's places and transitions by name, renumbering each index to its new position, and
 * finds signals by name. Shorter names come first, so "p9" precedes "p10".
 */
#pragma once
// TEMPORARY stand-in until the model's name sorts land.
#include <algorithm>
#include <cstring>
#include "model/stg_net.h"
// Bytes are compared only at equal lengths, so memcmp stays within both names.
template <class N> bool tmp_node_name_less(const N* a, const N* b) {
  if (a->name.size() != b->name.size()) return a->name.size() < b->name.size();
  return std::memcmp(a->name.data(), b->name.data(), a->name.size()) < 0;
}
inline void sort_places_by_name(StgNet& net) {
  std::stable_sort(net.places.begin(), net.places.end(), tmp_node_name_less<StgPlace>);
  for (uint32_t i = 0; i < net.places.size(); ++i) net.places[i]->index = i;
}
inline void sort_transitions_by_name(StgNet& net) {
  std::stable_sort(net.transitions.begin(), net.transitions.end(), tmp_node_name_less<StgTransition>);
  for (uint32_t i = 0; i < net.transitions.size(); ++i) net.transitions[i]->index = i;
}
// Linear search; the first match wins, and null means none.
inline Signal* find_signal(const StgNet& net, const std::string& name) {
  for (Signal* s : net.signals) if (s->name == name) return s;
  return nullptr;
}
