/*
 * Checks gate libraries from loading to lookup: the built-in text and small inline texts become a
 * Library, whose gates are then found by name, grouped into classes by function, or chosen by
 * equation and type. The fixture owns the latest library, and the gate and class pointers taken
 * from it last only until the next load. Bad input has to leave no library at all. Two tests leave
 * this path: one hands records straight to build_library, the other turns gate networks into PLAs
 * and compares their truth tables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sis_test_util.h"

namespace {

// The path is joined from adjacent literals, so KX_TEST_DATA_DIR has to be a string literal. An
// unreadable file gives an empty text that still loads, and the gate count then reveals it.
std::string builtin_text()
{
    std::ifstream in(KX_TEST_DATA_DIR "/sis/builtin.genlib");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LibraryTest : public ::testing::Test {
protected:
    // Overwrites the held library even on failure, so afterwards library is null and not the one
    // loaded before.
    bool load_text(const std::string& text)
    {
        library = load_genlib_text(text);
        return library != nullptr;
    }

    // Turns the chosen gate into its name, and null into "none". An equation that can't be read
    // and one that no gate of this type matches give the same result. Needs a loaded library.
    std::string chosen(const char* equation, int type) const
    {
        LibGate* g = lib_choose_smallest_gate(library.get(), equation, type);
        return g ? lib_gate_name(g) : "none";
    }

    std::unique_ptr<Library> library;
};

}  // namespace

// Pins down the area, type and pins of each built-in gate, so a change to the file has to be made
// in this table as well.
TEST_F(LibraryTest, BuiltinTextLoadsEveryGate)
{
    ASSERT_TRUE(load_text(builtin_text()));
    Library* lib = library.get();
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->gates.size(), 35u);  // 34 gates and the wire
    ASSERT_TRUE(lib_get_gate(lib, "**wire**"));
    struct Row {
        const char* name;
        double area;
        int type;
        int inputs;  // network inputs, the latch pin included
        // Position of the feedback among the inputs, or -1. The value 2 with three inputs means
        // two ordinary pins followed by the fed-back one.
        int latch_pin;
    };
    const Row rows[] = {
        {"inv:combinational", 16, 4, 1, -1},     {"and2:combinational", 32, 4, 2, -1},
        {"and2_1:combinational", 32, 4, 2, -1},  {"nand2:combinational", 24, 4, 2, -1},
        {"nand2_1:combinational", 24, 4, 2, -1}, {"and3:combinational", 40, 4, 3, -1},
        {"nand3:combinational", 32, 4, 3, -1},   {"and4:combinational", 48, 4, 4, -1},
        {"nand4:combinational", 40, 4, 4, -1},   {"or2:combinational", 32, 4, 2, -1},
        {"or2_1:combinational", 32, 4, 2, -1},   {"nor2:combinational", 24, 4, 2, -1},
        {"or3:combinational", 40, 4, 3, -1},     {"nor3:combinational", 32, 4, 3, -1},
        {"or4:combinational", 48, 4, 4, -1},     {"nor4:combinational", 40, 4, 4, -1},
        {"aoi22:combinational", 40, 4, 4, -1},   {"aoi12:combinational", 32, 4, 3, -1},
        {"oai22:combinational", 40, 4, 4, -1},   {"oai12:combinational", 32, 4, 3, -1},
        {"ao22:combinational", 56, 4, 4, -1},    {"const1:combinational", 8, 4, 0, -1},
        {"const0:combinational", 8, 4, 0, -1},   {"delay:asynch", 0, 5, 1, -1},
        {"delay_inv:asynch", 16, 5, 1, -1},      {"sr_nand:asynch", 40, 5, 3, 2},
        {"sr_nor:asynch", 40, 5, 3, 2},          {"rs_nand:asynch", 40, 5, 3, 2},
        {"rs_nor:asynch", 40, 5, 3, 2},          {"c_element1:asynch", 40, 5, 3, 2},
        {"c_element0:asynch", 40, 5, 3, 2},      {"c_element2:asynch", 40, 5, 3, 2},
        {"gated_latch0:asynch", 40, 5, 3, 2},    {"gated_latch1:asynch", 40, 5, 3, 2},
    };
    for (const Row& r : rows) {
        LibGate* g = lib_get_gate(lib, r.name);
        ASSERT_TRUE(g) << r.name;
        // Exact comparison of doubles works here because the areas are whole numbers.
        EXPECT_EQ(lib_gate_area(g), r.area) << r.name;
        EXPECT_EQ(lib_gate_type(g), r.type) << r.name;
        EXPECT_EQ(lib_gate_num_in(g), r.inputs) << r.name;
        EXPECT_EQ(lib_gate_latch_pin(g), r.latch_pin) << r.name;
        EXPECT_TRUE(lib_gate_class(g));
    }
    // The last argument selects inputs with 1 and outputs with 0. The fed-back C_NEXT is listed as
    // an input after the two real pins.
    LibGate* c0 = lib_get_gate(lib, "c_element0:asynch");
    EXPECT_EQ(lib_gate_pin_name(c0, 0, 1), "A");
    EXPECT_EQ(lib_gate_pin_name(c0, 1, 1), "B");
    EXPECT_EQ(lib_gate_pin_name(c0, 2, 1), "C_NEXT");
    EXPECT_EQ(lib_gate_pin_name(c0, 0, 0), "C");
    // rs_nand names R first in its function but S first in its pins.
    LibGate* rs = lib_get_gate(lib, "rs_nand:asynch");
    EXPECT_EQ(lib_gate_pin_name(rs, 0, 1), "S");
    EXPECT_EQ(lib_gate_pin_name(rs, 1, 1), "R");
    EXPECT_EQ(lib_get_gate(lib, "xor:combinational"), nullptr);  // commented out
    // Every gate here has its own function: 35 classes, first gate first.
    std::vector<LibClass*> classes = lib_gen_classes(lib);
    // The wire has a class of its own, which makes 35 with the 34 gates.
    EXPECT_EQ(classes.size(), 35u);
    // A class has no network of its own: it shares that of its first gate, so the two pointers are
    // equal.
    for (LibClass* c : classes)
        EXPECT_EQ(lib_class_network(c), lib_gate_network(lib_class_gates(c).front()));
}

// Matching ignores input names and input order, and among the gates that fit, the smallest area
// wins. The type has to match too: the NAND found under type 4 gives "none" under type 5.
TEST_F(LibraryTest, SmallestGateByEquation)
{
    ASSERT_TRUE(load_text(builtin_text()));
    struct Case {
        const char* equation;
        int type;
        const char* gate;
    };
    // !(!i1+i2) is i1*!i2, and !i1*i2 is the same function with its inputs swapped, so both find
    // and2_1.
    const Case cases[] = {
        {"o=!(i1*i2);", 4, "nand2:combinational"},
        {"o=!(!i1+i2);", 4, "and2_1:combinational"},
        // i1 + i2' is nand2_1 with its pins swapped, smaller than or2_1.
        {"o=!(!i1*i2);", 4, "nand2_1:combinational"},
        {"o=0;", 4, "const0:combinational"},
        {"o=1;", 4, "const1:combinational"},
        {"o=!(i1*i2);", 5, "none"},
        {"o=i1+i2;", 4, "or2:combinational"},
        {"o=!(i1+i2);", 4, "nor2:combinational"},
        {"o=!i1*i2;", 4, "and2_1:combinational"},
        {"o=i1;", 5, "delay:asynch"},
        {"o=!i1;", 4, "inv:combinational"},
        {"o=i1*i2;", 4, "and2:combinational"},
        {"o=!(i1 i2;", 4, "none"},
    };
    // The last equation lacks a closing parenthesis, and the choice must answer "none" for it too.
    for (const Case& c : cases)
        EXPECT_EQ(chosen(c.equation, c.type), c.gate) << c.equation << " type " << c.type;
}

// !(!P+!Q) equals P*Q, so big and small are one function despite different pin names and spelling.
TEST_F(LibraryTest, ClassesGroupEqualFunctionsAndPreferTheSmallest)
{
    const char* text =
        "GATE big 10 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n"
        "GATE small 5 Y=!(!P+!Q);\nPIN P NONINV 1 999 1 .2 1 .2\nPIN Q NONINV 1 999 1 .2 1 .2\n"
        "GATE zero 1 O=CONST0;\n";
    ASSERT_TRUE(load_text(text));
    Library* lib = library.get();
    LibGate* big = lib_get_gate(lib, "big");
    LibGate* small = lib_get_gate(lib, "small");
    ASSERT_TRUE(big && small);
    EXPECT_EQ(lib_gate_class(big), lib_gate_class(small));
    // The class lists its gates in load order, so big stays in front although small has the lower
    // area; the choice at the end has to compare areas and can't just take the first gate.
    EXPECT_EQ(lib_class_gates(lib_gate_class(big)).front(), big);
    EXPECT_EQ(lib_gen_classes(lib).size(), 3u);  // and, constant, wire
    EXPECT_EQ(chosen("o=i2*i1;", 4), "small");
}

// Covers whether a text is refused, not where the error lies. One bad line has to discard the
// whole library, including sound cells before it.
TEST_F(LibraryTest, MalformedTextsFail)
{
    const char* bad[] = {
        "GATE a 1 O=A\nPIN * INV 1 999 1 .2 1 .2\n",          // missing ';'
        "GATE a 1 O=A;\nPIN * INV 1 999 1 .2 1 .2\nFOO x\n",  // unknown keyword
        "GATE a 1 O=!(A;\nPIN * INV 1 999 1 .2 1 .2\n",       // unbalanced
        "GATE a 1 O=A)*B;\nPIN * INV 1 999 1 .2 1 .2\n",
        "GATE a 1 O=A*B;\nPIN A INV 1 999 1 .2 1 .2\nPIN C INV 1 999 1 .2 1 .2\n",  // unknown input
        "GATE a 1 O=A*B;\nPIN A INV 1 999 1 .2 1 .2\n",                  // input without pin
        "GATE a x1 O=A;\nPIN * INV 1 999 1 .2 1 .2\n",                   // non-numeric area
        "GATE a 1 O=A;\nPIN * INV 1 999 1 .2 1 q\n",                     // non-numeric delay
        "GATE a 1 O=A;\nPIN * SIDEWAYS 1 999 1 .2 1 .2\n",               // bad phase
        "GATE \"a 1 O=A;\n",                                             // unterminated quote
        "GATE a 1 O=A;\nPIN * INV 1 999 1 .2 1 .2\nSEQ O ANY ASYNCH\n",  // SEQ after GATE
        "LATCH l 1 Q=D*Q_NEXT;\nPIN D NONINV 1 999 1 .2 1 .2\nSEQ Q Q_NEXT SOMETIMES\n",
        "LATCH l 1 Q=D;\nPIN D NONINV 1 999 1 .2 1 .2\nSEQ X ANY ASYNCH\n",  // wrong output
        "GATE a 1 O=A&B;\nPIN * INV 1 999 1 .2 1 .2\n",
        "GATE a 1 O=A;\nCLOCK x\n",
        "GATE a 1e999 O=A;\nPIN * INV 1 999 1 .2 1 .2\n",
        "GATE",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(load_text(text)) << text;
        EXPECT_EQ(library.get(), nullptr) << text;
    }
    EXPECT_TRUE(load_text(""));  // an empty library holds only the wire
    EXPECT_EQ(library.get()->gates.size(), 1u);
}

// The seed is fixed, so the same bytes are tried on each run and a failure can be repeated.
TEST_F(LibraryTest, RandomBytesFailWithoutHarm)
{
    std::mt19937 rng(1);
    // About a million bytes, created at full length and then filled, so NUL bytes can occur
    // anywhere in the text.
    std::string noise(1 << 20, '\0');
    // rng() returns 32 bits and the cast keeps the lowest eight, so a byte can take any value.
    for (char& c : noise)
        c = static_cast<char>(rng());
    // The good gate used next is a constant without inputs and needs no PIN line. It would load
    // alone, so the failure has to come from the noise behind it.
    EXPECT_FALSE(load_text(noise));
    // Noise after a good gate, and printable noise, fail too.
    EXPECT_FALSE(load_text("GATE a 1 O=CONST0;\n" + noise.substr(0, 4096)));
    std::string printable(4096, ' ');
    // Gives codes 32 to 126, the printable ASCII range. There is no line break among them, so the
    // text is one long line.
    for (char& c : printable)
        c = static_cast<char>(' ' + rng() % 95);
    EXPECT_FALSE(load_text(printable));
}

// Goes around the text reader and hands build_library finished records, which therefore has to
// check them itself.
TEST_F(LibraryTest, MalformedRecordsFail)
{
    // Fills in a record that is sound except for what the caller passes. The equation refers to
    // inputs by placeholder, where index 0 stands for the first entry of inputs.
    auto record = [](std::string equation, std::vector<std::string> inputs) {
        GateRecord r;
        r.name = "a";
        r.area = 1;
        r.output = "O";
        r.equation = std::move(equation);
        r.inputs = std::move(inputs);
        return r;
    };
    // Its equation uses only the first input, so the refusal must come from the length of the
    // list. The list has to be filled before the array below is built, because the array takes a
    // copy.
    GateRecord wide = record("o=" + genlib_input_placeholder(0) + ";", {});
    for (int i = 0; i < 4097; ++i)
        wide.inputs.push_back("A" + std::to_string(i));
    const GateRecord bad[] = {
        record("o=" + genlib_input_placeholder(0) + ";x;", {"A"}),  // not an equation
        record("o=" + genlib_input_placeholder(1) + ";", {"A"}),    // an input not listed
        wide,                                                       // too many inputs
    };
    const GateRecord good = record("o=" + genlib_input_placeholder(0) + ";", {"A"});
    // Shows that good is accepted alone, so a failure of {good, r} can only be due to r.
    ASSERT_TRUE(build_library({good}));
    for (const GateRecord& r : bad) {
        // One bad record fails the whole build, and must do so with or without a sound one before
        // it.
        EXPECT_FALSE(build_library({good, r})) << r.equation;
        EXPECT_FALSE(build_library({r})) << r.equation;
    }
}

TEST_F(LibraryTest, GateNetworkToPla)
{
    ASSERT_TRUE(load_text(builtin_text()));
    LibGate* g = lib_get_gate(library.get(), "c_element0:asynch");
    // Sets a size that differs from the gate's input count, so the size of 3 checked below has to
    // come from the conversion.
    define_cube_size(64);
    PlaPtr pla = network_to_pla(*lib_class_network(lib_gate_class(g)));
    ASSERT_TRUE(pla);
    EXPECT_EQ(pla->input_labels, (std::vector<std::string>{"A", "B", "C_NEXT"}));
    EXPECT_EQ(sis_cube.size, 3);
    // C = A B + (A + B) C_NEXT
    std::vector<bool> t = truth_of(*pla->on);
    // Minterm 3 (A and B) is true without C_NEXT, 4 (C_NEXT alone) is false, and 5 (A and C_NEXT)
    // is true.
    for (uint32_t m = 0; m < 8; ++m) {
        bool a = m & 1, b = m & 2, c = m & 4;
        EXPECT_EQ(t[m], (a && b) || ((a || b) && c)) << m;
    }
    // Takes the caller's own pointer and has to reset it, which the next line checks.
    discard_pla(pla);
    EXPECT_EQ(pla, nullptr);
    // The rs_nand network follows its pin order S, R, Q_NEXT.
    PlaPtr rs = network_to_pla(*lib_gate_network(lib_get_gate(library.get(), "rs_nand:asynch")));
    std::vector<bool> tr = truth_of(*rs->on);
    // Minterm 2 (R alone) is false and 7 (all three set) is true. If S and R were swapped, minterm
    // 1 would be false instead of true.
    for (uint32_t m = 0; m < 8; ++m) {
        bool s = m & 1, r = m & 2, q = m & 4;
        EXPECT_EQ(tr[m], !r || (s && q)) << m;
    }
}
