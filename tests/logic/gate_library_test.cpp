#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "boolean/bdd_operations.h"
#include "logic/bdd_conversions.h"
#include "logic/cube_text.h"
#include "logic/gate_library.h"
#include "logic/gate_matching.h"
#include "runtime/exit_status.h"
#include "runtime/globals.h"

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
    load_gate_library(nullptr);
    EXPECT_EQ(g_exit_status, 0u);
    EXPECT_EQ(*g_cheapest_inverter, "inv:combinational");
    EXPECT_EQ(*g_cheapest_buffer, "delay:asynch");
    EXPECT_EQ(g_inverter_area, 16.0);
    EXPECT_EQ(g_area_per_literal, 8.0);
    EXPECT_EQ(g_area_offset, 8.0);
}

TEST(GateLibrary, AreaModelOfOtherLibraries)
{
    struct Case { std::string extra; double per_literal, offset; };
    const Case cases[] = {
        {"", 1.0, 1.0},  // no NAND/NOR: half the inverter
        {"GATE nand 6 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\n", 4.0, 0.0},
    };
    for (const Case& c : cases) {
        g_exit_status = 0;
        load_gate_library(write_library(kSmall + c.extra).c_str());
        EXPECT_EQ(g_exit_status, 0u) << c.extra;
        EXPECT_EQ(g_inverter_area, 2.0);
        EXPECT_EQ(g_area_per_literal, c.per_literal) << c.extra;
        EXPECT_EQ(g_area_offset, c.offset) << c.extra;
    }
}

TEST(GateLibrary, LoadErrorsLeaveGlobalsUnset)
{
    struct Case { std::string text; std::string message; };
    const Case cases[] = {
        {"", "\nError: cannot open \"nofile.genlib\" for input\n"},
        {"GATE x 1 O=A*;\n", "\nError: incorrect syntax of @\n"},
        {"GATE x 1 O=!(A*B*C+D*E*F+G*H*I+J*K*L+M*N*P+Q*R*S+T*U*V+W*X*Y+Z*AA*AB+AC*AD*AE);\n",
         "\nError: incorrect syntax of @: the gate function is too large\n"},
        {"GATE one 1 O=CONST1;\nGATE buf 1 O=A;\nPIN * NONINV 1 999 1 .2 1 .2\nGATE inv 2 O=!A;\nPIN * INV 1 999 1 .2 1 "
         ".2\nGATE and 5 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n",
         "\nError: the gate \"const0\" is not in the library\n"},
        {"GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\nGATE buf 1 O=A;\nPIN * NONINV 1 999 1 .2 1 .2\nGATE inv 0 O=!A;\nPIN "
         "* INV 1 999 1 .2 1 .2\nGATE and 5 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n",
         "\nError: the inverter \"inv\" has no positive area\n"},
    };
    for (const Case& c : cases) {
        load_gate_library(nullptr);
        std::string name = c.text.empty() ? "nofile.genlib" : write_library(c.text);
        std::string expected = c.message;
        if (auto at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, name);
        g_exit_status = 0;
        testing::internal::CaptureStderr();
        load_gate_library(name.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
        EXPECT_EQ(g_exit_status, 2u);
        EXPECT_FALSE(g_cheapest_buffer.has_value());
        EXPECT_FALSE(g_cheapest_inverter.has_value());
        EXPECT_EQ(g_inverter_area, -1.0);
        EXPECT_EQ(g_area_per_literal, -1.0);
        EXPECT_EQ(g_area_offset, -1.0);
    }
    g_exit_status = 0;
}

TEST(GateLibrary, BuiltInGatesAndUsableList)
{
    g_exit_status = 0;
    load_gate_library(nullptr);
    struct Row { const char* name; double area; unsigned inputs; bool sequential; };
    const Row rows[] = {
        {"inv:combinational", 16, 1, false},  {"and2_1:combinational", 32, 2, false},
        {"nand4:combinational", 40, 4, false}, {"aoi12:combinational", 32, 3, false},
        {"ao22:combinational", 56, 4, false},  {"const0:combinational", 8, 0, false},
        {"delay:asynch", 0, 1, true},          {"delay_inv:asynch", 16, 1, true},
        {"c_element0:asynch", 40, 2, true},    {"gated_latch1:asynch", 40, 2, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(gate_input_count(r.name), r.inputs) << r.name;
        EXPECT_EQ(gate_is_sequential(r.name), r.sequential) << r.name;
        EXPECT_EQ(gate_class_min_area(r.name), r.area) << r.name;
    }
    EXPECT_EQ(library_gate_names(true, 4).size(), 34u);
    EXPECT_TRUE(gate_is_preferable(std::string("inv:combinational"), std::string("delay_inv:asynch")));
    EXPECT_TRUE(gate_is_preferable(std::string("nand2:combinational"), std::string("nor2:combinational")));

    std::vector<std::string> names = library_gate_names(false, 2);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "delay:asynch");
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_LE(gate_input_count(names[i]), 2u) << names[i];
        if (names[i] != "delay:asynch") {
            EXPECT_FALSE(gate_is_sequential(names[i])) << names[i];
        }
        if (i) {
            EXPECT_FALSE(gate_is_preferable(names[i], names[i - 1])) << names[i];
        }
    }
}

