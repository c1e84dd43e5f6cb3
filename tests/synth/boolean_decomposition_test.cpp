// The Boolean decomposition of -T: the solver's cost callbacks, the choice of
// the recorded candidates and the relation handed to the solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "logic/bdd_conversions.h"
#include "logic/gate_library.h"
#include "model/stg_check.h"
#include "synth/brel_cost_callbacks.h"
#include "synth/decomposition_helpers.h"
#include "synth/logic_decomposition_task.h"
#include "../logic/gate_names.h"
#include "decomposition_support.h"

using namespace kxbdd;

namespace {

// Tests the Boolean decomposition in steps on one small model with inputs a and b and output c.
// The fixture builds a task and sets the signal being decomposed, its literal count and the
// current gate, which the cost callbacks and decompose_with_gate then work from. An accepted exact
// cost leaves a record in the task, and collect_boolean_candidates turns the cheapest records into
// candidates. Records and candidates stay in the task between calls, so the loops over cases clear
// them before each case.
const char* const kAnd = "and2:combinational";
const char* const kOr = "or2:combinational";
const char* const kLatch = "c_element0:asynch";

// fx_c (inputs a, b; output c) with the built-in library.
struct BoolDeco : testing::Test {
    void SetUp() override
    {
        // The exit status is global and outlives a test, so it starts from zero and the check
        // after the construction sees only what this set-up raised.
        g_exit_status = 0;
        input = load_fixture("synth/fx_c.pnml");
        ASSERT_TRUE(input);
        task = std::make_unique<LogicDecompositionTask>(
            std::get<StgPrefix>(*input), decomposition_options(true), resolve_coefficients(), "");
        ASSERT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
        // A fatal failure in SetUp keeps the test body from running, so a library lacking one of
        // these gates is reported by name here.
        for (const char* g : {kAnd, kOr, kLatch})
            ASSERT_EQ(task->gate_pin_classes().count(gate_of(g)), 1u) << g;
        a_signal = find_signal(task->model(), "a");
        c_signal = find_signal(task->model(), "c");
        a = task->signal_variable(a_signal);
        b = task->signal_variable(find_signal(task->model(), "b"));
        c = task->signal_variable(c_signal);
        // The 6 is the literal count that candidates have to beat: one of 5 literals is accepted
        // below, one as large as the target is refused.
        task->set_decomposed_for_test(c_signal, LogicExpr::make_literal("a"), 6);
        task->set_gate_for_test(gate_of(kAnd));
    }
    void TearDown() override { g_exit_status = 0; }
    GateId gate_of(const char* name) const { return gate_id(task->gate_library(), name); }

    // The callback returns a pointer to a cost that has to be released, so the value is copied out
    // before the pointer goes to the release callback.
    double exact(const std::vector<BddHandle>& f)
    {
        double* cost = brel_exact_cost(global_bdd_manager(), f.data(),
                                       static_cast<unsigned>(f.size()), task.get());
        double value = *cost;
        brel_default_release_cost(cost, nullptr);
        return value;
    }
    double easy(const std::vector<BddHandle>& f)
    {
        double* cost = brel_easy_cost(global_bdd_manager(), f.data(),
                                      static_cast<unsigned>(f.size()), task.get());
        double value = *cost;
        brel_default_release_cost(cost, nullptr);
        return value;
    }

    // Members are destroyed in reverse order: the BDD handles first, then the task, then the input
    // it was built from. Keep this order when adding members.
    LoadedInputPtr input;
    std::unique_ptr<LogicDecompositionTask> task;
    Signal* a_signal = nullptr;
    const Signal* c_signal = nullptr;
    BddHandle a, b, c;
};

}  // namespace

