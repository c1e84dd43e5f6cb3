#pragma once
// Small hand-built STGs and STG prefixes for the model tests.
#include <string>
#include <vector>

#include "model/prefix.h"
#include "model/prefix_records.h"

namespace fixture {

// name followed by the number (built by appending, which keeps GCC's
// -Wrestrict false positive on "literal" + std::string away).
inline std::string numbered(const char* name, int i)
{
    std::string out = name;
    out += std::to_string(i);
    return out;
}

inline StgPlace* add_stg_place(StgNet& net, const std::string& name, uint32_t tokens = 0)
{
    StgPlace* p = new StgPlace;
    p->name = name;
    p->tokens = tokens;
    add_place(net, p);
    return p;
}

inline StgTransition* add_stg_transition(StgNet& net, const std::string& name, Signal* signal,
                                         TransitionSign sign)
{
    StgTransition* t = new StgTransition;
    t->name = name;
    t->signal = signal;
    t->sign = sign;
    add_transition(net, t);
    return t;
}

inline StgCondition* add_stg_condition(StgPrefix& prefix, StgPlace* place)
{
    StgCondition* c = new StgCondition;
    c->place = place;
    add_condition(prefix, c);
    return c;
}

// An event of transition t consuming `pre` and producing one new condition
// per entry of `post_places`.
inline StgEvent* add_stg_event(StgPrefix& prefix, StgTransition* t,
                               const std::vector<StgCondition*>& pre,
                               const std::vector<StgPlace*>& post_places)
{
    StgEvent* e = new StgEvent;
    e->transition = t;
    e->sign = t->sign;
    add_event(prefix, e);
    for (StgCondition* c : pre)
        connect_condition_to_event(c, e);
    for (StgPlace* p : post_places)
        connect_event_to_condition(e, add_stg_condition(prefix, p));
    return e;
}

}  // namespace fixture

#include <random>

namespace fixture {

// A random prefix over signals a (output), b (input), c (internal) and the
// dummy d: three initial conditions, then `events` events, each consuming
// one or two existing conditions (conflicts allowed) and producing one or
// two new ones. Event order respects causality by construction.
struct RandomPrefix {
    StgPrefix prefix;
    RandomPrefix(unsigned seed, int events, bool with_dummies)
    {
        std::mt19937 rng(seed);
        Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
        Signal* b = add_signal(prefix, "b", SIGNAL_INPUT);
        Signal* c = add_signal(prefix, "c", SIGNAL_INTERNAL);
        Signal* d = add_signal(prefix, "d", SIGNAL_DUMMY);
        prefix.sort_signals();
        for (int i = 0; i < 4; ++i)
            add_stg_place(prefix, numbered("p", i));
        std::vector<StgTransition*> ts = {add_stg_transition(prefix, "a+", a, SIGN_PLUS),
                                          add_stg_transition(prefix, "b-", b, SIGN_MINUS),
                                          add_stg_transition(prefix, "c+", c, SIGN_PLUS)};
        if (with_dummies) {
            ts.push_back(add_stg_transition(prefix, "d", d, SIGN_TOGGLE));
            ts.push_back(add_stg_transition(prefix, "d/1", d, SIGN_TOGGLE));
        }
        auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
        for (int i = 0; i < 3; ++i)
            add_stg_condition(prefix, prefix.places[i]);
        for (int i = 0; i < events; ++i) {
            std::vector<StgCondition*> pre = {prefix.conditions[pick(prefix.conditions.size())]};
            StgCondition* second = prefix.conditions[pick(prefix.conditions.size())];
            if (rng() % 2 && second != pre[0])
                pre.push_back(second);
            if (pre.size() == 2 && pre[1]->index < pre[0]->index)
                std::swap(pre[0], pre[1]);
            std::vector<StgPlace*> post = {prefix.places[pick(4)]};
            if (rng() % 2)
                post.push_back(prefix.places[pick(4)]);
            add_stg_event(prefix, ts[pick(ts.size())], pre, post);
        }
    }
};

}  // namespace fixture
