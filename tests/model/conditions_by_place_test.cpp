/*
 * Checks how conditions are grouped into one list per place, for an STG prefix and for a merged
 * process, with and without the conditions that come from cut-offs. Each test builds a small net
 * by hand, calls the grouping function and compares the condition indices that indices() extracts.
 * Indices follow the order in which conditions are added, so reordering the setup changes the
 * expected lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/conditions_by_place.h"
#include "stg_fixture.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;

// Takes lists of either condition type, as both have an index. A place without conditions keeps
// its empty inner list, so the outer position still identifies the place.
std::vector<std::vector<uint32_t>> indices(const auto& lists)
{
    std::vector<std::vector<uint32_t>> out;
    for (const auto& list : lists) {
        out.emplace_back();
        for (const auto* c : list)
            out.back().push_back(c->index);
    }
    return out;
}

// c0(p0) -e0-> c2(p1), c1(p1) initial, e0 a cut-off; p2 has no condition.
TEST(ConditionsByPlace, StgPrefixLeavesOutCutoffProductsUnlessAsked)
{
    StgPrefix prefix;
    Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
    prefix.sort_signals();
    StgPlace* p0 = add_stg_place(prefix, "p0", 1);
    StgPlace* p1 = add_stg_place(prefix, "p1", 1);
    add_stg_place(prefix, "p2");
    StgTransition* t = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
    StgCondition* c0 = add_stg_condition(prefix, p0);
    add_stg_condition(prefix, p1);
    StgEvent* e0 = add_stg_event(prefix, t, {c0}, {p1});
    using L = std::vector<std::vector<uint32_t>>;
    // e0 is not yet a cut-off here, so its product c2 is listed even though cut-off products were
    // not asked for.
    EXPECT_EQ(indices(stg_conditions_by_place(prefix, false)), (L{{0}, {1, 2}, {}}));
    set_cutoff_initial(e0->cutoff);
    EXPECT_EQ(indices(stg_conditions_by_place(prefix, false)), (L{{0}, {1}, {}}));
    EXPECT_EQ(indices(stg_conditions_by_place(prefix, true)), (L{{0}, {1, 2}, {}}));
}

// m0 initial on p; m1 on p produced by a cut-off and a plain event; m2 on q
// produced by the cut-off only.
TEST(ConditionsByPlace, MergedProcessDropsOnlyConditionsWhollyFromCutoffs)
{
    PnMergedProcess mp;
    Place* p = new Place;
    p->name = "p";
    add_place(mp, p);
    Place* q = new Place;
    q->name = "q";
    add_place(mp, q);
    Transition* t = new Transition;
    t->name = "t";
    add_transition(mp, t);
    MpCondition* m[3];
    for (int i = 0; i < 3; ++i) {
        m[i] = new MpCondition;
        m[i]->place = i < 2 ? p : q;
        add_condition(mp, m[i]);
    }
    m[0]->tokens = 1;
    MpEvent* cut = new MpEvent;
    cut->transition = t;
    cut->cutoff = true;
    add_event(mp, cut);
    MpEvent* plain = new MpEvent;
    plain->transition = t;
    add_event(mp, plain);
    connect_mp_condition_to_event(m[0], cut);
    connect_mp_condition_to_event(m[0], plain);
    connect_mp_event_to_condition(cut, m[1]);
    connect_mp_event_to_condition(plain, m[1]);
    connect_mp_event_to_condition(cut, m[2]);
    using L = std::vector<std::vector<uint32_t>>;
    // m1 stays because the plain event produces it too, and m0 stays although it has no producer.
    // m2 has the cut-off as its sole producer, which leaves the list of q empty.
    EXPECT_EQ(indices(pn_merged_conditions_by_place(mp)), (L{{0, 1}, {}}));
    EXPECT_EQ(indices(pn_merged_conditions_by_place(mp, true)), (L{{0, 1}, {2}}));
}

}  // namespace