TEST_F(BoolDeco, ExactCostCountsLiteralsAndCachesAcceptedCandidates)
{
    const BddHandle two = bdd_and(a, b);               // 2 literals
    const BddHandle three = bdd_and(bdd_or(a, b), c);  // 3 literals
    EXPECT_EQ(exact({two, three}), 5.0);
    ASSERT_EQ(task->boolean_costs_for_test().size(), 1u);
    // The second evaluation reads the record.
    task->set_boolean_costs_for_test({{task->boolean_costs_for_test().begin()->first, 42.0}});
    // Computing the cost again would give 5, so 42 shows that the stored value was used.
    EXPECT_EQ(exact({two, three}), 42.0);
    // Interchangeable pins: the swapped vector is the same candidate.
    EXPECT_EQ(exact({three, two}), 42.0);

    struct Case {
        const char* name;
        std::vector<BddHandle> functions;
        const char* gate;
        double expected;
    };
    // Single literals add nothing to the cost. In the last two rows c is the signal being
    // decomposed: beside a b it costs 0 + 2 on the AND gate, while the same pair is refused on the
    // latch.
    const Case cases[] = {
        {"constant", {BddHandle::constant(true), three}, kAnd, DBL_MAX},
        {"as large as the target", {a, bdd_xor(bdd_xor(a, b), c)}, kAnd, DBL_MAX},
        {"literals only", {a, bdd_not(b)}, kAnd, 0.0},
        {"own variable, combinational gate", {c, two}, kAnd, 2.0},
        {"own variable, latch", {c, two}, kLatch, DBL_MAX},
    };
    for (const Case& k : cases) {
        // Cleared so that the size check sees this case alone: a refused candidate leaves no
        // record, an accepted one leaves one even when its cost is 0.
        task->set_boolean_costs_for_test({});
        task->set_gate_for_test(gate_of(k.gate));
        EXPECT_EQ(exact(k.functions), k.expected) << k.name;
        EXPECT_EQ(task->boolean_costs_for_test().size(), k.expected == DBL_MAX ? 0u : 1u) << k.name;
    }

    // A candidate already proposed for the signal is not proposed again.
    task->set_boolean_costs_for_test({});
    task->set_gate_for_test(gate_of(kAnd));
    // The stored candidate has the pins as {two, three} and the query asks for {three, two}, so
    // the match must hold for swapped interchangeable pins too. Without the stored candidate the
    // answer would be 5.
    task->set_candidates_for_test({make_bool_decomposition(
        c_signal, 6, false, {two, three}, task->decomposed_expression(), gate_of(kAnd))});
    EXPECT_EQ(exact({three, two}), DBL_MAX);
    EXPECT_TRUE(task->boolean_costs_for_test().empty());
}

TEST_F(BoolDeco, EasyCostCountsNodesOfNonTrivialFunctions)
{
    const BddHandle two = bdd_and(a, b);
    EXPECT_EQ(easy({a, bdd_not(b), c}), 0.0);
    EXPECT_EQ(easy({BddHandle::constant(false), two}), 3.0);  // two nodes and the constant
}

TEST_F(BoolDeco, FiveCheapestRecordedCandidatesAreKept)
{
    // Seven costs compete for five places: 1, 3, 3, 5 and 7 stay, 8 and 9 are dropped. The
    // repeated 3 checks that candidates of equal cost are not merged.
    const double costs[] = {9, 3, 5, 3, 8, 1, 7};
    std::map<int, double> cost_of_node;
    std::vector<std::pair<Decomposition, double>> recorded;
    for (unsigned k = 0; k < 7; ++k) {
        // Distinct candidates tagged by their first function.
        BddHandle tag = BddHandle::variable(40 + k);
        // Each tag is a different variable and so a different node, which leads a kept candidate
        // back to its cost. The later at() throws if a first function is not one of the tags.
        cost_of_node[tag.node()] = costs[k];
        recorded.emplace_back(make_bool_decomposition(c_signal, 6, false, {tag, a},
                                                      task->decomposed_expression(), gate_of(kAnd)),
                              costs[k]);
    }
    task->set_boolean_costs_for_test(std::move(recorded));
    task->collect_boolean_candidates();
    std::vector<double> kept;
    for (const Decomposition& d : task->candidates().items())
        kept.push_back(cost_of_node.at(d.subfunctions[0].function.node()));
    // Sorted because the test fixes which candidates are kept, not the order in which the set
    // lists them.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<double>{1, 3, 3, 5, 7}));
    EXPECT_TRUE(task->boolean_costs_for_test().empty());
}

