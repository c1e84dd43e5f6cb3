// The GENLIB reader on the SIS libraries of tests/data/genlib and on
// malformed variants of their lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "sis_test_util.h"

namespace {

// Reads the whole file into a string. A file that can't be opened gives an empty string, which the
// reader accepts as a library with only the wire, so a wrong path shows up in the gate count and
// not as a load error.
std::string library_text(const std::string& file)
{
    std::ifstream in(std::string(KX_TEST_DATA_DIR) + "/genlib/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Walks the gate list itself, because lib_get_gate returns a single gate and can't show that
// several share a name.
size_t gates_named(const Library& lib, const std::string& name)
{
    size_t n = 0;
    for (const auto& g : lib.gates)
        n += g->name == name ? 1 : 0;
    return n;
}

using Function = std::function<bool(const std::vector<bool>&)>;

// The gate's function, evaluated on its network, equals f on every input
// combination (inputs in pin order, the latch pin last).
void expect_function(const LibGate* g, const Function& f)
{
    // The cube size is global state that network_to_pla changes, so it is set anew before each
    // conversion and a check doesn't depend on the gate converted before it.
    define_cube_size(64);
    PlaPtr pla = network_to_pla(*lib_gate_network(g));
    ASSERT_TRUE(pla) << g->name;
    // This count includes the latch pin, so a latch with two pins and feedback has n = 3 and eight
    // minterms.
    const int n = lib_gate_num_in(g);
    // Must hold before the loop: the table is indexed up to 2^n - 1, and f expects exactly n
    // values.
    ASSERT_EQ(static_cast<int>(pla->input_labels.size()), n) << g->name;
    std::vector<bool> table = truth_of(*pla->on);
    for (uint32_t m = 0; m < (1u << n); ++m) {
        // Spreads m over a vector with pin i at position i. For n = 3 and m = 5 it holds true,
        // false, true.
        std::vector<bool> in;
        for (int i = 0; i < n; ++i)
            in.push_back((m >> i) & 1);
        EXPECT_EQ(table[m], f(in)) << g->name << " minterm " << m;
    }
    // Frees the PLA and leaves the pointer null.
    discard_pla(pla);
}

// Owns the library of the latest load. Gates and classes taken from it are plain pointers into it,
// so a further load in the same test makes them invalid.
class GenlibReaderTest : public ::testing::Test {
protected:
    // Replaces the held library in every case: a failed load leaves null and not the library from
    // before. where may be null if the caller doesn't need the position of the error.
    bool load_genlib_text(const std::string& text, std::string* where = nullptr)
    {
        // The leading :: selects the free function. Without it the name would resolve to this
        // member, which would call itself.
        library = ::load_genlib_text(text, where);
        return library != nullptr;
    }

    std::unique_ptr<Library> library;
};

}  // namespace

// Loads each library file and holds chosen cells against a table of their area, type, pins and
// function. The area comparison can be exact because the areas listed are whole numbers.
TEST_F(GenlibReaderTest, SisLibrariesLoad)
{
    struct Row {
        const char* name;
        double area;
        int type;
        std::vector<std::string> pins;  // network inputs: the pins, then the latch pin
        // Index of the fed-back input within pins, or -1 if the cell has none. For dff_enable it
        // is 2, the position of Q_NEXT.
        int latch_pin;
        const char* output;
        // Indexed like pins. Null skips the function check, as for the constants, which have no
        // inputs.
        Function function;
    };
    // The trailing underscore keeps this row type from hiding Library, which the loop below needs.
    struct Library_ {
        const char* file;
        // Counts the cells of the file alone; the loader adds the wire to them.
        size_t cells;
        std::vector<Row> rows;
    };
    using V = const std::vector<bool>&;
    // For latches the last value in x is the present state and the result is the next one. With J
    // = K = 1 the jk_ff row returns !K = 0 from state 1 and J = 1 from state 0, so it toggles.
    const Library_ libraries[] = {
        {"asynch.genlib",
         50,
         {
             {"inv:combinational", 16, 4, {"1A"}, -1, "O", [](V x) { return !x[0]; }},
             {"and2:combinational",
              32,
              4,
              {"1A", "1B"},
              -1,
              "O2",
              [](V x) { return x[0] && x[1]; }},
             {"aoi12:combinational",
              32,
              4,
              {"1A", "2B", "2C"},
              -1,
              "O",
              [](V x) { return !(x[0] || (x[1] && x[2])); }},
             {"invor:combinational",
              32,
              4,
              {"1A", "2B"},
              -1,
              "O",
              [](V x) { return x[0] || !x[1]; }},
             {"mux2:combinational",
              48,
              4,
              {"1D1", "2D2", "3SEL"},
              -1,
              "O",
              [](V x) { return x[2] ? x[0] : x[1]; }},
             {"const1:combinational", 8, 4, {}, -1, "O", nullptr},
             {"dff:active_high", 80, LATCH_ACTIVE_HIGH, {"D"}, -1, "Q", [](V x) { return x[0]; }},
             {"dff:active_low", 80, LATCH_ACTIVE_LOW, {"D"}, -1, "Q", nullptr},
             {"dff_enable:rising_edge",
              100,
              LATCH_RISING_EDGE,
              {"D", "E", "Q_NEXT"},
              2,
              "Q",
              [](V x) { return x[1] ? x[0] : x[2]; }},
             // SEQ names D as the fed-back input.
             {"dff_reset:rising_edge",
              104,
              LATCH_RISING_EDGE,
              {"R", "D"},
              1,
              "Q",
              [](V x) { return x[1] && !x[0]; }},
             // The file says RISING_EDGE for its falling-edge cells.
             {"jk_ff:falling_edge",
              100,
              LATCH_RISING_EDGE,
              {"J", "K", "Q_NEXT"},
              2,
              "Q",
              [](V x) { return x[2] ? !x[1] : x[0]; }},
             {"delay:asynch", 10000, LATCH_ASYNCH, {"D"}, -1, "Q", [](V x) { return x[0]; }},
             {"sr_nand:asynch",
              40,
              LATCH_ASYNCH,
              {"S", "R", "Q_NEXT"},
              2,
              "Q",
              [](V x) { return !x[0] || (x[1] && x[2]); }},
             {"c_element2:asynch",
              50,
              LATCH_ASYNCH,
              {"A", "B", "C_NEXT"},
              2,
              "C",
              [](V x) { return (x[0] && x[1]) || ((x[0] || x[1]) && x[2]); }},
             {"gated_latch2:asynch",
              40,
              LATCH_ASYNCH,
              {"D", "G", "Q_NEXT"},
              2,
              "Q",
              [](V x) { return x[1] ? x[0] : x[2]; }},
         }},
        {"mcnc.genlib",
         22,
         {
             {"inv1", 1, 4, {"a"}, -1, "O", [](V x) { return !x[0]; }},
             {"xor", 5, 4, {"a", "b"}, -1, "O", [](V x) { return x[0] != x[1]; }},
             {"oai22",
              4,
              4,
              {"a", "b", "c", "d"},
              -1,
              "O",
              [](V x) { return !((x[0] || x[1]) && (x[2] || x[3])); }},
             {"zero", 0, 4, {}, -1, "O", nullptr},
         }},
        {"33-4.genlib",
         89,
         {
             {"!a", 2, 4, {"a"}, -1, "O", [](V x) { return !x[0]; }},
             {"(a(b+c))'",
              4,
              4,
              {"a", "b", "c"},
              -1,
              "O",
              [](V x) { return !(x[0] && (x[1] || x[2])); }},
             {"(abc+def+ghi)'",
              10,
              4,
              {"a", "b", "c", "d", "e", "f", "g", "h", "i"},
              -1,
              "O",
              [](V x) {
                  // Nine inputs make this the largest check in the table, with 2^9 = 512 minterms.
                  return !((x[0] && x[1] && x[2]) || (x[3] && x[4] && x[5]) ||
                           (x[6] && x[7] && x[8]));
              }},
         }},
        {"example.genlib",
         19,
         {
             {"inv1", 2, 4, {"a"}, -1, "O", [](V x) { return !x[0]; }},
             {"mux21", 4, 4, {"a", "b", "s"}, -1, "O", [](V x) { return x[2] ? x[0] : x[1]; }},
             {"one", 0, 4, {}, -1, "O", nullptr},
         }},
        {"const.genlib",
         2,
         {{"zero", 0, 4, {}, -1, "O", nullptr}, {"one", 0, 4, {}, -1, "O", nullptr}}},
    };
    for (const Library_& l : libraries) {
        // Receives the line and reason of a failed load, which the assertion prints.
        std::string where;
        ASSERT_TRUE(load_genlib_text(library_text(l.file), &where)) << l.file << ": " << where;
        // Valid for this round only, since the next load frees the library it points to.
        Library* lib = library.get();
        ASSERT_TRUE(lib);
        EXPECT_EQ(lib->gates.size(), l.cells + 1) << l.file;  // and the wire
        for (const Row& r : l.rows) {
            // Looks the cell up by name, which gives the first one if the file has several; the
            // expected values in the row must therefore be those of the first.
            const LibGate* g = lib_get_gate(lib, r.name);
            ASSERT_TRUE(g) << l.file << " " << r.name;
            EXPECT_EQ(lib_gate_area(g), r.area) << r.name;
            EXPECT_EQ(lib_gate_type(g), r.type) << r.name;
            EXPECT_EQ(lib_gate_latch_pin(g), r.latch_pin) << r.name;
            // With 1 as its last argument lib_gate_pin_name numbers the inputs, and with 0 the
            // outputs, so the output is read as pin 0 of kind 0.
            std::vector<std::string> pins;
            for (int k = 0; k < lib_gate_num_in(g); ++k)
                pins.push_back(lib_gate_pin_name(g, k, 1));
            EXPECT_EQ(pins, r.pins) << r.name;
            EXPECT_EQ(lib_gate_pin_name(g, 0, 0), r.output) << r.name;
            // Relies on the pin order compared above: f reads its values by position, so a swapped
            // pair of pins can fail here as well.
            if (r.function)
                expect_function(g, r.function);
        }
    }
}

// A name is not a unique key. Cells that share one are all kept, and lookup goes by file order and
// not by area, while classes go by function and ignore the name.
TEST_F(GenlibReaderTest, CellsOfOneNameAreKeptAndTheFirstIsFound)
{
    // Two factored forms of xor, then a cheaper cell of the same name.
    const std::string text =
        "GATE xor 5 O=a*!b+!a*b;\nPIN * UNKNOWN 2 999 1.9 0.5 1.9 0.5\n"
        "GATE xor 5 O=!(a*b+!a*!b);\nPIN * UNKNOWN 2 999 1.9 0.5 1.9 0.5\n"
        "GATE xor 3 O=!a;\nPIN * INV 1 999 1 .2 1 .2\n";
    // The first two cells agree on each input, for example a = 1, b = 0 gives 1 in both. The third
    // is an inverter despite its name.
    ASSERT_TRUE(load_genlib_text(text));
    Library* lib = library.get();
    EXPECT_EQ(gates_named(*lib, "xor"), 3u);
    const LibGate* first = lib_get_gate(lib, "xor");
    // The first cell wins although the third has the smaller area of 3. front() is a cell of the
    // text, so the wire doesn't come first.
    ASSERT_EQ(first, lib->gates.front().get());
    // The two forms share a function class; the inverter has its own.
    EXPECT_EQ(lib_gate_class(lib->gates[1].get()), lib_gate_class(first));
    EXPECT_NE(lib_gate_class(lib->gates[2].get()), lib_gate_class(first));

    ASSERT_TRUE(load_genlib_text(library_text("asynch.genlib")));
    // The load above freed the previous library. lib has to be fetched again, and first must not
    // be used from here on.
    lib = library.get();
    EXPECT_EQ(gates_named(*lib, "c_element2:asynch"), 2u);
    EXPECT_EQ(gates_named(*lib, "xorbar:combinational"), 2u);
    // Both c_element2 forms and c_element1 are one function.
    const LibGate* c1 = lib_get_gate(lib, "c_element1:asynch");
    // Needed before the class is read through c1 in the next step.
    ASSERT_TRUE(c1);
    EXPECT_EQ(lib_class_gates(lib_gate_class(c1)).size(), 3u);
}

// Each text holds one cell, whose pin names and full truth table are compared, so a wrong
// precedence or pin order shows up as a wrong minterm.
TEST_F(GenlibReaderTest, FormsTheFormatAllows)
{
    using V = const std::vector<bool>&;
    struct Case {
        const char* text;
        // The expected order decides what x[0], x[1] and so on mean in the function. In the second
        // case y has its PIN line first and is bit 0, so the only true minterm is 2 (y = 0, x =
        // 1), although the equation names x first.
        std::vector<std::string> pins;
        // The last case shows only that the number forms are accepted and the function is right;
        // the values read from them are not compared.
        Function function;
    } cases[] = {
        // AND by juxtaposition, postfix complement, a quoted cell name with
        // blanks and '#', a comment after the function.
        {"GATE \"a b#c\" 1 O=a b' + (c+d)'; # and-or\nPIN * UNKNOWN 1 999 1 .2 1 .2\n",
         {"a", "b", "c", "d"},
         [](V x) { return (x[0] && !x[1]) || !(x[2] || x[3]); }},
        // Named pins set the pin order.
        {"GATE g 1 O=x*!y;\nPIN y INV 1 999 1 .2 1 .2\nPIN x NONINV 1 999 1 .2 1 .2\n",
         {"y", "x"},
         [](V x) { return x[1] && !x[0]; }},
        // A latch without SEQ feeds back through OUT_NEXT; CONSTRAINT and
        // CONTROL in either order.
        {"LATCH l 2 Q=D+Q_NEXT;\nPIN D NONINV 1 999 1 .2 1 .2\n",
         {"D", "Q_NEXT"},
         [](V x) { return x[0] || x[1]; }},
        {"LATCH l 2 Q=D*G+Q*!G;\nPIN * UNKNOWN 1 999 1 .2 1 .2\nSEQ Q Q ACTIVE_HIGH\nCONSTRAINT D .1 .1\n"
         "CONSTRAINT G .1 .1\nCONTROL CK 1 999 1 .2 1 .2\n",
         {"D", "G", "Q"},
         [](V x) { return x[1] ? x[0] : x[2]; }},
        // Numbers in any floating-point form; CONST0 as an operand.
        {"GATE n 1.5e1 O=a+CONST0;\nPIN a NONINV 1 999 -0 2E-1 .5 0.\n",
         {"a"},
         [](V x) { return x[0]; }},
    };
    for (const Case& c : cases) {
        std::string where;
        ASSERT_TRUE(load_genlib_text(c.text, &where)) << c.text << where;
        // The cell under test comes before the wire, which the loader also puts into gates.
        const LibGate* g = library.get()->gates.front().get();
        std::vector<std::string> pins;
        for (int k = 0; k < lib_gate_num_in(g); ++k)
            pins.push_back(lib_gate_pin_name(g, k, 1));
        EXPECT_EQ(pins, c.pins) << c.text;
        // The fourth case names Q itself in SEQ, so its third input is called Q and not Q_NEXT.
        // With G = 1 the cell passes D, and with G = 0 it keeps x[2].
        expect_function(g, c.function);
    }
}

// Each text starts with a sound cell, so the reader must get past it, count its lines and still
// reject the whole text for what follows.
TEST_F(GenlibReaderTest, MalformedLinesNameTheirLine)
{
    const std::string gate = "GATE a 1 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n";
    const std::string latch = "LATCH l 1 Q=D*Q_NEXT;\nPIN D NONINV 1 999 1 .2 1 .2\n";
    struct Case {
        // A std::string and not a plain pointer, so that a text can contain a NUL. The last two
        // cases pass the lengths 15 and 19 for the same reason: without them the literal would end
        // at the NUL.
        std::string text;
        // The line the reader must blame, which need not be where the mistake sits. A missing ';'
        // is noticed at the PIN line that follows (4), while an input without a PIN line is
        // charged to the line where its GATE starts (3), even if the equation is on the next line.
        int line;
    } cases[] = {
        {gate + "GATE", 3},  // GATE cut short
        {gate + "GATE b\n", 3},
        {gate + "GATE b 2\n", 3},
        {gate + "GATE b 2 O\n", 3},
        {gate + "GATE b 2 O=\n", 3},
        {gate + "GATE b 2 O=A*\n", 3},
        {gate + "GATE b 2 O=A\nPIN * INV 1 999 1 .2 1 .2\n", 4},  // missing ';' before PIN
        {gate + "GATE b 2 O=A;\nPIN\n", 4},                       // PIN cut short
        {gate + "GATE b 2 O=A;\nPIN A\n", 4},
        {gate + "GATE b 2 O=A;\nPIN A INV 1 999 1 .2 1\n", 4},
        {gate + "GATE b 2 O=A;\nPIN * SIDEWAYS 1 999 1 .2 1 .2\n", 4},
        {gate + latch + "SEQ\n", 5},  // SEQ cut short
        {gate + latch + "SEQ Q\n", 5},
        {gate + latch + "SEQ Q Q_NEXT\n", 5},
        {gate + latch + "SEQ Q Q_NEXT SOMETIMES\n", 5},
        {gate + latch + "SEQ Q Q_NEXT ASYNCH\nCONTROL\n", 6},  // CONTROL cut short
        {gate + latch + "SEQ Q Q_NEXT ASYNCH\nCONTROL CLK 1 999 1 .2\n", 6},
        {gate + latch + "SEQ Q Q_NEXT ASYNCH\nCONSTRAINT\n", 6},  // CONSTRAINT cut short
        {gate + latch + "SEQ Q Q_NEXT ASYNCH\nCONSTRAINT * .2\n", 6},
        {gate + "FOO x\n", 3},  // unknown keyword
        {gate + "CLOCK x\n", 3},
        {gate + "GATE \"b 2 O=A;\nPIN * INV 1 999 1 .2 1 .2\n", 3},  // unterminated quote
        {gate + "GATE b 2 O=!(A;\nPIN * INV 1 999 1 .2 1 .2\n", 3},  // unbalanced
        {gate + "GATE b 2 O=A)*B;\nPIN * INV 1 999 1 .2 1 .2\n", 3},
        {gate + "GATE b 2 O=A&B;\nPIN * INV 1 999 1 .2 1 .2\n", 3},
        {gate + "GATE b x1 O=A;\n", 3},  // bad numbers
        {gate + "GATE b 1e999 O=A;\n", 3},
        {gate + "GATE b 2 O=A*B;\nPIN A INV 1 999 1 .2 1 .2\nPIN C INV 1 999 1 .2 1 .2\n",
         5},  // not an input
        {gate + "GATE b 2 O=A*B;\nPIN A INV 1 999 1 .2 1 .2\nPIN A INV 1 999 1 .2 1 .2\n",
         5},  // twice
        {gate + "GATE b 2 O=A*B;\nPIN * INV 1 999 1 .2 1 .2\nPIN A INV 1 999 1 .2 1 .2\n",
         5},                                                          // * and a name
        {gate + "GATE b 2\nO=A*B;\nPIN A INV 1 999 1 .2 1 .2\n", 3},  // an input without a PIN line
        {gate + "SEQ a ANY ASYNCH\n", 3},                             // SEQ after a GATE
        {gate + latch + "SEQ X Q_NEXT ASYNCH\n", 5},                  // not the output
        {gate + latch + "SEQ Q Q_NEXT ASYNCH\nSEQ Q Q_NEXT ASYNCH\n", 6},  // twice
        {gate + "GATE b 2 O=" + std::string(100, '!') + "A;\n", 3},        // nested too deeply
        {gate +
             "GATE b 2 O=(a+b)*(c+d)*(e+f)*(g+h)*(i+j)*(k+l)*(m+n)*(o+p)*(q+r)*(s+t)*(u+v)*(w+x)*(y+z);\n"
             "PIN * NONINV 1 999 1 .2 1 .2\n",
         3},                                                    // 8192 products
        {gate + std::string("GATE b 2 O=A;\0\n", 15), 3},       // a NUL byte
        {gate + std::string("# c\0\nGATE b 2 O=A;\n", 19), 3},  // in a comment too
    };
    // The case with thirteen sums of two literals is short as text but gives 2^13 products when
    // multiplied out, so the limit has to apply to the expanded cover and not to the length of the
    // line.
    for (const Case& c : cases) {
        std::string where;
        EXPECT_FALSE(load_genlib_text(c.text, &where)) << c.text;
        EXPECT_EQ(library.get(), nullptr) << c.text;
        const std::string prefix = "line " + std::to_string(c.line) + ": ";
        // substr from 0 is valid for an empty message too, so a missing position fails the
        // comparison and doesn't throw.
        EXPECT_EQ(where.substr(0, prefix.size()), prefix) << c.text << "\n" << where;
    }
}
