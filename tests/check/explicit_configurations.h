/*
 * Gives slow but direct answers to compare other results with. The constructor walks depth-first
 * from the empty set, firing one event at a time, and stores each distinct set as a byte vector
 * indexed by event. The atom queries keep no state: each recomputes token counts, enabledness or
 * signal values from the vector it is given. One template serves several models, with compile-time
 * branches for merged processes and for signals and dummies.
 */
#pragma once
// The reachable configurations of a small prefix or merged process by
// explicit search (the token game on its conditions, every event at most
// once), as sets of events, and the meaning of the configuration atoms on
// them, computed on the model's records alone.
#include <cstdint>
#include <set>
#include <type_traits>
#include <vector>

#include "model/configuration.h"
#include "model/merged_process.h"
#include "model/prefix.h"

template <class Prefix>
struct ExplicitConfigurations {
    using E = typename Prefix::EventType;
    using C = typename Prefix::ConditionType;
    // Held by reference, so the model must outlive this object.
    const Prefix& prefix;
    bool dummies;  // -Fs: no maximal dummy events, enabledness through dummies
    std::vector<std::vector<uint8_t>> configurations;

    ExplicitConfigurations(const Prefix& p, bool through_dummies)
        : prefix(p), dummies(through_dummies)
    {
        // Concurrent events reach the same set in different firing orders. Marking a set when it
        // is pushed makes sure it is expanded once: with two independent events, {0, 1} is found
        // twice but stacked once.
        std::set<std::vector<uint8_t>> seen;
        std::vector<std::vector<uint8_t>> stack{std::vector<uint8_t>(prefix.events.size(), 0)};
        seen.insert(stack.back());
        while (!stack.empty()) {
            std::vector<uint8_t> in = stack.back();
            stack.pop_back();
            // This filters only what is reported. The set is still expanded, because a later event
            // can follow the dummy: {d} is left out, while {d, b} with b after d is kept.
            if (!dummies || !has_maximal_dummy(in))
                configurations.push_back(in);
            for (const E* e : prefix.events) {
                // Cut-off events are not fired, so they do not occur in any set found here.
                if (is_cutoff(e) || in[e->index] || !preset_in_cut(in, e))
                    continue;
                std::vector<uint8_t> next = in;
                next[e->index] = 1;
                if (seen.insert(next).second)
                    stack.push_back(next);
            }
        }
    }

    // Configurations found elsewhere.
    ExplicitConfigurations(const Prefix& p, std::vector<std::vector<uint8_t>> found)
        : prefix(p), dummies(false), configurations(std::move(found))
    {
    }

    static constexpr bool kMerged = std::is_same_v<Prefix, PnMergedProcess>;

    static bool is_cutoff(const E* e)
    {
        if constexpr (kMerged)
            return e->cutoff;
        else
            return e->cutoff.is_cutoff();
    }

    static bool is_dummy(const E* e)
    {
        if constexpr (std::is_same_v<Prefix, StgPrefix>)
            return event_is_dummy(e);
        else
            return false;
    }

    bool has_maximal_dummy(const std::vector<uint8_t>& in) const
    {
        for (const E* e : prefix.events) {
            if (!in[e->index] || !is_dummy(e))
                continue;
            // Looking at direct consumers is enough: in a reachable set, whatever depends on the
            // dummy does so through an event that consumed one of its outputs.
            bool followed = false;
            for (const C* c : e->postset)
                for (const E* f : c->consumers)
                    followed = followed || in[f->index];
            if (!followed)
                return true;
        }
        return false;
    }

    // The condition holds a token after the events.
    bool in_cut(const std::vector<uint8_t>& in, const C* c) const
    {
        // A merged condition can have several producers, so tokens are counted: with no initial
        // token, two producers fired and one consumer fired, one token is left. In a prefix there
        // is at most one producer, and a condition without one is marked from the start.
        int tokens = 0;
        if constexpr (kMerged) {
            tokens = static_cast<int>(c->tokens);
            for (const E* f : c->producers)
                tokens += in[f->index];
        } else {
            tokens = c->producer == nullptr || in[c->producer->index] ? 1 : 0;
        }
        for (const E* f : c->consumers)
            tokens -= in[f->index];
        return tokens > 0;
    }