TEST_F(BoolDeco, CandidatesRealiseTheFunctionThroughTheGate)
{
    // Completely specified functions of a and b through AND and OR gates.
    struct Case {
        BddHandle on;
        const char* gate;
        uint32_t literals;
    };
    const Case cases[] = {
        {bdd_and(a, b), kAnd, 2}, {bdd_or(a, b), kOr, 2}, {bdd_and(a, bdd_not(b)), kAnd, 2}};
    for (const Case& k : cases) {
        task->set_candidates_for_test({});
        task->set_gate_for_test(gate_of(k.gate));
        // The signal and expression are handed back unchanged; only the literal count changes, to
        // that of the function under test.
        task->set_decomposed_for_test(task->decomposed_signal(), task->decomposed_expression(),
                                      k.literals);
        // The OFF-set is the complement of the ON-set, so there are no don't-care points and the
        // gate must agree with the function everywhere.
        const BDDCover f(k.on, bdd_not(k.on));
        task->decompose_with_gate(f, task->gate_covers().at(gate_of(k.gate)));
        ASSERT_FALSE(task->candidates().empty()) << k.gate;
        for (const Decomposition& d : task->candidates().items()) {
            ASSERT_EQ(d.subfunctions.size(), 2u);
            EXPECT_EQ(d.kind, BOOL);
            EXPECT_EQ(d.gate, gate_of(k.gate));
            // The gate over the pin functions equals c at every state.
            const BddHandle& g_on = task->gate_covers().at(gate_of(k.gate)).on();
            std::vector<int> point(64, 0);
            // Bit 0 of m is a and bit 1 is b. For a and not b, m = 1 gives ON = 1, so both AND
            // pins must be 1; at the other three points at least one pin must be 0.
            for (unsigned m = 0; m < 4; ++m) {
                point[a.top_index()] = m & 1;
                point[b.top_index()] = (m >> 1) & 1;
                // The gate's cover uses variables 0 and 1 for its pins, so the pin values need a
                // point of their own, apart from that of the signals.
                std::vector<int> pins(64, 0);
                pins[0] = bdd_eval(d.subfunctions[0].function, point);
                pins[1] = bdd_eval(d.subfunctions[1].function, point);
                EXPECT_EQ(bdd_eval(g_on, pins), bdd_eval(k.on, point)) << k.gate << " " << m;
            }
        }
    }
}

TEST_F(BoolDeco, PinVariablesAvoidSignalVariables)
{
    // Pretend the signals a and b own the variables 0 and 1 that the gate's
    // pins use: the relation must then take other variables for the pins.
    task->set_variable_signal_for_test(0, a_signal);
    task->set_variable_signal_for_test(1, find_signal(task->model(), "b"));
    const BddHandle x0 = BddHandle::variable(0), x1 = BddHandle::variable(1);
    // The function depends on the same variables as the gate's cover. If the relation kept them
    // for the pins, inputs and pins could not be told apart.
    const BddHandle on = bdd_and(x0, bdd_not(x1));
    task->set_gate_for_test(gate_of(kAnd));
    task->set_decomposed_for_test(task->decomposed_signal(), task->decomposed_expression(), 2);
    task->decompose_with_gate(BDDCover(on, bdd_not(on)), task->gate_covers().at(gate_of(kAnd)));
    ASSERT_FALSE(task->candidates().empty());
    for (const Decomposition& d : task->candidates().items()) {
        for (unsigned m = 0; m < 4; ++m) {
            std::vector<int> point{static_cast<int>(m & 1), static_cast<int>((m >> 1) & 1)};
            int p0 = bdd_eval(d.subfunctions[0].function, point);
            int p1 = bdd_eval(d.subfunctions[1].function, point);
            // The AND gate is written out directly. At m = 1, x0 = 1 and x1 = 0 make the function
            // 1, so both pins must be 1.
            EXPECT_EQ(p0 && p1, bdd_eval(on, point)) << m;
        }
    }
}