TEST(GateLibrary, CoversOfGates)
{
    g_exit_status = 0;
    load_gate_library(nullptr);
    std::vector<BddHandle> v = bdd_variables(0, 2);
    BddHandle a = v[0], b = v[1];
    CoverQuad c = gate_covers("c_element0:asynch");
    EXPECT_EQ(c.er_plus.variable_count, 2u);
    EXPECT_EQ(cover_to_bdd(c.er_plus, v), bdd_and(a, b));
    EXPECT_EQ(cover_to_bdd(c.qr_plus, v), bdd_or(a, b));
    EXPECT_EQ(cover_to_bdd(c.er_minus, v), bdd_and(bdd_not(a), bdd_not(b)));
    EXPECT_EQ(cover_to_bdd(c.qr_minus, v), bdd_or(bdd_not(a), bdd_not(b)));
    CoverQuad o = gate_covers("or2_1:combinational");
    EXPECT_EQ(cover_to_bdd(o.er_plus, v), bdd_or(a, bdd_not(b)));
    EXPECT_EQ(cover_to_bdd(o.er_minus, v), bdd_and(bdd_not(a), b));
    CoverQuad zero = gate_covers("const0:combinational");
    EXPECT_EQ(zero.er_plus.size(), 0u);
    EXPECT_EQ(zero.qr_minus.size(), 1u);
}

TEST(GateLibrary, CubeCofactor)
{
    struct Case { const char* cube; const char* restriction; const char* result; };
    const Case cases[] = {{"1-0", "-0-", "10"}, {"1-0", "0--", nullptr}, {"-1", "1-", "1"}, {"01", "01", ""}};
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
    load_gate_library(nullptr);
    BddHandle a = BddHandle::variable(20), b = BddHandle::variable(21);
    BddHandle f = bdd_and(bdd_not(a), bdd_not(b));

    GateMatcher plain;
    plain.gate_names = {"nor2:combinational", "and2:combinational"};
    plain.prepare(false, false);
    GateMatch m = match_function_to_gates(plain, BDDCover(f, bdd_not(f)));
    EXPECT_EQ(m.gate_name, "nor2:combinational");
    ASSERT_EQ(m.input_functions.size(), 2u);
    EXPECT_FALSE(m.output_inverted);
    EXPECT_EQ(bdd_not(bdd_or(m.input_functions[0], m.input_functions[1])), f);

    GateMatcher inverting;
    inverting.gate_names = {"inv:combinational", "nor2:combinational", "and2:combinational"};
    inverting.prepare(true, true);
    m = match_function_to_gates(inverting, BDDCover(f, bdd_not(f)));
    EXPECT_EQ(m.gate_name, "nor2:combinational");
    EXPECT_EQ(match_cost(m), 24.0);
    EXPECT_EQ(m.to_string().rfind("Gate: nor2:combinational, area: 24.000000, inputs: ", 0), 0u);

    // a AND b through and2_1 needs a bubble; and2 needs none and wins.
    BddHandle g = bdd_and(a, b);
    GateMatcher two;
    two.gate_names = {"and2_1:combinational", "and2:combinational"};
    two.prepare(true, true);
    m = match_function_to_gates(two, BDDCover(g, bdd_not(g)));
    EXPECT_EQ(m.gate_name, "and2:combinational");
    EXPECT_EQ(match_bubble_count(m), 0u);

    // A one-input target on a two-input AND: the other pin tied to one.
    GateMatcher tie;
    tie.gate_names = {"and2:combinational"};
    tie.prepare(false, false);
    m = match_function_to_gates(tie, BDDCover(a, bdd_not(a)));
    ASSERT_EQ(m.gate_name, "and2:combinational");
    EXPECT_EQ(bdd_and(m.input_functions[0], m.input_functions[1]), a);

    EXPECT_EQ(GateMatch().to_string(), "UNSUCCESSFUL MATCH");
}

TEST(GateMatching, TooManyInputs)
{
    g_exit_status = 0;
    load_gate_library(nullptr);
    BddHandle f = bdd_and(BddHandle::variable(20), bdd_and(BddHandle::variable(21), BddHandle::variable(22)));
    for (std::vector<std::string> names : {std::vector<std::string>{"nand2:combinational"}, std::vector<std::string>{}}) {
        GateMatcher matcher;
        matcher.gate_names = names;
        matcher.prepare(true, true);
        uint32_t verbosity = g_verbosity;
        g_verbosity = 5;
        testing::internal::CaptureStderr();
        GateMatch m = match_function_to_gates(matcher, BDDCover(f, bdd_not(f)));
        std::string err = testing::internal::GetCapturedStderr();
        g_verbosity = verbosity;
        EXPECT_TRUE(m.gate_name.empty());
        EXPECT_NE(err.find("\nNo match found - too many inputs"), std::string::npos);
    }
}
