#pragma once
// A small STG for the record tests: t consumes p1, p2, p3 and produces
// p4, p5, p6; a produces p1, b produces p2; c consumes p4 and p5, u
// consumes p6. Transition indices: a 0, b 1, c 2, t 3, u 4, t5 5.
#include <string>
#include <vector>

#include "model/bit_vector.h"
#include "model/stg_fixture.h"

struct RecordNet {
    StgNet net;
    StgTransition *a, *b, *c, *t, *u, *t5;
    std::vector<StgPlace*> p;  // p[1] .. p[6]; p[0] unused, free

    RecordNet()
    {
        Signal* s = add_signal(net, "s", SIGNAL_OUTPUT);
        net.sort_signals();
        for (int i = 0; i <= 6; ++i)
            p.push_back(fixture::add_stg_place(net, fixture::numbered("p", i)));
        a = fixture::add_stg_transition(net, "a", s, SIGN_PLUS);
        b = fixture::add_stg_transition(net, "b", s, SIGN_MINUS);
        c = fixture::add_stg_transition(net, "c", s, SIGN_PLUS);
        t = fixture::add_stg_transition(net, "t", s, SIGN_MINUS);
        u = fixture::add_stg_transition(net, "u", s, SIGN_PLUS);
        t5 = fixture::add_stg_transition(net, "t5", s, SIGN_MINUS);
        connect_stg_transition_to_place(a, p[1]);
        connect_stg_transition_to_place(b, p[2]);
        for (int i = 1; i <= 3; ++i)
            connect_place_to_transition(p[i], t);
        for (int i = 4; i <= 6; ++i)
            connect_stg_transition_to_place(t, p[i]);
        connect_place_to_transition(p[4], c);
        connect_place_to_transition(p[5], c);
        connect_place_to_transition(p[6], u);
    }

    std::vector<StgPlace*> places(std::initializer_list<int> ids) const
    {
        std::vector<StgPlace*> out;
        for (int i : ids)
            out.push_back(p[i]);
        return out;
    }
};

inline BitVector bits(std::initializer_list<int> values)
{
    BitVector v(static_cast<uint32_t>(values.size()));
    uint32_t i = 0;
    for (int x : values) {
        if (x)
            v.set(i);
        ++i;
    }
    return v;
}
