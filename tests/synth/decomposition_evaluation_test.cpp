// Candidate evaluation, the packed cost, the report text, pin order of
// candidates and the monotonic candidates, on the task of fx_c (output c
// of inputs a and b) over the built-in library.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "logic/bdd_conversions.h"
#include "logic/gate_library.h"
#include "model/stg_check.h"
#include "synth/gate_setup.h"
#include "synth/logic_decomposition_task.h"
#include "synth/synthesis_solution.h"
#include "../logic/gate_names.h"
#include "decomposition_support.h"

namespace {

// Builds candidates by hand for output c and checks what the task makes of them: whether they are
// useful or directly implementable, their cost, their report text and their pin order. Evaluation
// fills in the characteristics and the cost, which the report then prints; a candidate that was
// not evaluated is reported without them. The cost test sets those results itself and calls only
// the cost computation, and the last test lets the task make monotonic candidates from SET and
// RESET solutions. Each test creates its own instance of this struct, so no candidates carry over
// between tests.
struct FxC {
    LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
    // Refers into the input, so input must be declared first: members are initialised in
    // declaration order, and the signal lookups below need the prefix in turn.
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    std::unique_ptr<LogicDecompositionTask> task;
    const Signal* a = find_signal(prefix, "a");
    const Signal* b = find_signal(prefix, "b");
    const Signal* c = find_signal(prefix, "c");

    FxC()
    {
        // The status is global and may hold a value from an earlier test, so it is reset before
        // the task is built.
        g_exit_status = 0;
        task = std::make_unique<LogicDecompositionTask>(prefix, decomposition_options(true),
                                                        resolve_coefficients(), "");
    }
    BddHandle var(const Signal* s) const { return task->signal_variable(s); }
    GateId gate(const char* name) const { return gate_id(task->gate_library(), name); }
};

const char* const kC = "c_element0:asynch";
const char* const kAnd = "and2:combinational";

LogicExpr literal(const char* name)
{
    return LogicExpr::make_literal(name);
}

}  // namespace

// Both pins are plain literals and cost 0.00, which leaves the gate's area of 40. The printed
// overall cost 5.00 is 2 * 40 / 16, so the inverter area is 16. No pin is chosen, since nothing
// has to be inserted.
TEST(DecompositionEvaluation, DirectlyImplementableCostsItsArea)
{
    FxC fx;
    Decomposition d = make_bool_decomposition(fx.c, 5, false, {fx.var(fx.a), fx.var(fx.b)},
                                              literal("e"), fx.gate(kC));
    fx.task->evaluate_decomposition(d);
    EXPECT_TRUE(d.directly_implementable);
    EXPECT_TRUE(d.useful);
    EXPECT_EQ(d.chosen, nullptr);
    // P = 0; total area 40 (literals through the free buffer).
    EXPECT_DOUBLE_EQ(d.total_cost, 2.0 * 40.0 / fx.task->gate_library_costs().inverter_area);
    EXPECT_EQ(
        fx.task->decomposition_to_string(d),
        "BOOL Deco (5 lits) for [c]=e\nCharacteristics: TRIVIAL DIRECTLY-IMPLEMENTABLE USEFUL LOCAL NICE\n"
        "gate=c_element0:asynch (cost=40.00)\nA=a delay:asynch (cost=0.00)\nB=b delay:asynch (cost=0.00)\n"
        "overall cost=5.00");
}

TEST(DecompositionEvaluation, OwnLiteralOnALatchIsUseless)
{
    FxC fx;
    struct Case {
        const char* gate;
        bool useful;
    } cases[] = {{kC, false}, {kAnd, true}};
    // The pins a and c are the same in both rows; only the gate decides. With c on its own latch
    // the candidate is useless, gets the largest double as its cost and is reported as DEGRADED.
    for (const Case& c : cases) {
        Decomposition d = make_bool_decomposition(fx.c, 5, false, {fx.var(fx.a), fx.var(fx.c)},
                                                  literal("e"), fx.gate(c.gate));
        fx.task->evaluate_decomposition(d);
        EXPECT_EQ(d.useful, c.useful) << c.gate;
        if (!c.useful) {
            EXPECT_EQ(d.total_cost, DBL_MAX);
            const std::string text = fx.task->decomposition_to_string(d);
            // The text from the last newline on is the final line, so the check does not depend on
            // the gate and pin lines before it.
            EXPECT_EQ(text.substr(text.rfind('\n')), "\noverall cost=DEGRADED");
        }
    }
    // A constant pin is useless; a single pin is always useful.
    Decomposition constant = make_bool_decomposition(
        fx.c, 5, false, {fx.var(fx.a), BddHandle::constant(true)}, literal("e"), fx.gate(kAnd));
    fx.task->evaluate_decomposition(constant);
    EXPECT_FALSE(constant.useful);
    // The only pin is the signal's own literal, and the candidate still counts as useful.
    Decomposition one = make_bool_decomposition(fx.c, 5, false, {fx.var(fx.c)}, literal("e"),
                                                fx.gate("inv:combinational"));
    fx.task->evaluate_decomposition(one);
    EXPECT_TRUE(one.useful);
}

