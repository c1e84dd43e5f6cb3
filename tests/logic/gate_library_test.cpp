#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "boolean/bdd_operations.h"
#include "logic/bdd_conversions.h"
#include "logic/cube_text.h"
#include "logic/gate_library.h"
#include "logic/gate_matching.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/temp_files.h"
#include "gate_names.h"

namespace {

TernaryVector cube(const std::string& text)
{
    TernaryVector v(static_cast<uint32_t>(text.size()));
    for (uint32_t i = 0; i < text.size(); ++i)
        v.set(i, text[i] == '-' ? 2 : text[i] - '0');
    return v;
}

// Writes the text to a temporary file and loads it; the status before.
std::string write_library(const std::string& text)
{
    // Per process: the tests of this file run in parallel.
    std::string name = testing::TempDir() + std::to_string(getpid()) + "_g1_lib.genlib";
    FILE* f = std::fopen(name.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    g_temp_files.push_back(name);  // removed when the tests end
    return name;
}

const char* const kSmall =
    "GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\n"
    "GATE buf 1 O=A;\nPIN * NONINV 1 999 1 .2 1 .2\n"
    "GATE inv 2 O=!A;\nPIN * INV 1 999 1 .2 1 .2\n"
    "GATE and 5 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n";

}  // namespace

TEST(GateLibrary, BuiltInAreaModel)
{
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(nullptr);
    const GateLibraryCosts& costs = library.costs();
    EXPECT_EQ(g_exit_status, 0u);
    EXPECT_EQ(gate_name(library, costs.cheapest_inverter), "inv:combinational");
    EXPECT_EQ(gate_name(library, costs.cheapest_buffer), "delay:asynch");
    EXPECT_EQ(costs.inverter_area, 16.0);
    EXPECT_EQ(costs.area_per_literal, 8.0);
    EXPECT_EQ(costs.area_offset, 8.0);
}

TEST(GateLibrary, AreaModelOfOtherLibraries)
{
    struct Case {
        std::string extra;
        double per_literal, offset;
    };
    const Case cases[] = {
        {"", 1.0, 1.0},  // no NAND/NOR: half the inverter
        {"GATE nand 6 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\n", 4.0, 0.0},
    };
    for (const Case& c : cases) {
        g_exit_status = 0;
        const GateLibrary library = load_gate_library(write_library(kSmall + c.extra).c_str());
        const GateLibraryCosts& costs = library.costs();
        EXPECT_EQ(g_exit_status, 0u) << c.extra;
        EXPECT_EQ(costs.inverter_area, 2.0);
        EXPECT_EQ(costs.area_per_literal, c.per_literal) << c.extra;
        EXPECT_EQ(costs.area_offset, c.offset) << c.extra;
    }
}

TEST(GateLibrary, LoadErrorsLeaveCostsUnset)
{
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "\nError: cannot open \"nofile.genlib\" for input\n"},
        {"GATE x 1 O=A*;\n",
         "\nError: incorrect syntax of @\nline 1: a literal, '!' or '(' expected, ';' found\n"},
        {"GATE x 1 O=!(A*B*C+D*E*F+G*H*I+J*K*L+M*N*P+Q*R*S+T*U*V+W*X*Y+Z*AA*AB+AC*AD*AE);\n",
         "\nError: incorrect syntax of @\nline 1: the function of \"x\" has too many products\n"},
        {"GATE one 1 O=CONST1;\nGATE buf 1 O=A;\nPIN * NONINV 1 999 1 .2 1 .2\nGATE inv 2 O=!A;\nPIN * INV 1 999 1 .2 1 "
         ".2\nGATE and 5 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n",
         "\nError: the gate \"const0\" is not in the library\n"},
        {"GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\nGATE buf 1 O=A;\nPIN * NONINV 1 999 1 .2 1 .2\nGATE inv 0 O=!A;\nPIN "
         "* INV 1 999 1 .2 1 .2\nGATE and 5 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n",
         "\nError: the inverter \"inv\" has no positive area\n"},
    };
    for (const Case& c : cases) {
        std::string name = c.text.empty() ? "nofile.genlib" : write_library(c.text);
        std::string expected = c.message;
        if (auto at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, name);
        g_exit_status = 0;
        testing::internal::CaptureStderr();
        const GateLibrary library = load_gate_library(name.c_str());
        const GateLibraryCosts& costs = library.costs();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
        EXPECT_EQ(g_exit_status, 2u);
        EXPECT_FALSE(costs.cheapest_buffer.has_value());
        EXPECT_FALSE(costs.cheapest_inverter.has_value());
        EXPECT_EQ(costs.inverter_area, -1.0);
        EXPECT_EQ(costs.area_per_literal, -1.0);
        EXPECT_EQ(costs.area_offset, -1.0);
    }
    g_exit_status = 0;
}

TEST(GateLibrary, BuiltInGatesAndUsableList)
{
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(nullptr);
    struct Row {
        const char* name;
        double area;
        unsigned inputs;
        bool sequential;
    };
    const Row rows[] = {
        {"inv:combinational", 16, 1, false},   {"and2_1:combinational", 32, 2, false},
        {"nand4:combinational", 40, 4, false}, {"aoi12:combinational", 32, 3, false},
        {"ao22:combinational", 56, 4, false},  {"const0:combinational", 8, 0, false},
        {"delay:asynch", 0, 1, true},          {"delay_inv:asynch", 16, 1, true},
        {"c_element0:asynch", 40, 2, true},    {"gated_latch1:asynch", 40, 2, true},
    };
    for (const Row& r : rows) {
        const GateId gate = gate_id(library, r.name);
        EXPECT_EQ(library.input_count(gate), r.inputs) << r.name;
        EXPECT_EQ(library.is_sequential(gate), r.sequential) << r.name;
        EXPECT_EQ(library.class_min_area(gate), r.area) << r.name;
    }
    EXPECT_EQ(library.gates(true, 4).size(), 34u);
    EXPECT_TRUE(library.is_preferable(gate_id(library, "inv:combinational"),
                                      gate_id(library, "delay_inv:asynch")));
    EXPECT_TRUE(library.is_preferable(gate_id(library, "nand2:combinational"),
                                      gate_id(library, "nor2:combinational")));

    std::vector<GateId> gates = library.gates(false, 2);
    ASSERT_FALSE(gates.empty());
    EXPECT_EQ(library.name(gates.front()), "delay:asynch");
    for (size_t i = 0; i < gates.size(); ++i) {
        const std::string& name = library.name(gates[i]);
        EXPECT_LE(library.input_count(gates[i]), 2u) << name;
        if (name != "delay:asynch") {
            EXPECT_FALSE(library.is_sequential(gates[i])) << name;
        }
        if (i) {
            EXPECT_FALSE(library.is_preferable(gates[i], gates[i - 1])) << name;
        }
    }
}

