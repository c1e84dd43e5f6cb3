/*
 * Exercises decomposition records as values and the helpers around them. The fixture rebuilds a
 * gate library, a signal and three BDD variables for each test, and its factory yields equal
 * records that the tests then alter one aspect at a time. Copying and moving must keep the chosen
 * pointer inside the record that owns it, while equality and hashing must look past evaluation
 * results. The last test needs no fixture and covers the permutation helpers alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/gate_library.h"
#include "runtime/exit_status.h"
#include "synth/decomposition.h"
#include "synth/decomposition_helpers.h"
#include "../logic/gate_names.h"

namespace {

struct Records : testing::Test {
    void SetUp() override
    {
        // The exit status is global, so a value left by an earlier test would otherwise carry over
        // into this one.
        g_exit_status = 0;
        library = load_gate_library(nullptr);
        signal.index = 4;
        signal.name = "z";
        a = BddHandle::variable(11);
        b = BddHandle::variable(12);
        c = BddHandle::variable(13);
    }
    Decomposition three()
    {
        // The order a, a b, b + c matters: tests refer to these sub-functions by index, and
        // equality depends on their order.
        return make_bool_decomposition(
            &signal, 5, false, {a, kxbdd::bdd_and(a, b), kxbdd::bdd_or(b, c)},
            LogicExpr::make_literal("a"), gate_id(library, "and3:combinational"));
    }
    Signal signal;
    BddHandle a, b, c;
    GateLibrary library;
};

}  // namespace

TEST_F(Records, CopyRepointsChosenAndMoveResets)
{
    Decomposition d = three();
    d.chosen = &d.subfunctions[2];
    d.subfunctions[2].insertion = std::make_unique<SubfunctionInsertion>();
    d.subfunctions[2].insertion->acknowledgements = 3;
    Decomposition copy(d);
    // A memberwise copy would leave chosen pointing into d's vector, so the copy has to find the
    // element at the same index, here 2, in its own vector.
    ASSERT_EQ(copy.chosen, &copy.subfunctions[2]);
    ASSERT_NE(copy.subfunctions[2].insertion, nullptr);
    // The insertion is held by a unique_ptr, so the copy needs an object of its own with the same
    // contents.
    EXPECT_NE(copy.subfunctions[2].insertion.get(), d.subfunctions[2].insertion.get());
    EXPECT_EQ(copy.subfunctions[2].insertion->acknowledgements, 3u);
    Decomposition unchosen = three();
    EXPECT_EQ(Decomposition(unchosen).chosen, nullptr);

    Decomposition moved(std::move(d));
    EXPECT_EQ(moved.chosen, &moved.subfunctions[2]);
    // Reading d after the move is deliberate: a moved-from record must return to the uninitialised
    // state, with cost -1 and no sub-functions.
    EXPECT_EQ(d.kind, UNINITIALISED);
    EXPECT_TRUE(d.subfunctions.empty());
    EXPECT_EQ(d.total_cost, -1.0);
    Decomposition assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.chosen, &assigned.subfunctions[2]);
    EXPECT_EQ(moved.kind, UNINITIALISED);
}

TEST_F(Records, EqualityAndHashIgnoreEvaluation)
{
    Decomposition d = three(), e = three();
    e.useful = true;
    e.directly_implementable = true;
    e.total_cost = 12.0;
    e.chosen = &e.subfunctions[1];
    EXPECT_TRUE(d == e);
    EXPECT_EQ(decomposition_hash(d, library), decomposition_hash(e, library));

    // The same three functions with the first two exchanged: sub-functions are compared by
    // position, not as a set.
    Decomposition swapped = make_bool_decomposition(
        &signal, 5, false, {kxbdd::bdd_and(a, b), a, kxbdd::bdd_or(b, c)},
        LogicExpr::make_literal("a"), gate_id(library, "and3:combinational"));
    EXPECT_FALSE(d == swapped);
    EXPECT_NE(decomposition_hash(d, library), decomposition_hash(swapped, library));
    Decomposition inverted = three();
    inverted.inverted = true;
    EXPECT_FALSE(d == inverted);
    EXPECT_FALSE(d == make_monot_decomposition(&signal, 5, false,
                                               {a, kxbdd::bdd_and(a, b), kxbdd::bdd_or(b, c)},
                                               LogicExpr::make_literal("a"), LogicExpr(ExprAnd{}),
                                               gate_id(library, "and3:combinational")));
}

TEST_F(Records, SubFunctionPredicates)
{
    EXPECT_FALSE(is_literal(BddHandle::constant(true)));
    EXPECT_FALSE(is_literal(BddHandle::constant(false)));
    EXPECT_TRUE(is_literal(kxbdd::bdd_not(a)));
    EXPECT_FALSE(is_literal(kxbdd::bdd_and(a, b)));

    SubFunction constant(BddHandle::constant(true), false);
    // The constant is given a gate on purpose: its area must stay 0 even with a match.
    constant.match = GateMatch(gate_id(library, "and2:combinational"));
    EXPECT_TRUE(constant.is_trivial());
    EXPECT_EQ(constant.area(library), 0.0);
    EXPECT_EQ(SubFunction(a, false).area(library), 0.0);
    SubFunction two(kxbdd::bdd_and(a, b), false);
    EXPECT_FALSE(two.is_implementable());
    // Without a match the area is the estimate 2 * 8 + 8 = 24; setting the match below replaces it
    // with the gate's 32.
    EXPECT_EQ(two.area(library), 2 * 8.0 + 8.0);
    two.match = GateMatch(gate_id(library, "and2:combinational"));
    EXPECT_EQ(two.area(library), 32.0);
    // A match alone is not enough: the sub-function must also be marked monotonic.
    EXPECT_FALSE(two.is_implementable());
    two.monotonic = true;
    EXPECT_TRUE(two.is_implementable());

    Decomposition collapsed =
        make_collapsed_decomposition(&signal, 3, a, {a, b}, LogicExpr::make_literal("a"));
    EXPECT_FALSE(collapsed.gate);
    EXPECT_EQ(decomposition_gate_text(collapsed, library), "COLLAPSED");
    EXPECT_FALSE(collapsed.subfunctions[0].monotonic);
    EXPECT_TRUE(collapsed.is_nice() == false);  // no sub-function has a gate
}

TEST(Permutations, SortAndApply)
{
    std::vector<std::string> items = {"A", "B", "C"};
    // Entry i names the old position of the new item i, so {1, 2, 0} takes B, C, A; the opposite
    // reading would give C, A, B.
    apply_permutation(items, {1, 2, 0});
    EXPECT_EQ(items, (std::vector<std::string>{"B", "C", "A"}));
    apply_permutation(items, {0, 1, 2});
    EXPECT_EQ(items, (std::vector<std::string>{"B", "C", "A"}));

    std::vector<uint64_t> costs = {5, 1, 5, 0};
    std::vector<uint32_t> order =
        sorted_index_permutation(costs, [](uint64_t x, uint64_t y) { return x < y; });
    // Ties keep their original order: the two costs of 5 sit at indices 0 and 2, and 0 comes
    // first.
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 1, 0, 2}));
    apply_permutation(costs, order);
    EXPECT_EQ(costs, (std::vector<uint64_t>{0, 1, 5, 5}));
}
