#include "check/conflict_core.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "runtime/globals.h"
#include "runtime/messages.h"
#include "model/configuration.h"
#include "model/net_checks.h"

namespace {

bool index_less(const StgEvent* a, const StgEvent* b)
{
    return a->index < b->index;
}

EventSet set_minus(const EventSet& a, const EventSet& b)
{
    EventSet out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out),
                        index_less);
    return out;
}

EventSet set_union(const EventSet& a, const EventSet& b)
{
    EventSet out;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), index_less);
    return out;
}

bool is_subset(const EventSet& part, const EventSet& whole)
{
    return std::includes(whole.begin(), whole.end(), part.begin(), part.end(), index_less);
}

EventSet closure_of(EventSet events)
{
    causal_closure(events);
    return events;
}

std::string format_events(const EventSet& events)
{
    return format_event_list(event_indices(events));
}

// Adds core(first, second) to the result and keeps it only when accepted.
bool add_core(std::vector<ConflictCore>& result, EventSet first, EventSet second,
              const CoreAcceptance& accept)
{
    append_conflict_core(result, std::move(first), std::move(second));
    if (accept(result.back()))
        return true;
    result.pop_back();
    return false;
}

uint32_t fnv1a_id(uint32_t id)
{
    uint32_t f = 2166136261u;
    for (int i = 0; i < 4; ++i) {
        f ^= (id >> (8 * i)) & 0xffu;
        f *= 16777619u;
    }
    return f;
}

}  // namespace

ConflictCore::ConflictCore(EventSet first, EventSet second)
{
    if (first.size() < second.size()) {
        smaller_events = std::move(first);
        larger_events = std::move(second);
    } else {
        smaller_events = std::move(second);
        larger_events = std::move(first);
    }
    std::set_symmetric_difference(smaller_events.begin(), smaller_events.end(),
                                  larger_events.begin(), larger_events.end(),
                                  std::back_inserter(difference), index_less);
    nested = is_subset(smaller_events, larger_events);
}

std::pair<EventSet, EventSet> ConflictCore::differences() const
{
    return {set_minus(larger_events, smaller_events), set_minus(smaller_events, larger_events)};
}

std::pair<EventSet, EventSet> ConflictCore::closed_differences() const
{
    auto [first, second] = differences();
    if (!nested)
        return {closure_of(std::move(first)), closure_of(std::move(second))};
    EventSet closed = closure_of(std::move(first));
    return {set_minus(closed, difference), closed};
}

std::string ConflictCore::to_string() const
{
    // Appended in order: prepending to a temporary makes GCC warn falsely.
    std::string text = "{";
    if (nested) {
        text += format_events(difference);
    } else {
        auto [first, second] = differences();
        text += format_events(first);
        text += " : ";
        text += format_events(second);
    }
    text += "}";
    return text;
}

void append_conflict_core(std::vector<ConflictCore>& cores, EventSet first, EventSet second)
{
    cores.emplace_back(std::move(first), std::move(second));
}

std::vector<ConflictCore> split_composite_core(const ConflictCore& x, const ConflictCore& y,
                                               const CoreAcceptance& accept)
{
    std::vector<ConflictCore> result;
    if (g_verbosity >= 6)
        print_verbose("\nChecking if the core\n%s\nis composite due to\n%s", x.to_string().c_str(),
                      y.to_string().c_str());
    if (!is_subset(y.difference, x.difference))
        return result;
    EventSet rest = set_minus(x.difference, y.difference);
    if (std::all_of(rest.begin(), rest.end(), [](const StgEvent* e) { return event_is_dummy(e); }))
        return result;

    if (x.nested) {
        EventSet p = set_union(x.smaller_events, y.difference);
        if (is_configuration(p)) {
            add_core(result, std::move(p), x.larger_events, accept);
        } else {
            EventSet q = set_minus(x.larger_events, y.difference);
            if (is_configuration(q)) {
                remove_maximal_dummy_events(q);
                add_core(result, x.smaller_events, std::move(q), accept);
            }
        }
    } else if (y.nested) {
        bool in_smaller = is_subset(y.difference, x.smaller_events);
        const EventSet& s = in_smaller ? x.smaller_events : x.larger_events;
        const EventSet& t = in_smaller ? x.larger_events : x.smaller_events;
        if (!is_subset(y.difference, s))
            return result;
        EventSet r = set_minus(s, y.difference);
        if (is_configuration(r)) {
            remove_maximal_dummy_events(r);
            add_core(result, std::move(r), t, accept);
        }
    } else {
        EventSet r1 = set_minus(x.smaller_events, y.difference);
        if (is_configuration(r1)) {
            remove_maximal_dummy_events(r1);
            if (add_core(result, std::move(r1), x.smaller_events, accept)) {
                EventSet r2 = set_minus(x.larger_events, y.difference);
                if (is_configuration(r2) &&
                    !add_core(result, std::move(r2), x.larger_events, accept))
                    result.clear();
            }
        }
    }
    return result;
}

