#pragma once
// Merged processes of small random safe nets, built from every run up to a
// bound (conditions are (place, depth) pairs, events (transition, preset,
// postset) triples), and the configurations of a merged process by explicit
// search over the firings with the safe-run and no-gap rules.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/merged_process.h"

struct RandomNet {
    uint32_t places = 0;
    std::vector<uint32_t> marked;
    std::vector<std::pair<std::vector<uint32_t>, std::vector<uint32_t>>>
        transitions;  // preset, postset
};

inline RandomNet make_random_net(std::mt19937& random)
{
    auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    RandomNet net;
    net.places = 3 + pick(3);
    auto some_places = [&](uint32_t most) {
        std::vector<uint32_t> out;
        for (uint32_t n = 1 + pick(most); n > 0; --n) {
            uint32_t p = pick(net.places);
            if (std::find(out.begin(), out.end(), p) == out.end())
                out.push_back(p);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Half of the nets are state machines with one token: their choices
    // reach the places in different orders, which makes cyclic processes.
    const uint32_t most = pick(2) == 0 ? 1 : 2;
    net.marked = some_places(most);
    for (uint32_t t = 3 + pick(3); t > 0; --t)
        net.transitions.emplace_back(some_places(most), some_places(most));
    return net;
}

// Explores every run of at most `bound` firings; false when some run makes
// the net unsafe or the process would get more than 60 events.
inline bool merged_process_of_runs(const RandomNet& net, uint32_t bound, PnMergedProcess& process)
{
    for (uint32_t p = 0; p < net.places; ++p) {
        auto* place = new Place;
        place->name = "p" + std::to_string(p);
        place->tokens = std::count(net.marked.begin(), net.marked.end(), p) ? 1 : 0;
        add_place(process, place);
    }
    for (size_t t = 0; t < net.transitions.size(); ++t) {
        auto* transition = new Transition;
        transition->name = "t" + std::to_string(t);
        add_transition(process, transition);
        for (uint32_t p : net.transitions[t].first)
            connect_place_to_transition(process.places[p], transition);
        for (uint32_t p : net.transitions[t].second)
            connect_transition_to_place(transition, process.places[p]);
    }
    std::map<std::pair<uint32_t, int32_t>, MpCondition*> conditions;
    auto condition = [&](uint32_t p, int32_t depth) {
        MpCondition*& c = conditions[{p, depth}];
        if (c == nullptr) {
            c = new MpCondition;
            c->place = process.places[p];
            c->depth = depth;
            add_condition(process, c);
        }
        return c;
    };
    for (uint32_t p : net.marked)
        condition(p, 1)->tokens = 1;
    std::map<std::tuple<uint32_t, std::vector<uint32_t>, std::vector<uint32_t>>, MpEvent*> events;
    struct State {
        std::vector<int32_t> depth;  // depth of the token on each place, 0 when empty
        std::vector<int32_t> seen;   // tokens that have been on each place
    };
    State start{std::vector<int32_t>(net.places, 0), std::vector<int32_t>(net.places, 0)};
    for (uint32_t p : net.marked)
        start.depth[p] = start.seen[p] = 1;
    bool safe = true;
    std::vector<std::pair<State, uint32_t>> stack{{start, 0}};
    while (!stack.empty() && safe) {
        auto [state, length] = stack.back();
        stack.pop_back();
        if (length == bound)
            continue;
        for (size_t t = 0; t < net.transitions.size(); ++t) {
            const auto& [pre, post] = net.transitions[t];
            bool enabled = true;
            for (uint32_t p : pre)
                enabled = enabled && state.depth[p] != 0;
            if (!enabled)
                continue;
            State next = state;
            std::vector<uint32_t> preset, postset;
            for (uint32_t p : pre) {
                preset.push_back(condition(p, state.depth[p])->index);
                next.depth[p] = 0;
            }
            for (uint32_t p : post) {
                if (next.depth[p] != 0)
                    safe = false;
                next.depth[p] = ++next.seen[p];
                postset.push_back(condition(p, next.depth[p])->index);
            }
            std::sort(preset.begin(), preset.end());
            std::sort(postset.begin(), postset.end());
            MpEvent*& e = events[{static_cast<uint32_t>(t), preset, postset}];
            if (e == nullptr) {
                e = new MpEvent;
                e->transition = process.transitions[t];
                add_event(process, e);
                for (uint32_t c : preset)
                    connect_mp_condition_to_event(process.conditions[c], e);
                for (uint32_t c : postset)
                    connect_mp_event_to_condition(e, process.conditions[c]);
            }
            stack.push_back({next, length + 1});
        }
    }
    for (MpCondition* c : process.conditions) {
        sort_node_array(c->producers);
        sort_node_array(c->consumers);
    }
    return safe && process.events.size() <= 60;
}

using EventSet = std::vector<uint32_t>;

// The merged process of the runs of at most five firings of a random net;
// false when there is none or it has fewer than three events.
inline bool make_random_runs_process(std::mt19937& random, PnMergedProcess& process)
{
    RandomNet net = make_random_net(random);
    return merged_process_of_runs(net, 5, process) && process.events.size() >= 3;
}

// The final state of a set of fired events.
struct MergedState {
    uint64_t fired = 0;
    std::vector<uint8_t> marked;  // per condition
    std::vector<uint8_t> once;    // per condition: has been marked
    std::vector<int32_t> depth;   // per place: depth last seen, 0 for none
};

// Fires e when the safe-run and no-gap rules allow it.
template <class Process>
bool fire_merged_event(MergedState& s, const typename Process::EventType* e)
{
    MergedState next = s;
    for (const auto* c : e->preset) {
        if (!next.marked[c->index])
            return false;
        next.marked[c->index] = 0;
        int32_t& d = next.depth[c->place->index];
        if (c->tokens != 0) {
            if (d != 0)
                return false;
            d = 1;
        } else if (d != c->depth) {
            return false;
        }
    }
    for (const auto* c : e->postset) {
        if (next.marked[c->index] || next.once[c->index])
            return false;
        next.marked[c->index] = next.once[c->index] = 1;
        int32_t& d = next.depth[c->place->index];
        if (c->depth == 1 ? d != 0 : d != c->depth - 1)
            return false;
        d = c->depth;
    }
    next.fired |= uint64_t{1} << e->index;
    s = std::move(next);
    return true;
}

// Every configuration (fired set, cut-off events never fire) with its
// final state.
template <class Process>
std::map<EventSet, MergedState> explicit_merged_configurations(const Process& process)
{
    MergedState start;
    start.marked.assign(process.conditions.size(), 0);
    start.once.assign(process.conditions.size(), 0);
    start.depth.assign(process.places.size(), 0);
    for (const auto* c : process.conditions)
        if (c->tokens != 0)
            start.marked[c->index] = start.once[c->index] = 1;
    auto as_set = [](uint64_t fired) {
        EventSet out;
        for (uint32_t i = 0; i < 64; ++i)
            if (fired >> i & 1)
                out.push_back(i);
        return out;
    };
    std::map<EventSet, MergedState> found{{{}, start}};
    std::set<std::tuple<uint64_t, std::vector<int32_t>>> seen{{0, start.depth}};
    std::vector<MergedState> stack{start};
    while (!stack.empty()) {
        MergedState s = stack.back();
        stack.pop_back();
        for (const auto* e : process.events) {
            if (e->cutoff || (s.fired >> e->index & 1))
                continue;
            MergedState next = s;
            if (!fire_merged_event<Process>(next, e) ||
                !seen.insert({next.fired, next.depth}).second)
                continue;
            found.emplace(as_set(next.fired), next);
            stack.push_back(next);
        }
    }
    return found;
}