TEST(DecompositionEvaluation, CostWordFields)
{
    FxC fx;
    const BddHandle ab = bdd_and(fx.var(fx.a), fx.var(fx.b));
    // Not directly implementable, the chosen pin implementable through a
    // local insertion with extra acknowledgements.
    auto cost_with = [&](uint32_t extra, bool expected) {
        Decomposition d =
            make_bool_decomposition(fx.c, 9, false, {ab, fx.var(fx.b)}, literal("e"), fx.gate(kC));
        d.subfunctions[0].match = fx.task->library_match(BDDCover(ab, bdd_not(ab)));
        d.subfunctions[1].match =
            fx.task->library_match(BDDCover(fx.var(fx.b), bdd_not(fx.var(fx.b))));
        d.subfunctions[0].insertion = std::make_unique<SubfunctionInsertion>();
        d.subfunctions[0].insertion->expected_implementation = expected;
        d.subfunctions[0].extra_acknowledgements = extra;
        d.useful = true;
        // Points into the candidate's own list of subfunctions, so that list must not grow or be
        // replaced before the cost is computed.
        d.chosen = &d.subfunctions[0];
        fx.task->compute_decomposition_cost(d);
        return d.total_cost;
    };
    const double base = cost_with(0, true);
    const double field = static_cast<double>(uint64_t{1} << 20);
    // The base case is not directly implementable, which alone puts the cost at 2^31 or more. The
    // cost is a double, and doubles hold integers of this size exactly, so single bits can be
    // compared.
    EXPECT_GE(base, static_cast<double>(uint64_t{1} << 31));
    // Extra acknowledgements make the choice not local (bit 28) and count
    // from bit 20 up to 7.
    EXPECT_DOUBLE_EQ(cost_with(1, true) - base, static_cast<double>(uint64_t{1} << 28) + field);
    EXPECT_DOUBLE_EQ(cost_with(2, true) - cost_with(1, true), field);
    EXPECT_DOUBLE_EQ(cost_with(7, true) - cost_with(1, true), 6.0 * field);
    // The field stops at 7, so 9 acknowledgements cost the same as 7 and do not spill into the
    // bits above.
    EXPECT_DOUBLE_EQ(cost_with(9, true), cost_with(7, true));
    // An unexpected implementation sets bit 30.
    EXPECT_GE(cost_with(0, false) - base, static_cast<double>(uint64_t{1} << 30));
}

TEST(DecompositionEvaluation, ReportTexts)
{
    FxC fx;
    EXPECT_EQ(fx.task->decomposition_to_string(Decomposition()), "UNINITIALISED");
    // Never evaluated, so the report has neither pin costs nor an overall line. The gate is
    // inverted, and its 56 is the 40 of the plain gate plus 16 for an inverter.
    Decomposition fresh = make_bool_decomposition(fx.c, 5, true, {fx.var(fx.a), fx.var(fx.b)},
                                                  literal("e"), fx.gate(kC));
    EXPECT_EQ(fx.task->decomposition_to_string(fresh),
              "BOOL Deco (5 lits) for [c]=e\nCharacteristics: ### NOT CALCULATED ### TRIVIAL\n"
              "gate=c_element0:asynch (inverted) (cost=56.00)\nA=a\nB=b");
    Decomposition monot =
        make_monot_decomposition(fx.c, 5, false, {fx.var(fx.a), bdd_not(fx.var(fx.b))},
                                 literal("a"), LogicExpr::make_literal("b", true), fx.gate(kC));
    const std::string m = fx.task->decomposition_to_string(monot);
    EXPECT_EQ(m.substr(0, m.find('\n')), "MONOT Deco (5 lits) for [c]=(SET: a, RESET: b')");
    // The gate of a collapsed candidate is a function of its own: auxiliary variable 0 stands for
    // the pin I0, which carries a b, while c appears directly.
    const BddHandle h = bdd_or(fx.task->aux_variable(0), fx.var(fx.c));
    Decomposition collapsed = make_collapsed_decomposition(
        fx.c, 5, h, {bdd_and(fx.var(fx.a), fx.var(fx.b)), fx.var(fx.c)}, literal("e"));
    const std::string t = fx.task->decomposition_to_string(collapsed);
    EXPECT_NE(t.find("\ngate=COLLAPSED: "), std::string::npos) << t;
    EXPECT_NE(t.find("\nI0=a b\nI1=c"), std::string::npos) << t;
    EXPECT_EQ(t.find(" TRIVIAL"), std::string::npos) << t;
}