bool is_configuration(const EventSet& events)
{
    EventSet closed = events;
    causal_closure(closed);
    return closed.size() == events.size();
}

std::unordered_set<StgEvent*> causal_future(EventSet& events)
{
    std::unordered_set<StgEvent*> met(8);
    met.max_load_factor(1.0f);
    EventSet stack;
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
    std::sort(events.begin(), events.end(), index_less);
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
            if (it != consumer_in_a.end() && it->second != e)
                return c;
        }
    return nullptr;
}

bool in_conflict_with_closure(const EventSet& a, const EventSet& b)
{
    return find_competing_condition(a, closure_of(b)) != nullptr;
}

bool non_dummy_events_within(const EventSet& events, ConflictCore core)
{
    for (StgEvent* e : events)
        if (!event_is_dummy(e) &&
            !std::binary_search(core.difference.begin(), core.difference.end(), e, index_less))
            return false;
    return true;
}

void subtract_sorted_ids(EventSet& v, const EventSet& w)
{
    v.erase(std::remove_if(
                v.begin(), v.end(),
                [&](StgEvent* e) { return std::binary_search(w.begin(), w.end(), e, index_less); }),
            v.end());
}

void intersect_sorted_events(EventSet& v, const EventSet& w)
{
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](StgEvent* e) {
                               return !std::binary_search(w.begin(), w.end(), e, index_less);
                           }),
            v.end());
}

EventSet merge_event_sets(const EventSet& a, const EventSet& b)
{
    return set_union(a, b);
}

EventSet maximal_events(const EventSet& events)
{
    EventSet result;
    if (events.empty())
        return result;
    EventSet sorted = events;
    std::sort(sorted.begin(), sorted.end(), index_less);
    uint32_t lowest = sorted.front()->index;
    std::unordered_set<const StgEvent*> visited;
    EventSet stack;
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
    std::sort(result.begin(), result.end(), index_less);
    return result;
}

EventSet minimal_events(const EventSet& events)
{
    EventSet result;
    if (events.empty())
        return result;
    EventSet sorted = events;
    std::sort(sorted.begin(), sorted.end(), index_less);
    uint32_t highest = sorted.back()->index;
    std::unordered_set<const StgEvent*> visited;
    EventSet stack;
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
    uint32_t h = 12345u;
    for (; first != last; ++first)
        h ^= *first + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

uint32_t hash_id_vector(const std::vector<uint32_t>& ids)
{
    uint32_t h = 12345u;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        h ^= fnv1a_id(*it) + 2654435769u + (h << 6) + (h >> 2);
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
    return hash_id_vector(event_indices(events));
}

std::vector<ConflictCore>::iterator partition_cores(const StgPrefix& prefix,
                                                    std::vector<ConflictCore>::iterator first,
                                                    std::vector<ConflictCore>::iterator last)
{
    auto good = [&](const ConflictCore& k) {
        return is_csc_conflict(prefix, k.smaller_events, k.larger_events);
    };
    while (true) {
        while (first != last && good(*first))
            ++first;
        while (first != last && !good(*(last - 1)))
            --last;
        if (first == last)
            return first;
        std::swap(*first, *(last - 1));
        ++first;
        --last;
    }
}

bool has_unreliable_dummy_cutoffs(const StgPrefix& prefix)
{
    for (StgEvent* e : prefix.events) {
        if (!e->cutoff.is_cutoff() || !event_is_dummy(e))
            continue;
        if (e->cutoff.state() == CUTOFF_UNKNOWN)
            return true;
        EventSet k = cutoff_correspondents(e->cutoff);
        EventSet l = local_configuration(e);
        if (k.size() == l.size())
            return true;
        std::sort(k.begin(), k.end(), index_less);
        if (!is_subset(k, l))
            return true;
        subtract_sorted_ids(l, k);
        for (const StgEvent* f : l)
            if (!event_is_dummy(f))
                return true;
    }
    return false;
}

SccVertex* add_vertex(SccVertexList& vertices, void* payload)
{
    if (vertices.size() == vertices.capacity())
        vertices.reserve(vertices.capacity() * 2 + 4);
    auto vertex = std::make_unique<SccVertex>();
    vertex->number = static_cast<int32_t>(vertices.size());
    vertex->payload = payload;
    vertices.push_back(std::move(vertex));
    return vertices.back().get();
}
