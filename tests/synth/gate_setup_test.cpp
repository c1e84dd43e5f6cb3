// The gate set-up of -T: cover texts, the order of matches, pin symmetry
// classes, pruning of dominated gates, base gates and the fixed matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "logic/bdd_conversions.h"
#include "logic/cube_text.h"
#include "logic/gate_library.h"
#include "synth/gate_setup.h"
#include "synth/logic_decomposition_task.h"
#include "../logic/gate_names.h"
#include "decomposition_support.h"

namespace {

// Builds a gate's covers straight from the library, independently of any task, with pin k as
// variable k. At least one variable is requested even for a gate without inputs.
BDDCover gate_bdds(const GateLibrary& library, GateId gate)
{
    const CoverQuad& q = library.covers(gate);
    std::vector<BddHandle> vars = bdd_variables(0, std::max(1u, library.input_count(gate)));
    return BDDCover(cover_to_bdd(q.er_plus, vars), cover_to_bdd(q.qr_plus, vars),
                    cover_to_bdd(q.er_minus, vars), cover_to_bdd(q.qr_minus, vars));
}

// The function the match builds: the gate's covers over its pin functions,
// the rising and falling parts exchanged by an inverted output.
BDDCover realised(const LogicDecompositionTask& task, const GateMatch& m)
{
    // Input function k takes the place of variable k in the gate's covers. The match must hold a
    // gate, and that gate must have an entry in gate_covers().
    std::vector<BddHandle> substitution(m.input_functions.begin(), m.input_functions.end());
    BDDCover c = bdd_cover_compose(task.gate_covers().at(m.gate.value()), substitution);
    if (m.output_inverted)
        return BDDCover(c.er_minus, c.qr_minus, c.er_plus, c.qr_plus);
    return c;
}

// Comparing handles is enough to compare functions, because a BDD is canonical for a fixed
// variable order.
bool same(const BDDCover& a, const BDDCover& b)
{
    return a.er_plus == b.er_plus && a.qr_plus == b.qr_plus && a.er_minus == b.er_minus &&
           a.qr_minus == b.qr_minus;
}

// Exchanging pins u and v leaves every part's truth table unchanged.
bool swap_invariant(const BDDCover& c, unsigned n, unsigned u, unsigned v)
{
    for (const BddHandle* part : {&c.er_plus, &c.qr_plus, &c.er_minus, &c.qr_minus})
        for (unsigned bits = 0; bits < (1u << n); ++bits) {
            // Both assignments start from the same bits, then b has the two pins exchanged. With n
            // = 2 and bits = 1, a is {1, 0} and b is {0, 1}, so a part such as x0 and not x1 gives
            // 1 against 0 and the swap is rejected. With u equal to v the swap changes nothing and
            // the answer is true.
            std::vector<int> a(n), b(n);
            for (unsigned k = 0; k < n; ++k)
                a[k] = b[k] = (bits >> k) & 1;
            std::swap(b[u], b[v]);
            if (bdd_eval(*part, a) != bdd_eval(*part, b))
                return false;
        }
    return true;
}

}  // namespace

TEST(GateSetup, ParseCoverText)
{
    // The variable count is passed in with the text because an empty text has no cube to take a
    // width from: it must give zero cubes over 2 variables. The last case mixes a leading space, a
    // tab and a trailing space as separators.
    struct Case {
        const char* text;
        uint32_t n;
        std::vector<std::string> cubes;
    } cases[] = {
        {"1- -0", 2, {"1-", "-0"}}, {"11", 2, {"11"}}, {"", 2, {}}, {" 10\t01 ", 2, {"10", "01"}}};
    for (const Case& c : cases) {
        CubeList cover = parse_cover_text(c.text, c.n);
        EXPECT_EQ(cover.variable_count, c.n) << c.text;
        // Stops the test on a wrong cube count, since the loop below indexes the parsed cubes by
        // the expected count.
        ASSERT_EQ(cover.size(), c.cubes.size()) << c.text;
        for (size_t k = 0; k < c.cubes.size(); ++k)
            EXPECT_EQ(cube_to_string(cover.cubes[k]), c.cubes[k]) << c.text;
    }
}