TEST(DecompositionEvaluation, InterchangeablePinsGiveOneCandidate)
{
    FxC fx;
    struct Case {
        const char* gate;
        size_t kept;
    } cases[] = {{kAnd, 1}, {"and2_1:combinational", 2}};
    for (const Case& c : cases) {
        DecompositionSet set(fx.task->gate_library());
        // Taken by value because canonical_pin_order rearranges the vector in place and the
        // elements of a braced list are const.
        for (auto pins : {std::vector<BddHandle>{fx.var(fx.a), fx.var(fx.b)},
                          std::vector<BddHandle>{fx.var(fx.b), fx.var(fx.a)}}) {
            fx.task->canonical_pin_order(fx.gate(c.gate), pins);
            set.insert(
                make_bool_decomposition(fx.c, 5, false, pins, literal("e"), fx.gate(c.gate)));
        }
        // Both orders of a and b are inserted. The pins of and2 are interchangeable, so both
        // become the same candidate and one is kept; those of and2_1 are not, so two remain.
        EXPECT_EQ(set.size(), c.kept) << c.gate;
    }
}

TEST(DecompositionEvaluation, MonotonicCandidatesBelowTheComplexGateCost)
{
    FxC fx;
    ASSERT_TRUE(fx.task->c_element_gate_match().gate);
    auto alternatives = [](std::vector<uint32_t> costs, const char* name) {
        std::vector<SynthesisAlternative> list;
        for (uint32_t cost : costs) {
            SynthesisAlternative a;
            a.equation = LogicExpr::make_literal(name);
            a.cost = cost;
            list.push_back(a);
        }
        return list;
    };
    // The complex gate costs 4. Below that lie 2 for SET and 1 and 3 for RESET, which makes two
    // pairs; the alternatives costing 4 and 5 drop out.
    SynthesisSolution set(*fx.c, {}, alternatives({2, 4}, "a"), false);
    set.name = "c SET";
    SynthesisSolution reset(*fx.c, {}, alternatives({1, 3, 5}, "b"), false);
    reset.name = "c RESET";
    SynthesisSolution cg(*fx.c, {}, alternatives({4}, "a"), false);
    fx.task->monotonic_decomposition(set, reset, cg);
    std::vector<uint32_t> literals;
    for (const Decomposition& d : fx.task->candidates().items()) {
        EXPECT_EQ(d.kind, MONOT);
        EXPECT_EQ(d.signal, fx.c);
        literals.push_back(d.literal_count);
        for (const SubFunction& s : d.subfunctions)
            EXPECT_TRUE(s.monotonic);
        // The element over its pins is the C-element of SET a and RESET b.
        std::vector<BddHandle> pins;
        for (const SubFunction& s : d.subfunctions)
            pins.push_back(s.function);
        BDDCover got = bdd_cover_compose(fx.task->gate_covers().at(d.gate.value()), pins);
        // An inverted gate drives the complement of the signal, so its rising and falling covers
        // change places before the comparison.
        if (d.inverted)
            got = BDDCover(got.er_minus, got.qr_minus, got.er_plus, got.qr_plus);
        const CoverQuad q = c_element_covers();
        // The order matters: the first pin of the C-element covers is SET and the second is RESET.
        const std::vector<BddHandle> sr{fx.var(fx.a), fx.var(fx.b)};
        EXPECT_EQ(got.er_plus, cover_to_bdd(q.er_plus, sr));
        EXPECT_EQ(got.qr_plus, cover_to_bdd(q.qr_plus, sr));
        EXPECT_EQ(got.er_minus, cover_to_bdd(q.er_minus, sr));
        EXPECT_EQ(got.qr_minus, cover_to_bdd(q.qr_minus, sr));
    }
    // The counts are one more than the sums of the pairs: 2 + 1 + 1 = 4 and 2 + 3 + 1 = 6. Vector
    // equality also fixes their order.
    EXPECT_EQ(literals, (std::vector<uint32_t>{4, 6}));

    // Removes the two candidates made above, so that the last check sees only the second call.
    fx.task->set_candidates_for_test({});
    SynthesisSolution expensive(*fx.c, {}, alternatives({4}, "a"), false);
    expensive.name = "c SET";
    fx.task->monotonic_decomposition(expensive, reset, cg);
    // A SET cost equal to that of the complex gate is already too much. The limit applies to each
    // alternative, not to the sum: 2 + 3 was accepted above, while 4 + 1 is refused here.
    EXPECT_TRUE(fx.task->candidates().empty());
}