    bool preset_in_cut(const std::vector<uint8_t>& in, const E* e) const
    {
        for (const C* c : e->preset)
            if (!in_cut(in, c))
                return false;
        return true;
    }

    // With dummies: e is enabled once the dummy events of its strict past
    // that are missing have fired.
    bool event_enabled(const std::vector<uint8_t>& in, const E* e) const
    {
        // Merged processes have no dummy events here, so the token test alone decides.
        if constexpr (kMerged) {
            return preset_in_cut(in, e);
        } else {
            if (!dummies)
                return preset_in_cut(in, e);
            return enabled_after_dummies(in, e);
        }
    }

    bool enabled_after_dummies(const std::vector<uint8_t>& in, const E* e) const
    {
        // An event that has already fired is not enabled again.
        if (in[e->index])
            return false;
        std::vector<E*> past = local_configuration(const_cast<E*>(e));
        std::vector<uint8_t> extended = in;
        for (const E* f : past) {
            if (f == e || in[f->index])
                continue;
            // Only dummies may be filled in. A missing visible cause, or a dummy that is a
            // cut-off, means that e cannot be reached silently.
            if (!is_dummy(f) || is_cutoff(f))
                return false;
            extended[f->index] = 1;
        }
        // The added dummies may compete with events already fired. If a dummy and a fired event
        // both consume p, taken is 2 and the extended set is no configuration.
        for (const C* c : prefix.conditions) {
            uint32_t taken = 0;
            for (const E* f : c->consumers)
                taken += extended[f->index];
            if (taken > 1)
                return false;
        }
        return preset_in_cut(extended, e);
    }

    // mark '$', '@' or '\'' on node kind 'C', 'E', 'P', 'T' or 'S' of the
    // given index.
    bool atom(char mark, char node, uint32_t index, const std::vector<uint8_t>& in) const
    {
        if (mark == '$') {
            switch (node) {
                case 'C':
                    return in_cut(in, prefix.conditions[index]);
                case 'E':
                    return in[index] != 0;
                case 'P':
                    // A place can have many conditions; one marked instance is enough.
                    for (const C* c : prefix.conditions)
                        if (c->place->index == index && in_cut(in, c))
                            return true;
                    return false;
                default:
                    return signal_value(in, index);
            }
        }
        if (mark == '@') {
            switch (node) {
                case 'E':
                    return event_enabled(in, prefix.events[index]);
                case 'T':
                    for (const E* e : prefix.events)
                        if (e->transition->index == index && event_enabled(in, e))
                            return true;
                    return false;
                default:
                    return signal_enabled(in, index);
            }
        }
        // This is the value the signal is heading for: an enabled signal is about to flip, so
        // value 1 and enabled gives false, while value 0 and enabled gives true.
        return signal_value(in, index) != signal_enabled(in, index);
    }

    bool signal_value(const std::vector<uint8_t>& in, uint32_t s) const
    {
        if constexpr (std::is_same_v<Prefix, StgPrefix>) {
            bool v = prefix.signals[s]->initial_value == VALUE_1;
            // Every fired event of the signal flips the value and its sign is not consulted.
            // Starting from 0, a+ followed by a- gives 1 and then 0 again.
            for (const E* e : prefix.events)
                if (in[e->index] && e->transition->signal->index == s)
                    v = !v;
            return v;
        } else {
            return false;
        }
    }

    bool signal_enabled(const std::vector<uint8_t>& in, uint32_t s) const
    {
        if constexpr (std::is_same_v<Prefix, StgPrefix>) {
            // Cut-off events count here too: they are not fired by the search, but they can still
            // be enabled.
            for (const E* e : prefix.events)
                if (e->transition->signal->index == s && event_enabled(in, e))
                    return true;
        }
        return false;
    }
};
