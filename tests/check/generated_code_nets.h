#pragma once
// Small generated STG occurrence nets for the code-conflict tests.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../model/stg_fixture.h"
#include "stg_event_sets.h"

// An occurrence net as its own prefix (one transition per event; a
// condition has a place of its own or that of a condition its producer
// consumes) over the input a, the output b, the internal c and
// the dummy d. Each event's preset is a co-set; its signal is one whose
// other events are all in its past or in conflict with it, so the labelling
// is consistent; the edge follows the last same-signal event in its past.
// Some events without followers become cut-offs.
struct GeneratedNet {
    StgPrefix prefix;

    // min_events + pick(spread) events are tried; without share_places every
    // condition has a place of its own.
    GeneratedNet(unsigned seed, size_t min_events, size_t spread, bool share_places)
    {
        std::mt19937 rng(seed);
        auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
        add_signal(prefix, "a", SIGNAL_INPUT);
        add_signal(prefix, "b", SIGNAL_OUTPUT);
        add_signal(prefix, "c", SIGNAL_INTERNAL);
        add_signal(prefix, "e", SIGNAL_OUTPUT);
        add_signal(prefix, "d", SIGNAL_DUMMY);
        prefix.sort_signals();
        for (uint32_t s = 0; s < prefix.dummies_begin; ++s)
            prefix.signals[s]->initial_value = rng() % 2 ? VALUE_1 : VALUE_0;
        const size_t initial = 1 + pick(3);
        for (size_t i = 0; i < initial; ++i)
            fixture::add_stg_condition(
                prefix,
                fixture::add_stg_place(prefix, fixture::numbered("p", static_cast<int>(i)), 1));
        const size_t events = min_events + pick(spread);
        for (size_t tries = 0; prefix.events.size() < events && tries < 50; ++tries) {
            // Half of the time a condition that has a consumer already, so
            // that choices are frequent.
            std::vector<StgCondition*> taken;
            for (StgCondition* c : prefix.conditions)
                if (c->consumers.size > 0)
                    taken.push_back(c);
            std::vector<StgCondition*> pre = {
                !taken.empty() && rng() % 2 ? taken[pick(taken.size())]
                                            : prefix.conditions[pick(prefix.conditions.size())]};
            StgCondition* second = prefix.conditions[pick(prefix.conditions.size())];
            if (rng() % 2 && second != pre[0])
                pre.push_back(second);
            std::sort(pre.begin(), pre.end(), [](auto* x, auto* y) { return x->index < y->index; });
            std::vector<StgEvent*> past;
            for (StgCondition* c : pre)
                if (c->producer != nullptr)
                    past = union_of(past, local_events(c->producer));
            bool co = conflict_free(past);
            for (StgCondition* c : pre)
                for (StgEvent* y : c->consumers)
                    co = co && !contains(past, y);
            if (!co)
                continue;
            std::vector<Signal*> eligible;
            for (uint32_t s = 0; s < prefix.dummies_begin; ++s) {
                bool ok = true;
                for (StgEvent* f : prefix.events) {
                    if (f->transition->signal != prefix.signals[s] || contains(past, f))
                        continue;
                    std::vector<StgEvent*> both = union_of(local_events(f), past);
                    // f is concurrent unless it competes for a condition.
                    bool clash = !conflict_free(both);
                    for (StgCondition* c : pre)
                        for (StgEvent* y : c->consumers)
                            clash = clash || contains(both, y);
                    ok = ok && clash;
                }
                if (ok)
                    eligible.push_back(prefix.signals[s]);
            }
            Signal* signal = eligible.empty() || rng() % 5 == 0
                                 ? prefix.signals[prefix.dummies_begin]
                                 : eligible[pick(eligible.size())];
            TransitionSign sign = SIGN_TOGGLE;
            if (signal->kind != SIGNAL_DUMMY) {
                const StgEvent* last = nullptr;
                for (StgEvent* e : past)
                    if (e->transition->signal == signal &&
                        (last == nullptr ||
                         local_events(e).size() > local_events(const_cast<StgEvent*>(last)).size()))
                        last = e;
                bool high = last ? last->sign == SIGN_PLUS : signal->initial_value == VALUE_1;
                sign = high ? SIGN_MINUS : SIGN_PLUS;
            }
            std::string name = signal->name;
            if (sign != SIGN_TOGGLE)
                name += sign == SIGN_PLUS ? "+" : "-";
            name += "/" + std::to_string(prefix.events.size());
            StgTransition* t = fixture::add_stg_transition(prefix, name, signal, sign);
            // A postset condition may take the place of the preset condition
            // in its position: a place then holds one token at a time.
            std::vector<StgPlace*> post;
            for (size_t k = 0, n = 1 + pick(2); k < n; ++k)
                post.push_back(k < pre.size() && share_places && rng() % 2
                                   ? pre[k]->place
                                   : fixture::add_stg_place(
                                         prefix, fixture::numbered(
                                                     "q", static_cast<int>(prefix.places.size()))));
            fixture::add_stg_event(prefix, t, pre, post);
        }
        for (StgEvent* e : prefix.events) {
            bool followed = false;
            for (const StgCondition* c : e->postset)
                followed = followed || c->consumers.size > 0;
            if (!followed && !event_is_dummy(e) && rng() % 3 == 0)
                set_cutoff_initial(e->cutoff);
        }
    }
};
