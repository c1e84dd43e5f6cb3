/*
 * Provides set operations on vectors of events: causal closure tests, conflict search, sorted set
 * algebra, extremal events and hashes. Event sets are plain vectors, so order and uniqueness are
 * up to the caller, and several functions depend on sorting by index. The graph walks follow
 * conditions from producer to consumer or back with an explicit stack and a visited set. The
 * hashes reduce a set to its event indices first and depend on their order.
 */
#include "model/event_set.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "model/configuration.h"
#include "runtime/fnv_hash.h"

bool is_configuration(const EventSet& events)
{
    // Closing a copy can only add missing predecessors, so an unchanged size means nothing was
    // missing. If 1 produces a condition that 3 consumes, {3} closes to {1, 3} and the test fails.
    // The input must have no repeats, because the closure drops them and the sizes would no longer
    // be comparable.
    EventSet closed = events;
    causal_closure(closed);
    return closed.size() == events.size();
}

std::unordered_set<StgEvent*> causal_future(EventSet& events)
{
    std::unordered_set<StgEvent*> met(8);
    met.max_load_factor(1.0f);
    EventSet stack;
    // The swap empties `events`, which is then refilled with each start event and everything after
    // it, once each.
    stack.swap(events);
    while (!stack.empty()) {
        StgEvent* e = stack.back();
        stack.pop_back();
        if (!met.insert(e).second)
            continue;
        events.push_back(e);
        for (StgCondition* c : e->postset)
            for (StgEvent* f : c->consumers)
                stack.push_back(f);
    }
    std::sort(events.begin(), events.end(), node_index_less<StgEvent>);
    return met;
}

StgCondition* find_competing_condition(const EventSet& a, const EventSet& b)
{
    std::unordered_map<const StgCondition*, const StgEvent*> consumer_in_a;
    for (const StgEvent* e : a)
        for (const StgCondition* c : e->preset)
            if (c->consumers.size > 1)
                consumer_in_a.emplace(c, e);
    for (const StgEvent* e : b)
        for (StgCondition* c : e->preset) {
            auto it = consumer_in_a.find(c);
            // An event present in both sets consumes the condition without competing with itself.
            if (it != consumer_in_a.end() && it->second != e)
                return c;
        }
    return nullptr;
}

bool in_conflict_with_closure(const EventSet& a, const EventSet& b)
{
    // Only `b` is closed, on a copy. A conflict that stems from the past of `a` is found only if
    // `a` already contains that past.
    EventSet closed = b;
    causal_closure(closed);
    return find_competing_condition(a, closed) != nullptr;
}

void subtract_sorted_ids(EventSet& v, const EventSet& w)
{
    // `w` must be sorted by index for the binary search; `v` may be in any order and its survivors
    // keep theirs.
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](StgEvent* e) {
                               return std::binary_search(w.begin(), w.end(), e,
                                                         node_index_less<StgEvent>);
                           }),
            v.end());
}

void intersect_sorted_events(EventSet& v, const EventSet& w)
{
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](StgEvent* e) {
                               return !std::binary_search(w.begin(), w.end(), e,
                                                          node_index_less<StgEvent>);
                           }),
            v.end());
}

EventSet merge_event_sets(const EventSet& a, const EventSet& b)
{
    EventSet out;
    // Both inputs must be sorted by index; an event found in both appears once in the result.
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out),
                   node_index_less<StgEvent>);
    return out;
}

EventSet maximal_events(const EventSet& events)
{
    EventSet result;
    if (events.empty())
        return result;
    EventSet sorted = events;
    std::sort(sorted.begin(), sorted.end(), node_index_less<StgEvent>);
    uint32_t lowest = sorted.front()->index;
    std::unordered_set<const StgEvent*> visited;
    EventSet stack;
    // From the highest index down, an event not yet visited has no successor in the set, and
    // walking back from it marks its whole past. With a chain 2, 5, 9 and the set {2, 9}, 9 is
    // taken, 2 is reached through 5, and the result is {9}. Producers have lower indices than
    // their consumers, so nothing under `lowest` can lead back into the set.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (!visited.insert(*it).second)
            continue;
        result.push_back(*it);
        stack.push_back(*it);
        while (!stack.empty()) {
            StgEvent* e = stack.back();
            stack.pop_back();
            for (StgCondition* c : e->preset) {
                StgEvent* p = c->producer;
                if (p != nullptr && p->index >= lowest && visited.insert(p).second)
                    stack.push_back(p);
            }
        }
    }
    std::sort(result.begin(), result.end(), node_index_less<StgEvent>);
    return result;
}

EventSet minimal_events(const EventSet& events)
{
    EventSet result;
    if (events.empty())
        return result;
    EventSet sorted = events;
    std::sort(sorted.begin(), sorted.end(), node_index_less<StgEvent>);
    uint32_t highest = sorted.back()->index;
    std::unordered_set<const StgEvent*> visited;
    EventSet stack;
    // The mirror image of maximal_events: going up, each unvisited event is minimal and its future
    // is marked as far as `highest`. Results are found in ascending order, so no final sort is
    // needed.
    for (StgEvent* start : sorted) {
        if (!visited.insert(start).second)
            continue;
        result.push_back(start);
        stack.push_back(start);
        while (!stack.empty()) {
            StgEvent* e = stack.back();
            stack.pop_back();
            for (StgCondition* c : e->postset)
                for (StgEvent* f : c->consumers)
                    if (f->index <= highest && visited.insert(f).second)
                        stack.push_back(f);
        }
    }
    return result;
}

BitVector transition_parity_bits(const StgNet& net, const EventSet& events)
{
    BitVector bits(static_cast<uint32_t>(net.transitions.size()));
    for (const StgEvent* e : events)
        bits.flip(e->transition->index);
    return bits;
}

bool id_vector_contains(const std::vector<uint32_t>& ids, uint32_t value)
{
    return std::find(ids.begin(), ids.end(), value) != ids.end();
}

bool id_vectors_differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    return a != b;
}

uint32_t hash_id_range(const uint32_t* first, const uint32_t* last)
{
    // The seed is also the hash of an empty range. Each step mixes in the previous value, so the
    // order of the ids matters, and the sums wrap modulo 2^32.
    uint32_t h = 12345u;
    for (; first != last; ++first)
        h ^= *first + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

uint32_t hash_id_vector(const std::vector<uint32_t>& ids)
{
    uint32_t h = 12345u;
    // Runs from the back and hashes each id first, so its values are not interchangeable with
    // those of hash_id_range.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        h ^= fnv1a_word(*it) + 2654435769u + (h << 6) + (h >> 2);
    return h;
}

std::vector<uint32_t> event_indices(const EventSet& events)
{
    std::vector<uint32_t> ids;
    ids.reserve(events.size());
    for (const StgEvent* e : events)
        ids.push_back(e->index);
    return ids;
}

uint32_t hash_event_set(const EventSet& events)
{
    // Equal sets must be listed in the same order, for instance sorted by index, to be sure of
    // equal hashes.
    return hash_id_vector(event_indices(events));
}