TEST(GateLibrary, SisLibraries)
{
    struct Case {
        const char* file;
        std::string message;  // the errors, empty when the load succeeds
        const char* buffer;
        const char* inverter;
    } cases[] = {
        // The only one-input non-inverting cell apart from the clocked
        // latches is the delay.
        {"asynch.genlib", "", "delay:asynch", "inv:combinational"},
        {"mcnc.genlib", "\nError: the gate \"buffer\" is not in the library\n", nullptr, nullptr},
        {"33-4.genlib", "\nError: the gate \"buffer\" is not in the library\n", nullptr, nullptr},
        {"example.genlib", "\nError: the gate \"buffer\" is not in the library\n", nullptr,
         nullptr},
        {"const.genlib",
         "\nError: the gate \"buffer\" is not in the library\n\nError: the gate \"inverter\" is not in the "
         "library\n\nError: the gate \"[n]or2[_1]/[n]and2[_1]\" is not in the library\n",
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        g_exit_status = 0;
        testing::internal::CaptureStderr();
        const GateLibrary library =
            load_gate_library((std::string(KX_TEST_DATA_DIR) + "/genlib/" + c.file).c_str());
        const GateLibraryCosts& costs = library.costs();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.file;
        EXPECT_EQ(g_exit_status, c.message.empty() ? 0u : 2u) << c.file;
        EXPECT_EQ(gate_name(library, costs.cheapest_buffer), c.buffer ? c.buffer : "none")
            << c.file;
        EXPECT_EQ(gate_name(library, costs.cheapest_inverter), c.inverter ? c.inverter : "none")
            << c.file;
    }
    g_exit_status = 0;
}

TEST(GateLibrary, ClockedCellsAreNoCandidates)
{
    // A rising-edge C-element and a cheap clocked buffer are loaded but never
    // offered, not even as the buffer.
    const std::string text =
        std::string(kSmall) +
        "LATCH \"cel:rising_edge\" 4 C = A*B+(A+B)*C_NEXT;\nPIN * NONINV 1 999 1 .2 1 .2\n"
        "SEQ C C_NEXT RISING_EDGE\nCONTROL CLK 1 999 1 .2 1 .2\n"
        "LATCH \"dff:active_low\" 0 Q=D;\nPIN D NONINV 1 999 1 .2 1 .2\nSEQ Q ANY ACTIVE_LOW\n"
        "LATCH c_el 9 C = A*B+(A+B)*C_NEXT;\nPIN * NONINV 1 999 1 .2 1 .2\nSEQ C C_NEXT ASYNCH\n"
        "LATCH untyped 3 Q = A+Q_NEXT;\nPIN * NONINV 1 999 1 .2 1 .2\n";
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(write_library(text).c_str());
    const GateLibraryCosts& costs = library.costs();
    ASSERT_EQ(g_exit_status, 0u);
    EXPECT_EQ(gate_name(library, costs.cheapest_buffer), "buf");
    EXPECT_EQ(library.input_count(gate_id(library, "cel:rising_edge")), 2u);
    EXPECT_TRUE(library.is_sequential(gate_id(library, "dff:active_low")));
    for (unsigned limit : {0u, 2u, 9u}) {
        const std::vector<std::string> names = gate_names(library, library.gates(true, limit));
        for (const char* clocked : {"cel:rising_edge", "dff:active_low", "untyped"})
            EXPECT_EQ(std::find(names.begin(), names.end(), clocked), names.end()) << clocked;
        EXPECT_EQ(std::find(names.begin(), names.end(), "c_el") != names.end(), limit >= 2)
            << limit;
    }

    // asynch.genlib: each name once, none of its twelve clocked cells.
    const GateLibrary asynch_library =
        load_gate_library((std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib").c_str());
    ASSERT_EQ(g_exit_status, 0u);
    std::vector<std::string> names = gate_names(asynch_library, asynch_library.gates(true, 100));
    EXPECT_EQ(names.size(), 35u);
    for (const std::string& n : names) {
        EXPECT_EQ(n.find("_edge"), std::string::npos) << n;
        EXPECT_EQ(n.find("active_"), std::string::npos) << n;
        EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
    }
    g_exit_status = 0;
}

TEST(GateLibrary, CellsThatIgnoreTheirInput)
{
    // Single-input cells cheaper than buf and inv whose output does not
    // follow their input: each loads as what its function is (a constant
    // has constant covers) and is neither the buffer nor the inverter.
    struct Case {
        const char* cell;
        bool constant_one;
    };
    const Case cases[] = {
        {"GATE g 0.5 O=CONST1+a; PIN * NONINV 1 999 1 0 1 0\n", true},
        {"GATE g 0.5 O=a+!a; PIN * NONINV 1 999 1 0 1 0\n", true},
        {"GATE g 0.5 O=a*!a; PIN * NONINV 1 999 1 0 1 0\n", false},
        {"LATCH g 0.5 Q=D*!D+Q_NEXT*!Q_NEXT;\nPIN * NONINV 1 999 1 0 1 0\nSEQ Q Q_NEXT ASYNCH\n",
         false},
        // Holds its state whatever D does.
        {"LATCH g 0.5 Q=Q_NEXT+D*!D;\nPIN * NONINV 1 999 1 0 1 0\nSEQ Q Q_NEXT ASYNCH\n", false},
    };
    BddHandle a = BddHandle::variable(20);
    for (const Case& c : cases) {
        g_exit_status = 0;
        const GateLibrary library =
            load_gate_library(write_library(std::string(kSmall) + c.cell).c_str());
        ASSERT_EQ(g_exit_status, 0u) << c.cell;
        EXPECT_EQ(gate_name(library, library.costs().cheapest_buffer), "buf") << c.cell;
        EXPECT_EQ(gate_name(library, library.costs().cheapest_inverter), "inv") << c.cell;
        EXPECT_EQ(library.costs().inverter_area, 2.0) << c.cell;
        EXPECT_EQ(library.input_count(gate_id(library, "g")), 1u) << c.cell;
        if (c.cell[0] == 'G') {
            const CoverQuad& quad = library.covers(gate_id(library, "g"));
            EXPECT_EQ(quad.er_plus.size() == 1 && quad.er_minus.size() == 0, c.constant_one)
                << c.cell;
        }
        // The cell never stands in for a buffer or an inverter.
        GateMatcher matcher;
        matcher.gates = library.gates(true, 2);
        matcher.prepare(library, false, false);
        EXPECT_EQ(match_name(library, match_function_to_gates(matcher, BDDCover(a, bdd_not(a)))),
                  "buf")
            << c.cell;
        EXPECT_EQ(match_name(library, match_function_to_gates(matcher, BDDCover(bdd_not(a), a))),
                  "inv")
            << c.cell;
    }
    g_exit_status = 0;
}

TEST(GateLibrary, CoversOfGates)
{
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(nullptr);
    std::vector<BddHandle> v = bdd_variables(0, 2);
    BddHandle a = v[0], b = v[1];
    const CoverQuad& c = library.covers(gate_id(library, "c_element0:asynch"));
    EXPECT_EQ(c.er_plus.variable_count, 2u);
    EXPECT_EQ(cover_to_bdd(c.er_plus, v), bdd_and(a, b));
    EXPECT_EQ(cover_to_bdd(c.qr_plus, v), bdd_or(a, b));
    EXPECT_EQ(cover_to_bdd(c.er_minus, v), bdd_and(bdd_not(a), bdd_not(b)));
    EXPECT_EQ(cover_to_bdd(c.qr_minus, v), bdd_or(bdd_not(a), bdd_not(b)));
    const CoverQuad& o = library.covers(gate_id(library, "or2_1:combinational"));
    EXPECT_EQ(cover_to_bdd(o.er_plus, v), bdd_or(a, bdd_not(b)));
    EXPECT_EQ(cover_to_bdd(o.er_minus, v), bdd_and(bdd_not(a), b));
    const CoverQuad& zero = library.covers(gate_id(library, "const0:combinational"));
    EXPECT_EQ(zero.er_plus.size(), 0u);
    EXPECT_EQ(zero.qr_minus.size(), 1u);
}

TEST(GateLibrary, CubeCofactor)
{
    struct Case {
        const char* cube;
        const char* restriction;
        const char* result;
    };
    const Case cases[] = {
        {"1-0", "-0-", "10"}, {"1-0", "0--", nullptr}, {"-1", "1-", "1"}, {"01", "01", ""}};
    for (const Case& c : cases) {
        auto r = cube_cofactor(cube(c.cube), cube(c.restriction));
        ASSERT_EQ(r.has_value(), c.result != nullptr) << c.cube << " " << c.restriction;
        if (c.result) {
            EXPECT_EQ(*r, cube(c.result)) << c.cube << " " << c.restriction;
        }
    }
    CubeList cover(3);
    cover.cubes = {cube("1-0"), cube("0-1"), cube("--1")};
    CubeList r = cover_cofactor(cover, cube("1--"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r.cubes[0], cube("-0"));
    EXPECT_EQ(r.cubes[1], cube("-1"));
}

TEST(GateMatching, MatchesWithAndWithoutInversions)
{
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(nullptr);
    BddHandle a = BddHandle::variable(20), b = BddHandle::variable(21);
    BddHandle f = bdd_and(bdd_not(a), bdd_not(b));

    GateMatcher plain;
    plain.gates = gate_ids(library, {"nor2:combinational", "and2:combinational"});
    plain.prepare(library, false, false);
    GateMatch m = match_function_to_gates(plain, BDDCover(f, bdd_not(f)));
    EXPECT_EQ(match_name(library, m), "nor2:combinational");
    ASSERT_EQ(m.input_functions.size(), 2u);
    EXPECT_FALSE(m.output_inverted);
    EXPECT_EQ(bdd_not(bdd_or(m.input_functions[0], m.input_functions[1])), f);

    GateMatcher inverting;
    inverting.gates =
        gate_ids(library, {"inv:combinational", "nor2:combinational", "and2:combinational"});
    inverting.prepare(library, true, true);
    m = match_function_to_gates(inverting, BDDCover(f, bdd_not(f)));
    EXPECT_EQ(match_name(library, m), "nor2:combinational");
    EXPECT_EQ(match_cost(m, library), 24.0);
    EXPECT_EQ(m.to_string(library).rfind("Gate: nor2:combinational, area: 24.000000, inputs: ", 0),
              0u);

    // a AND b through and2_1 needs a bubble; and2 needs none and wins.
    BddHandle g = bdd_and(a, b);
    GateMatcher two;
    two.gates = gate_ids(library, {"and2_1:combinational", "and2:combinational"});
    two.prepare(library, true, true);
    m = match_function_to_gates(two, BDDCover(g, bdd_not(g)));
    EXPECT_EQ(match_name(library, m), "and2:combinational");
    EXPECT_EQ(match_bubble_count(m), 0u);

    // A one-input target on a two-input AND: the other pin tied to one.
    GateMatcher tie;
    tie.gates = gate_ids(library, {"and2:combinational"});
    tie.prepare(library, false, false);
    m = match_function_to_gates(tie, BDDCover(a, bdd_not(a)));
    ASSERT_EQ(match_name(library, m), "and2:combinational");
    EXPECT_EQ(bdd_and(m.input_functions[0], m.input_functions[1]), a);

    EXPECT_EQ(GateMatch().to_string(library), "UNSUCCESSFUL MATCH");
}

TEST(GateMatching, TooManyInputs)
{
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(nullptr);
    BddHandle f =
        bdd_and(BddHandle::variable(20), bdd_and(BddHandle::variable(21), BddHandle::variable(22)));
    for (std::vector<std::string> names :
         {std::vector<std::string>{"nand2:combinational"}, std::vector<std::string>{}}) {
        GateMatcher matcher;
        matcher.gates = gate_ids(library, names);
        matcher.prepare(library, true, true);
        uint32_t verbosity = g_verbosity;
        g_verbosity = 5;
        testing::internal::CaptureStderr();
        GateMatch m = match_function_to_gates(matcher, BDDCover(f, bdd_not(f)));
        std::string err = testing::internal::GetCapturedStderr();
        g_verbosity = verbosity;
        EXPECT_TRUE(!m.gate);
        EXPECT_NE(err.find("\nNo match found - too many inputs"), std::string::npos);
    }
}

namespace {

// Both matches are empty, or name the same gate with the same pin functions
// and output.
bool same_match(const GateMatch& a, const GateMatch& b)
{
    return a.gate == b.gate && a.input_functions == b.input_functions &&
           a.output_inverted == b.output_inverted;
}

}  // namespace

namespace {

// The targets: the functions of up to two inputs and a sample of three as
// ON/OFF sets, and the latches' next states.
std::vector<BDDCover> matching_targets(const GateLibrary& library)
{
    const std::vector<BddHandle> x = {BddHandle::variable(40), BddHandle::variable(41),
                                      BddHandle::variable(42)};
    std::vector<BDDCover> targets;
    for (unsigned n = 1; n <= 3; ++n)
        for (unsigned table = 0; table < (1u << (1u << n)); table += n < 3 ? 1 : 41) {
            BddHandle f = BddHandle::constant(false);
            for (unsigned m = 0; m < (1u << n); ++m) {
                if (!((table >> m) & 1))
                    continue;
                BddHandle term = BddHandle::constant(true);
                for (unsigned i = 0; i < n; ++i)
                    term = bdd_and(term, (m >> i) & 1 ? x[i] : bdd_not(x[i]));
                f = bdd_or(f, term);
            }
            targets.emplace_back(f, bdd_not(f));
        }
    for (const char* latch :
         {"c_element0:asynch", "c_element2:asynch", "sr_nand:asynch", "gated_latch1:asynch"}) {
        const CoverQuad& q = library.covers(gate_id(library, latch));
        const std::vector<BddHandle> two{x[0], x[1]};
        targets.emplace_back(cover_to_bdd(q.er_plus, two), cover_to_bdd(q.qr_plus, two),
                             cover_to_bdd(q.er_minus, two), cover_to_bdd(q.qr_minus, two));
    }
    return targets;
}

// A gate list, the flags of prepare() (bit 0 inputs invertible, bit 1
// output invertible) and the targets compared: those whose index modulo 4
// is marked in `residues`.
struct MatchingCase {
    unsigned flags;
    std::vector<std::string> gates;
    unsigned residues;
};

// At verbosity 7 every gate's relation is built and searched; below it
// gates that cannot match are skipped and relations are kept across
// re-preparation (here after a first half of the list): the matches must
// not differ.
void expect_skipping_changes_no_match(const GateLibrary& library,
                                      const std::vector<MatchingCase>& cases)
{
    const std::vector<BDDCover> targets = matching_targets(library);
    for (const MatchingCase& c : cases) {
        const bool inputs = c.flags & 1, output = c.flags & 2;
        const std::vector<GateId> list = gate_ids(library, c.gates);
        GateMatcher reused;
        reused.gates = std::vector<GateId>(list.begin(), list.begin() + (list.size() + 1) / 2);
        reused.prepare(library, inputs, output);
        for (const BDDCover& t : targets)
            match_function_to_gates(reused, t);
        reused.gates = list;
        reused.prepare(library, inputs, output);
        GateMatcher fresh;
        fresh.gates = list;
        fresh.prepare(library, inputs, output);
        for (size_t k = 0; k < targets.size(); ++k) {
            if (!((c.residues >> (k % 4)) & 1))
                continue;
            const GateMatch quick = match_function_to_gates(reused, targets[k]);
            const uint32_t verbosity = g_verbosity;
            g_verbosity = 7;
            testing::internal::CaptureStderr();
            const GateMatch full = match_function_to_gates(fresh, targets[k]);
            testing::internal::GetCapturedStderr();
            g_verbosity = verbosity;
            EXPECT_TRUE(same_match(quick, full))
                << "target " << k << " flags " << c.flags << " gates " << list.size() << " "
                << library.name(list.front()) << ": " << quick.to_string(library) << " / "
                << full.to_string(library);
        }
    }
}

// The whole list, and each gate of at least two inputs alone (there a
// wrongly skipped gate cannot hide behind a cheaper one), under every flag
// setting. Of the targets, with the list's number g (the whole list 0),
// those of index k with g + flags + k divisible by 4 when `sample`, the
// others when not: the sample meets every pair of list and setting, list
// and target, setting and target.
std::vector<MatchingCase> matching_cases(const GateLibrary& library, bool sample)
{
    const std::vector<std::string> all = gate_names(library, library.gates(true, 4));
    std::vector<std::vector<std::string>> lists{all};
    for (const std::string& gate : all)
        if (library.input_count(gate_id(library, gate)) >= 2)
            lists.push_back({gate});
    std::vector<MatchingCase> cases;
    for (size_t g = 0; g < lists.size(); ++g)
        for (unsigned flags = 0; flags < 4; ++flags) {
            const unsigned residue = static_cast<unsigned>((8 - (g + flags) % 4) % 4);
            cases.push_back({flags, lists[g], sample ? 1u << residue : 0xfu & ~(1u << residue)});
        }
    return cases;
}

}  // namespace

TEST(GateMatching, SkippedGatesAndKeptRelationsChangeNoMatch)
{
    // A quarter of the sweep (the verbose searches are most of the time):
    // GateMatchingSlow has the rest.
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(nullptr);
    expect_skipping_changes_no_match(library, matching_cases(library, true));
}

TEST(GateMatchingSlow, SkippedGatesAndKeptRelationsChangeNoMatch)
{
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(nullptr);
    expect_skipping_changes_no_match(library, matching_cases(library, false));
}

namespace {

// Bit k of entry v: part k (ER+, QR+, ER-, QR-) of the cover holds at vertex
// v of the variables (bit i: variable i).
std::vector<unsigned> part_table(const BDDCover& cover, const std::vector<BddHandle>& vars)
{
    const BddHandle parts[4] = {cover.er_plus, cover.qr_plus, cover.er_minus, cover.qr_minus};
    std::vector<unsigned> table(size_t{1} << vars.size(), 0);
    for (size_t v = 0; v < table.size(); ++v)
        for (unsigned k = 0; k < 4; ++k) {
            BddHandle f = parts[k];
            for (size_t i = 0; i < vars.size(); ++i)
                f = bdd_cofactor(f, (v >> i) & 1 ? vars[i] : bdd_not(vars[i]));
            table[v] |= f.is_one() ? 1u << k : 0;
        }
    return table;
}

// The fewest bubbles of a match of the target onto the gate, trying every
// pin assignment (an input of the target or a constant, either way) and both
// outputs; -1 without a match. The matcher of m inputs ties pins to 0 for
// m > s and to 1 for m > s + 1 (s: the target's inputs). First: counting
// every negation (what the matcher minimises); second: those of inputs only
// (what a match reports).
std::pair<int, int> fewest_bubbles(const GateLibrary& library, GateId gate, const BDDCover& target,
                                   unsigned m, bool inputs_invertible, bool output_invertible)
{
    const CoverQuad& q = library.covers(gate);
    const unsigned n = library.input_count(gate);
    const std::vector<BddHandle> pins = bdd_variables(0, n);
    const BDDCover gate_cover(cover_to_bdd(q.er_plus, pins), cover_to_bdd(q.qr_plus, pins),
                              cover_to_bdd(q.er_minus, pins), cover_to_bdd(q.qr_minus, pins));
    const std::vector<unsigned> gate_parts = part_table(gate_cover, pins);
    const std::vector<BddHandle> support = bdd_cover_support(target);
    const std::vector<unsigned> target_parts = part_table(target, support);
    const unsigned s = static_cast<unsigned>(support.size());
    std::pair<int, int> best{-1, -1};
    if (n < s)
        return best;
    // Choice c of a pin: source c / 2 (inputs, then 0, then 1), negated when odd.
    const unsigned sources = s + (m > s ? 1 : 0) + (m > s + 1 ? 1 : 0);
    const unsigned choices = 2 * sources;
    std::vector<unsigned> choice(n, 0);
    for (;;) {
        bool usable = true;
        int negations = 0, input_negations = 0;
        for (unsigned c : choice) {
            usable = usable && (inputs_invertible || c % 2 == 0);
            negations += c % 2;
            input_negations += c / 2 < s ? c % 2 : 0;
        }
        for (unsigned inverted = 0; usable && inverted < (output_invertible ? 2u : 1u);
             ++inverted) {
            bool ok = true;
            for (size_t v = 0; ok && v < target_parts.size(); ++v) {
                unsigned point = 0;
                for (unsigned p = 0; p < n; ++p) {
                    const unsigned source = choice[p] / 2;
                    const bool value = source < s ? ((v >> source) & 1) != 0 : source == s + 1;
                    point |= value != (choice[p] % 2 != 0) ? 1u << p : 0;
                }
                unsigned have = gate_parts[point];
                if (inverted)
                    have = ((have & 3) << 2) | (have >> 2);
                ok = (target_parts[v] & ~have) == 0;
            }
            const int all = negations + static_cast<int>(inverted);
            const int visible = input_negations + static_cast<int>(inverted);
            if (ok && (best.first < 0 || all < best.first))
                best.first = all;
            if (ok && (best.second < 0 || visible < best.second))
                best.second = visible;
        }
        unsigned p = 0;
        while (p < n && ++choice[p] == choices)
            choice[p++] = 0;
        if (p == n || choices == 0)
            break;
    }
    return best;
}

// The match's pins and output give the target's parts at every vertex.
bool match_implements(const GateLibrary& library, const GateMatch& m, const BDDCover& target)
{
    const CoverQuad& q = library.covers(m.gate.value());
    BDDCover gate(
        cover_to_bdd(q.er_plus, m.input_functions), cover_to_bdd(q.qr_plus, m.input_functions),
        cover_to_bdd(q.er_minus, m.input_functions), cover_to_bdd(q.qr_minus, m.input_functions));
    if (m.output_inverted)
        gate = BDDCover(gate.er_minus, gate.qr_minus, gate.er_plus, gate.qr_plus);
    return bdd_leq(target.er_plus, gate.er_plus) && bdd_leq(target.qr_plus, gate.qr_plus) &&
           bdd_leq(target.er_minus, gate.er_minus) && bdd_leq(target.qr_minus, gate.qr_minus);
}

BDDCover complete(const BddHandle& f)
{
    return BDDCover(f, bdd_not(f));
}

}  // namespace

TEST(GateMatching, MatchesAgreeWithEveryPinAssignment)
{
    // Each gate of the built-in library alone against functions of up to
    // three inputs and the latches' next states: a match exactly where some
    // assignment of the pins works, with its fewest bubbles.
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(nullptr);
    const std::vector<BddHandle> x = {BddHandle::variable(40), BddHandle::variable(41),
                                      BddHandle::variable(42)};
    const BddHandle a = x[0], b = x[1], c = x[2];
    std::vector<BDDCover> targets = {
        complete(a),
        complete(bdd_not(bdd_and(a, b))),
        complete(bdd_xor(a, b)),
        complete(bdd_or(bdd_and(a, bdd_not(b)), c)),
        complete(bdd_and(bdd_or(a, b), bdd_not(c))),
        complete(bdd_ite(a, b, c)),
        BDDCover(bdd_and(a, b), bdd_and(bdd_not(a), bdd_not(b))),  // C-element, partial
    };
    for (const char* latch : {"c_element0:asynch", "sr_nand:asynch"}) {
        const CoverQuad& q = library.covers(gate_id(library, latch));
        const std::vector<BddHandle> two{b, c};
        targets.emplace_back(cover_to_bdd(q.er_plus, two), cover_to_bdd(q.qr_plus, two),
                             cover_to_bdd(q.er_minus, two), cover_to_bdd(q.qr_minus, two));
    }
    for (const GateId gate : library.gates(true, 4))
        for (unsigned flags = 0; flags < 4; ++flags) {
            GateMatcher matcher;
            matcher.gates = {gate};
            matcher.prepare(library, flags & 1, flags & 2);
            for (size_t k = 0; k < targets.size(); ++k) {
                const GateMatch m = match_function_to_gates(matcher, targets[k]);
                const auto [all, visible] = fewest_bubbles(
                    library, gate, targets[k], library.input_count(gate), flags & 1, flags & 2);
                SCOPED_TRACE(library.name(gate) + " target " + std::to_string(k) + " flags " +
                             std::to_string(flags));
                ASSERT_EQ(!!m.gate, all >= 0);
                if (all >= 0) {
                    EXPECT_GE(static_cast<int>(match_bubble_count(m)), visible);
                    EXPECT_LE(static_cast<int>(match_bubble_count(m)), all);
                    EXPECT_TRUE(match_implements(library, m, targets[k]));
                }
            }
        }
}

TEST(GateMatching, WideCellWithInvertiblePins)
{
    // An 8-input AND-OR beside the built-in cells, as in asynch libraries:
    // the whole function under a permutation with negated inputs, smaller
    // ones with tied pins and the fewest bubbles.
    g_exit_status = 0;
    const std::string file = write_library(std::string(internal_gate_library) +
                                           "\nGATE ao2222 10 O=a*b+c*d+e*f+g*h;\n"
                                           "PIN * NONINV 1 999 1 0 1 0\n");
    const GateLibrary library = load_gate_library(file.c_str());
    ASSERT_EQ(g_exit_status, 0);
    const std::vector<std::string> all = gate_names(library, library.gates(true, 8));
    std::string wide;
    for (const std::string& gate : all)
        if (gate.rfind("ao2222", 0) == 0)
            wide = gate;
    ASSERT_EQ(library.input_count(gate_id(library, wide)), 8u);
    const std::vector<BddHandle> x = bdd_variables(50, 8);

    // Products over x5 x2 | x7 ~x0 | ~x3 x1 | x6 ~x4: three bubbles.
    const BddHandle f = bdd_or(bdd_or(bdd_and(x[5], x[2]), bdd_and(x[7], bdd_not(x[0]))),
                               bdd_or(bdd_and(bdd_not(x[3]), x[1]), bdd_and(x[6], bdd_not(x[4]))));
    const BddHandle two = bdd_or(bdd_and(x[0], x[1]), x[2]);
    for (const std::vector<std::string>& list : {std::vector<std::string>{wide}, all}) {
        GateMatcher matcher;
        matcher.gates = gate_ids(library, list);
        matcher.prepare(library, true, true);
        GateMatch m = match_function_to_gates(matcher, complete(f));
        ASSERT_EQ(match_name(library, m), wide);
        EXPECT_EQ(match_bubble_count(m), 3u);
        EXPECT_TRUE(match_implements(library, m, complete(f)));
        m = match_function_to_gates(matcher, complete(two));
        ASSERT_FALSE(!m.gate);
        EXPECT_TRUE(match_implements(library, m, complete(two)));
    }
    // Fewest bubbles: x0 ~x1 | ~x0 x1; x0 ~x1; the output of x0 | x1 inverted.
    GateMatcher matcher;
    matcher.gates = gate_ids(library, {wide});
    matcher.prepare(library, true, true);
    const std::pair<BddHandle, unsigned> small[] = {{bdd_xor(x[0], x[1]), 2},
                                                    {bdd_and(x[0], bdd_not(x[1])), 1},
                                                    {bdd_not(bdd_or(x[0], x[1])), 1}};
    for (const auto& [g, bubbles] : small) {
        const GateMatch m = match_function_to_gates(matcher, complete(g));
        ASSERT_EQ(match_name(library, m), wide);
        EXPECT_EQ(match_bubble_count(m), bubbles);
        EXPECT_TRUE(match_implements(library, m, complete(g)));
    }
}

namespace {

// A pseudo-random function of the inputs: each vertex ON with probability
// `on` in 1/8, else OFF, or neither (a don't-care) with probability `free`.
BDDCover random_target(const std::vector<BddHandle>& x, uint32_t& seed, unsigned on, unsigned free)
{
    BddHandle high = BddHandle::constant(false), low = BddHandle::constant(false);
    for (uint32_t v = 0; v < (1u << x.size()); ++v) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 16) & 7;
        BddHandle term = BddHandle::constant(true);
        for (size_t i = 0; i < x.size(); ++i)
            term = bdd_and(term, (v >> i) & 1 ? x[i] : bdd_not(x[i]));
        if (r < on)
            high = bdd_or(high, term);
        else if (r >= 8 - free)
            continue;
        else
            low = bdd_or(low, term);
    }
    return BDDCover(high, low);
}

// The search that skips cells against the one that tries every cell, on
// the list under the flags of prepare(): the same match for every target,
// and each match implements its target.
void expect_same_as_full_search(const GateLibrary& library, const std::vector<GateId>& list,
                                unsigned flags, const std::vector<BDDCover>& targets)
{
    GateMatcher quick, full;
    quick.gates = full.gates = list;
    full.skip_gates = false;
    quick.prepare(library, flags & 1, flags & 2);
    full.prepare(library, flags & 1, flags & 2);
    for (size_t k = 0; k < targets.size(); ++k) {
        const GateMatch a = match_function_to_gates(quick, targets[k]);
        const GateMatch b = match_function_to_gates(full, targets[k]);
        EXPECT_TRUE(same_match(a, b))
            << "target " << k << " flags " << flags << " " << library.name(list.front()) << ": "
            << a.to_string(library) << " / " << b.to_string(library);
        if (a.gate) {
            EXPECT_TRUE(match_implements(library, a, targets[k]));
        }
    }
}

}  // namespace

TEST(GateMatching, WideCellsSkippedOnlyWhereNoneMatches)
{
    // The cells of asynch.genlib of five to eight inputs, alone and all
    // together, against targets of four to seven inputs: sums of products as
    // the cells build them (matches), random ones (mostly none), with and
    // without don't-cares. Gates are skipped before their relation is built
    // where a part of the target needs cubes wider than the cell's, or more
    // of them; the full search skips nothing. The matches are the same.
    g_exit_status = 0;
    const GateLibrary library =
        load_gate_library((std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib").c_str());
    ASSERT_EQ(g_exit_status, 0);
    std::vector<std::vector<GateId>> lists{library.gates(true, 8)};
    for (const GateId gate : library.gates(true, 8))
        if (library.input_count(gate) >= 5)
            lists.push_back({gate});
    ASSERT_GE(lists.size(), 4u);
    std::vector<BDDCover> targets;
    uint32_t seed = 80;
    for (size_t n = 4; n <= 6; ++n) {
        const std::vector<BddHandle> x = bdd_variables(60, static_cast<unsigned>(n));
        const BddHandle sum = bdd_or(bdd_or(bdd_and(x[0], bdd_not(x[1])), bdd_and(x[2], x[3])),
                                     bdd_and(x[n - 1], x[1]));
        targets.push_back(complete(sum));
        targets.push_back(complete(bdd_not(sum)));
        targets.push_back(complete(bdd_and(sum, bdd_or(x[0], x[n - 2]))));
        for (unsigned k = 0; k < 3; ++k) {
            targets.push_back(random_target(x, seed, 4, 0));
            targets.push_back(random_target(x, seed, 2, 4));
            targets.push_back(random_target(x, seed, 1, 6));
        }
    }
    // Seven inputs: two wide products, whose OFF set takes twelve cubes of
    // two literals, and a sum of products that the widest cell holds.
    const std::vector<BddHandle> x = bdd_variables(60, 7);
    const BddHandle two_products =
        bdd_or(bdd_and(bdd_and(x[0], x[1]), x[2]),
               bdd_and(bdd_and(x[3], x[4]), bdd_and(x[5], bdd_not(x[6]))));
    targets.push_back(complete(two_products));
    targets.push_back(complete(bdd_not(two_products)));
    targets.push_back(
        complete(bdd_or(bdd_or(bdd_and(x[0], bdd_or(x[5], bdd_not(x[6]))), bdd_and(x[1], x[2])),
                        bdd_and(x[3], x[4]))));
    for (const std::vector<GateId>& list : lists)
        for (unsigned flags : {1u, 3u})
            expect_same_as_full_search(library, list, flags, targets);
}

TEST(GateMatching, TargetsThatPermuteOrNegateInputsShareRelations)
{
    // asynch.genlib's cells against targets of three to seven inputs, each
    // followed by copies with its inputs permuted, then some of them
    // negated, then the copy's parts exchanged (its complement): a relation
    // built for one target serves the copies, renamed, where the matcher may
    // invert inputs and the output; the full search builds each from its
    // target. Sums of products that the AND-OR cells hold (with negated
    // inputs, and one with a product of three), random targets with and
    // without don't-cares, and targets whose inputs are alike (symmetric,
    // or of one profile without being symmetric).
    g_exit_status = 0;
    const GateLibrary library =
        load_gate_library((std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib").c_str());
    ASSERT_EQ(g_exit_status, 0);
    uint32_t seed = 81;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    std::vector<BDDCover> targets;
    auto add_with_permutations = [&](const std::vector<BddHandle>& x, const BDDCover& target) {
        targets.push_back(target);
        for (unsigned k = 0; k < 3; ++k) {
            std::vector<BddHandle> permuted = x;
            for (size_t i = permuted.size(); i > 1; --i)
                std::swap(permuted[i - 1], permuted[next() % i]);
            if (k >= 1)
                for (BddHandle& input : permuted)
                    if (next() % 2)
                        input = bdd_not(input);
            std::vector<BddHandle> sigma;
            for (unsigned v = 0; v < 60 + x.size(); ++v)
                sigma.push_back(BddHandle::variable(v));
            for (size_t i = 0; i < x.size(); ++i)
                sigma[x[i].top_index()] = permuted[i];
            const BDDCover copy = bdd_cover_compose(target, sigma);
            targets.push_back(
                k < 2 ? copy : BDDCover(copy.er_minus, copy.qr_minus, copy.er_plus, copy.qr_plus));
        }
    };
    for (unsigned n = 3; n <= 7; ++n) {
        const std::vector<BddHandle> x = bdd_variables(60, n);
        add_with_permutations(x, random_target(x, seed, 4, 0));
        add_with_permutations(x, random_target(x, seed, 3, 2));
        BddHandle sum = BddHandle::constant(false);
        for (unsigned i = 0; i + 1 < n; i += 2)
            sum = bdd_or(sum, bdd_and(i % 4 ? x[i] : bdd_not(x[i]), x[i + 1]));
        if (n % 2)
            sum = bdd_or(sum, bdd_and(x[n - 1], x[0]));
        add_with_permutations(x, complete(sum));
        add_with_permutations(x, complete(bdd_not(sum)));
    }
    const std::vector<BddHandle> x = bdd_variables(60, 6);
    const BddHandle threes =
        bdd_or(bdd_and(bdd_and(x[0], x[1]), x[2]), bdd_and(bdd_and(x[3], bdd_not(x[4])), x[5]));
    add_with_permutations(x, complete(threes));
    const BddHandle cycle = bdd_or(bdd_or(bdd_and(x[0], x[1]), bdd_and(x[1], x[2])),
                                   bdd_or(bdd_and(x[2], x[3]), bdd_and(x[3], x[0])));
    add_with_permutations(x, complete(cycle));
    BddHandle all = BddHandle::constant(true);
    for (unsigned i = 0; i < 4; ++i)
        all = bdd_and(all, x[i]);
    add_with_permutations(x, complete(all));
    for (unsigned flags : {0u, 1u, 3u})
        expect_same_as_full_search(library, library.gates(true, 8), flags, targets);
}

TEST(GateMatching, CellsThatCannotImproveSkippedOnlyThere)
{
    // 33-4.genlib: ninety cells of up to nine inputs, most of them inverted
    // AND-OR forms whose function falls with every pin. Targets of three to
    // five inputs: random ones with and without don't-cares, unate ones that
    // need bubbles on such cells, and a function with feedback (excitation
    // and quiescent parts apart). Cells are skipped where even the fewest
    // bubbles they may take cannot beat the best match so far; the full
    // search skips nothing. The matches are the same.
    // With the buffer cell it lacks added, as -T needs.
    std::ifstream file(std::string(KX_TEST_DATA_DIR) + "/genlib/33-4.genlib");
    std::stringstream text;
    text << file.rdbuf() << "\nGATE \"buf\" 1 O=a;\nPIN * NONINV 1 999 1 0 1 0\n";
    g_exit_status = 0;
    const GateLibrary library = load_gate_library(write_library(text.str()).c_str());
    ASSERT_EQ(g_exit_status, 0);
    std::vector<BDDCover> targets;
    uint32_t seed = 334;
    for (unsigned n = 3; n <= 5; ++n) {
        const std::vector<BddHandle> x = bdd_variables(60, n);
        targets.push_back(random_target(x, seed, 4, 0));
        targets.push_back(random_target(x, seed, 3, 3));
        // Rises with x0 and x3, falls with x1 and x2.
        const BddHandle unate =
            bdd_and(bdd_not(x[2]), bdd_or(bdd_or(x[0], bdd_not(x[1])), x[n - 1]));
        targets.push_back(complete(unate));
        targets.push_back(complete(bdd_not(unate)));
    }
    const std::vector<BddHandle> x = bdd_variables(60, 4);
    const BddHandle nx[4] = {bdd_not(x[0]), bdd_not(x[1]), bdd_not(x[2]), bdd_not(x[3])};
    targets.emplace_back(bdd_and(bdd_and(nx[0], nx[1]), bdd_and(x[2], nx[3])),
                         bdd_and(bdd_and(nx[0], x[1]), x[2]), bdd_and(x[1], nx[2]),
                         bdd_and(nx[1], bdd_or(bdd_or(x[0], nx[2]), x[3])));
    for (unsigned flags = 0; flags < 4; ++flags)
        expect_same_as_full_search(library, library.gates(true, 9), flags, targets);
}

TEST(GateLibrary, LoadedLibrariesStayApart)
{
    // Two libraries with a gate "g" of different functions, both loaded:
    // the first is unchanged by the second, and a matcher prepared on one
    // and then on the other with the same names and flags matches each
    // library's own gate.
    const std::string and_text =
        std::string(kSmall) + "GATE g 3 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n";
    const std::string or_text =
        std::string(kSmall) + "GATE g 3 O=A+B;\nPIN * NONINV 1 999 1 .2 1 .2\n";
    g_exit_status = 0;
    const GateLibrary with_and = load_gate_library(write_library(and_text).c_str());
    const std::string or_name = testing::TempDir() + std::to_string(getpid()) + "_g1_or.genlib";
    FILE* f = std::fopen(or_name.c_str(), "w");
    std::fputs(or_text.c_str(), f);
    std::fclose(f);
    g_temp_files.push_back(or_name);
    const GateLibrary with_or = load_gate_library(or_name.c_str());
    ASSERT_EQ(g_exit_status, 0u);
    EXPECT_NE(with_and.serial(), with_or.serial());

    const std::vector<BddHandle> v = bdd_variables(0, 2);
    EXPECT_EQ(cover_to_bdd(with_and.covers(gate_id(with_and, "g")).er_plus, v),
              bdd_and(v[0], v[1]));
    EXPECT_EQ(cover_to_bdd(with_or.covers(gate_id(with_or, "g")).er_plus, v), bdd_or(v[0], v[1]));

    BddHandle a = BddHandle::variable(20), b = BddHandle::variable(21);
    const BddHandle conjunction = bdd_and(a, b), disjunction = bdd_or(a, b);
    auto matches = [](GateMatcher& m, const BddHandle& f) {
        return match_function_to_gates(m, BDDCover(f, bdd_not(f))).gate.has_value();
    };
    const struct {
        const GateLibrary* library;
        BddHandle own, other;
    } rounds[] = {{&with_and, conjunction, disjunction},
                  {&with_or, disjunction, conjunction},
                  {&with_and, conjunction, disjunction},
                  {&with_or, disjunction, conjunction}};
    // The same cells before "g": it has the same id in both.
    ASSERT_EQ(with_and.find("g"), with_or.find("g"));
    GateMatcher matcher;
    matcher.gates = {gate_id(with_and, "g")};
    for (const auto& r : rounds) {
        matcher.prepare(*r.library, false, false);
        EXPECT_TRUE(matches(matcher, r.own));
        EXPECT_FALSE(matches(matcher, r.other));
    }

    // A failed load gives a library without gates.
    testing::internal::CaptureStderr();
    const GateLibrary failed = load_gate_library("nofile.genlib");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(failed.find("g"));
    EXPECT_TRUE(failed.gates(true, 4).empty());
    EXPECT_TRUE(with_and.find("g"));
    g_exit_status = 0;
}