TEST(GateSetup, MatchBetter)
{
    const GateLibrary library = load_gate_library(nullptr);
    const GateLibraryCosts& costs = library.costs();
    // The areas noted beside the matches below include 16 for each inverted pin, so the expected
    // order only makes sense with this value.
    ASSERT_EQ(costs.inverter_area, 16.0);
    const BddHandle a = BddHandle::variable(0), b = BddHandle::variable(1);
    auto match = [&](const char* gate, std::vector<BddHandle> inputs, bool inverted) {
        GateMatch m(gate_id(library, gate));
        m.input_functions = std::move(inputs);
        m.output_inverted = inverted;
        return m;
    };
    const GateMatch none;
    const GateMatch c40 = match("c_element0:asynch", {a, b}, false);  // 40, no bubble
    const GateMatch nand40 =
        match("nand2:combinational", {bdd_not(a), b}, false);  // 24 + 16, one bubble
    const GateMatch nor56 =
        match("nor2:combinational", {bdd_not(a), bdd_not(b)}, false);  // 24 + 32
    const GateMatch const_pin =
        match("nand2:combinational", {BddHandle::constant(false), b}, false);  // 24
    // The order is strict: a match is not better than itself, nor an empty match than another
    // empty one, while a real match beats an empty one. Area decides first, as 40 beats 56 and 24
    // beats 40. The C-element and the NAND with one inverted pin tie at 40, and the one without a
    // bubble wins.
    struct Case {
        const GateMatch* x;
        const GateMatch* y;
        bool better;
    } cases[] = {
        {&c40, &none, true},      {&none, &c40, false},        {&none, &none, false},
        {&c40, &nand40, true},    {&nand40, &c40, false},      {&nand40, &nor56, true},
        {&nor56, &nand40, false}, {&const_pin, &nand40, true}, {&c40, &c40, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match_better(*c.x, *c.y, library), c.better)
            << c.x->to_string(library) << " vs " << c.y->to_string(library);
}

TEST(GateSetup, PinSymmetryClassesAgreeWithPinSwaps)
{
    const GateLibrary library = load_gate_library(nullptr);
    // The expected classes are compared exactly, so their order counts as well as the order of
    // pins within them. A gate whose pins cannot be exchanged gets one class per pin, as sr_nand
    // does.
    struct Case {
        const char* gate;
        std::vector<std::vector<unsigned>> classes;
    } cases[] = {
        {"and2:combinational", {{0, 1}}},          {"and2_1:combinational", {{0}, {1}}},
        {"aoi12:combinational", {{0}, {1, 2}}},    {"aoi22:combinational", {{0, 1}, {2, 3}}},
        {"oai22:combinational", {{0, 1}, {2, 3}}}, {"inv:combinational", {{0}}},
        {"c_element0:asynch", {{0, 1}}},           {"sr_nand:asynch", {{0}, {1}}},
    };
    for (const Case& c : cases) {
        const BDDCover cover = gate_bdds(library, gate_id(library, c.gate));
        const auto classes = pin_symmetry_classes(cover);
        EXPECT_EQ(classes, c.classes) << c.gate;
        const unsigned n = library.input_count(gate_id(library, c.gate));
        // Checking each pin against the front of its class is enough: swaps with one fixed pin
        // generate every permutation of the class. The front is also compared with itself, which
        // holds trivially.
        for (const auto& pin_class : classes)
            for (unsigned v : pin_class)
                EXPECT_TRUE(swap_invariant(cover, n, pin_class.front(), v))
                    << c.gate << " pin " << v;
        // The opposite direction: classes that could be merged would pass the check above, so
        // exchanging the fronts of two classes must change some part of the cover.
        for (size_t i = 0; i < classes.size(); ++i)
            for (size_t j = i + 1; j < classes.size(); ++j)
                EXPECT_FALSE(swap_invariant(cover, n, classes[i].front(), classes[j].front()))
                    << c.gate;
    }
    // not (a b + c), written over the variables directly.
    const BddHandle a = BddHandle::variable(0), b = BddHandle::variable(1),
                    c = BddHandle::variable(2);
    // Pins a and b are exchangeable, but a and c are not: a = 1, b = 0, c = 0 gives 1, while
    // exchanging a and c gives a = 0, b = 0, c = 1 and the result 0.
    const BddHandle f = bdd_not(bdd_or(bdd_and(a, b), c));
    EXPECT_EQ(pin_symmetry_classes(BDDCover(f, bdd_not(f))),
              (std::vector<std::vector<unsigned>>{{0, 1}, {2}}));
}

TEST(GateSetup, DominatedGatesArePruned)
{
    // With an inverter of area 1, an AND stays when it costs at most a NAND
    // of area 1.5 plus that inverter.
    struct Case {
        // Kept as text because it is pasted into the GENLIB source. The limit is 1.5 + 1 = 2.5, so
        // 3 is pruned, 2 stays, and 2.5 tests that a tie keeps the gate.
        const char* and_area;
        bool kept;
    } cases[] = {{"3", false}, {"2.5", true}, {"2", true}};
    for (const Case& c : cases) {
        // Reset in each round, because the check after the task is built reads the accumulated
        // status and an earlier round's error would fail this one.
        g_exit_status = 0;
        const std::string text = std::string(kBasicGates) +
                                 "GATE nand 1.5 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\nGATE and " +
                                 c.and_area + " O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n";
        const std::string path = write_genlib("prune.genlib", text);
        LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
        ASSERT_TRUE(input);
        LogicDecompositionTask task(std::get<StgPrefix>(*input), decomposition_options(true),
                                    resolve_coefficients(), path);
        // Raising by STATUS_OK changes nothing and so serves to read the current status; a warning
        // is tolerated here, an error is not.
        ASSERT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
        const GateLibrary& library = task.gate_library();
        const auto& gates = task.library_gate_ids();
        const GateId and_gate = gate_id(library, "and");
        // Counting instead of searching also catches a gate listed twice. The covers below must
        // agree with the list, so a pruned gate has no entry there either.
        EXPECT_EQ(std::count(gates.begin(), gates.end(), and_gate), c.kept ? 1 : 0) << c.and_area;
        EXPECT_EQ(task.gate_covers().count(and_gate), c.kept ? 1u : 0u) << c.and_area;
        EXPECT_EQ(std::count(gates.begin(), gates.end(), gate_id(library, "nand")), 1)
            << c.and_area;
        // Being present in the library does not put a gate on the task's list: zero must not be
        // offered for matching.
        EXPECT_EQ(std::count(gates.begin(), gates.end(), gate_id(library, "zero")), 0)
            << c.and_area;
    }
}

TEST(GateSetup, BuiltInLibraryView)
{
    for (bool latches : {true, false}) {
        g_exit_status = 0;
        LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
        ASSERT_TRUE(input);
        LogicDecompositionTask task(std::get<StgPrefix>(*input), decomposition_options(latches),
                                    resolve_coefficients(), "");
        ASSERT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
        const GateLibrary& library = task.gate_library();
        const std::vector<GateId>& gates = task.library_gate_ids();
        // Without this, an empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(task.base_gate_ids().empty());
        for (const GateId g : task.base_gate_ids()) {
            EXPECT_EQ(library.input_count(g), 2u) << library.name(g);
            EXPECT_NE(std::find(gates.begin(), gates.end(), g), gates.end());
        }
        for (const GateId g : gates) {
            // The pin classes and covers are looked up by gate id, so a listed gate lacking either
            // entry would break code that walks the list, including realised() above.
            EXPECT_EQ(task.gate_pin_classes().count(g), 1u) << library.name(g);
            EXPECT_EQ(task.gate_covers().count(g), 1u) << library.name(g);
            // With latches off, a sequential gate may remain only if it serves as a buffer or an
            // inverter.
            EXPECT_TRUE(latches || !library.is_sequential(g) ||
                        task.gate_library_costs().is_buffer(g) ||
                        task.gate_library_costs().is_inverter(g))
                << library.name(g);
        }
        const BddHandle x0 = BddHandle::variable(0), x1 = BddHandle::variable(1);
        ASSERT_TRUE(task.and2_gate_match().gate);
        ASSERT_TRUE(task.or2_gate_match().gate);
        const BddHandle and2 = bdd_and(x0, x1), or2 = bdd_or(x0, x1);
        // The match is judged by the function it builds, not by its gate's name, so AND may come
        // from another gate. A NAND with an inverted output qualifies: its rising part not (x0 x1)
        // and falling part x0 x1 are exchanged, which gives AND.
        EXPECT_TRUE(same(realised(task, task.and2_gate_match()), BDDCover(and2, bdd_not(and2))));
        EXPECT_TRUE(same(realised(task, task.or2_gate_match()), BDDCover(or2, bdd_not(or2))));
        EXPECT_NE(std::find(task.base_gate_ids().begin(), task.base_gate_ids().end(),
                            *task.and2_gate_match().gate),
                  task.base_gate_ids().end());
        // Without latches there must be no C-element match, and the comparison below would have no
        // gate to work on.
        if (!latches) {
            EXPECT_FALSE(task.c_element_gate_match().gate);
            continue;
        }
        ASSERT_TRUE(task.c_element_gate_match().gate);
        // The reference covers use the same two variables as the match's pins. All four parts are
        // compared, since a state-holding gate is not described by one function and its
        // complement.
        const CoverQuad q = c_element_covers();
        const std::vector<BddHandle> vars{x0, x1};
        EXPECT_TRUE(same(realised(task, task.c_element_gate_match()),
                         BDDCover(cover_to_bdd(q.er_plus, vars), cover_to_bdd(q.qr_plus, vars),
                                  cover_to_bdd(q.er_minus, vars), cover_to_bdd(q.qr_minus, vars))));
    }
}

TEST(GateSetup, LibraryErrorsLeaveTheViewEmpty)
{
    LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
    ASSERT_TRUE(input);
    // Capturing has to start before the task is constructed, because the constructor itself loads
    // the library and prints the message.
    testing::internal::CaptureStderr();
    LogicDecompositionTask task(
        std::get<StgPrefix>(*input), decomposition_options(true), resolve_coefficients(),
        write_genlib("nobuf.genlib",
                     "GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\nGATE inv 1 O=!A;\nPIN "
                     "* INV 1 999 1 .2 1 .2\nGATE nand 1 O=!(A*B);\nPIN * INV 1 999 1 .2 1 "
                     ".2\n"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the gate \"buffer\" is not in the library"), std::string::npos) << err;
    // A failed set-up still leaves a task that can be queried. The NAND and inverter in the text
    // are well formed, yet the view stays empty as a whole instead of being half filled.
    EXPECT_TRUE(task.library_gate_ids().empty());
    EXPECT_TRUE(task.gate_covers().empty());
    EXPECT_FALSE(task.and2_gate_match().gate);
    // The status is global and outlives the test, so whatever the reported error left there is
    // cleared for the tests that follow.
    g_exit_status = 0;
}

TEST(GateSetup, TooWideGatesAreLeftOutAndNamed)
{
    // Nine inputs are set up; a tenth leaves the gate out with a warning.
    // The cheapest buffer and inverter stay however dear they are, and a
    // cheap NAND5 does not push the inverter out.
    g_exit_status = 0;
    // A NAND5 with its inputs tied together inverts for 0.5, less than the inverter's own area, so
    // pruning on area alone would drop the inverter. The and9 and and10 gates sit on either side
    // of the width limit.
    const std::string text = std::string(kBasicGates) +
                             "GATE nand 2 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\n"
                             "GATE nand5 0.5 O=!(a*b*c*d*e);\nPIN * INV 1 999 1 .2 1 .2\n"
                             "GATE and9 5 O=a*b*c*d*e*f*g*h*i;\nPIN * NONINV 1 999 1 .2 1 .2\n"
                             "GATE and10 6 O=a*b*c*d*e*f*g*h*i*j;\nPIN * NONINV 1 999 1 .2 1 .2\n";
    LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
    ASSERT_TRUE(input);
    testing::internal::CaptureStderr();
    LogicDecompositionTask task(std::get<StgPrefix>(*input), decomposition_options(true),
                                resolve_coefficients(), write_genlib("wide.genlib", text));
    const std::string err = testing::internal::GetCapturedStderr();
    // The whole output is compared, so a second warning, for instance one about and9, would fail
    // the test too.
    EXPECT_EQ(
        err,
        "\nWarning: the gate \"and10\" has 10 inputs, more than the 9 that gate matching takes: it is left "
        "out\n");
    // Leaving out a wide gate is a warning and not an error: the set-up goes on, and the remaining
    // gates are listed as usual.
    EXPECT_EQ(raise_exit_status(STATUS_OK), STATUS_WARNING);
    const std::vector<std::string> gates = gate_names(task.gate_library(), task.library_gate_ids());
    for (const char* kept : {"bf", "inv", "nand5", "and9"})
        EXPECT_EQ(std::count(gates.begin(), gates.end(), kept), 1) << kept;
    EXPECT_EQ(std::count(gates.begin(), gates.end(), "and10"), 0);
    g_exit_status = 0;
}
