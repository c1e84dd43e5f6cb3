#pragma once
// Sets of prefix events kept as index-sorted vectors: configuration and
// conflict tests, causal pasts and futures, set operations, and hashes of
// event and id lists.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/bit_vector.h"
#include "model/prefix.h"

// Events sorted by index, without repeats.
using EventSet = std::vector<StgEvent*>;

bool is_configuration(const EventSet& events);
std::unordered_set<StgEvent*> causal_future(EventSet& events);
// The first condition (events of b in order, their presets in order)
// consumed by an event of b and by a different event of a; null if none.
StgCondition* find_competing_condition(const EventSet& a, const EventSet& b);
bool in_conflict_with_closure(const EventSet& a, const EventSet& b);
void subtract_sorted_ids(EventSet& v, const EventSet& w);
void intersect_sorted_events(EventSet& v, const EventSet& w);
template <class ItA, class ItB>
void append_intersection(ItA a, ItA a_end, ItB b, ItB b_end, EventSet& out)
{
    while (a != a_end && b != b_end) {
        if ((*a)->index < (*b)->index) {
            ++a;
        } else if ((*b)->index < (*a)->index) {
            ++b;
        } else {
            out.push_back(*a);
            ++a;
            ++b;
        }
    }
}
EventSet merge_event_sets(const EventSet& a, const EventSet& b);
// The events of the list not in the causal past (future) of another event
// of the list, sorted by index.
EventSet maximal_events(const EventSet& events);
EventSet minimal_events(const EventSet& events);
// Bit t set when transition t occurs an odd number of times in the set.
BitVector transition_parity_bits(const StgNet& net, const EventSet& events);

bool id_vector_contains(const std::vector<uint32_t>& ids, uint32_t value);
bool id_vectors_differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
uint32_t hash_id_range(const uint32_t* first, const uint32_t* last);
uint32_t hash_id_vector(const std::vector<uint32_t>& ids);
uint32_t hash_event_set(const EventSet& events);
std::vector<uint32_t> event_indices(const EventSet& events);
