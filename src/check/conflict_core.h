#pragma once
// Cores of encoding conflicts (the events in exactly one of two
// configurations), the composite test, and the small event-set operations
// shared by the code-conflict checks.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "check/scc_graph.h"
#include "model/bit_vector.h"
#include "model/prefix.h"

// Events sorted by index, without repeats.
using EventSet = std::vector<StgEvent*>;

struct ConflictCore {
    EventSet smaller_events;  // fewer events (the second given on equal sizes)
    EventSet larger_events;
    EventSet difference;  // the symmetric difference: identifies the core
    bool nested = false;  // smaller_events is a subset of larger_events

    ConflictCore(EventSet first, EventSet second);

    // (larger minus smaller, smaller minus larger).
    std::pair<EventSet, EventSet> differences() const;
    // The causal closures of both differences; for a nested core, the
    // closure of the difference without the difference, then the closure.
    std::pair<EventSet, EventSet> closed_differences() const;
    // "{e1, e2}" for a nested core, "{e1 : e3}" otherwise.
    std::string to_string() const;

    bool operator==(const ConflictCore& other) const { return difference == other.difference; }
};

using CoreAcceptance = std::function<bool(const ConflictCore&)>;

// The cores into which x splits because of y; empty when x is not
// composite because of y. Each candidate core is kept only when `accept`
// holds for it.
std::vector<ConflictCore> split_composite_core(const ConflictCore& x, const ConflictCore& y,
                                               const CoreAcceptance& accept);
void append_conflict_core(std::vector<ConflictCore>& cores, EventSet first, EventSet second);

// Event-set predicates and operations.
bool is_configuration(const EventSet& events);
std::unordered_set<StgEvent*> causal_future(EventSet& events);
// The first condition (events of b in order, their presets in order)
// consumed by an event of b and by a different event of a; null if none.
StgCondition* find_competing_condition(const EventSet& a, const EventSet& b);
bool in_conflict_with_closure(const EventSet& a, const EventSet& b);
bool non_dummy_events_within(const EventSet& events, ConflictCore core);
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

// Appends a vertex numbered with the list's size, without neighbours; the
// list grows to twice its capacity plus four when full.
SccVertex* add_vertex(SccVertexList& vertices, void* payload);

// Moves the cores whose two configurations are a CSC conflict to the
// front (order not kept) and returns the boundary.
std::vector<ConflictCore>::iterator partition_cores(const StgPrefix& prefix,
                                                    std::vector<ConflictCore>::iterator first,
                                                    std::vector<ConflictCore>::iterator last);

// True when a dummy cut-off makes the code-conflict checks unreliable.
bool has_unreliable_dummy_cutoffs(const StgPrefix& prefix);
