// The recorded implementation of a signal after -T: area, text, XML and the
// mapped Verilog netlist with its generated names.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/xml_stream.h"
#include "formats/xml_tree.h"
#include "logic/gate_library.h"
#include "model/prefix_records.h"
#include "synth/decomposition_results.h"
#include "synth/decomposition_solution.h"
#include "synth/mapped_verilog.h"
#include "decomposition_support.h"
#include "../driver/verilog_reader.h"

namespace {

// The library loaded last, which the solutions below record.
GateLibrary loaded_library;

// Replaces the one library that all the helpers below share. Call it before building solutions:
// the builders look up gate ids in it and keep a pointer to it, so a solution built before a
// second load would pair its old ids with the new library.
void load_library(const std::string& extra)
{
    // The status is global, so an error left by an earlier test would otherwise fail the check
    // below.
    g_exit_status = 0;
    loaded_library = load_gate_library(
        write_genlib("solution.genlib", std::string(kBasicGates) + extra).c_str());
    // Raising STATUS_OK serves to read the current status. A failed assertion here returns from
    // this helper only; the calling test goes on.
    ASSERT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
}

// Area 2, the base of the sums expected below.
const char* const kNand = "GATE nd 2 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\n";

// Pins are given as net and inversion flag, in the order of the gate's own inputs: for nd the
// first is A, the second B. The function is a placeholder, which the text forms show as "Equation:
// f".
GateInstance instance(const char* gate, std::vector<PinConnection> pins, bool inverted = false)
{
    GateInstance g;
    g.function = LogicExpr::make_literal("f");
    g.gate = loaded_library.find(gate);
    g.inverted = inverted;
    g.pins = std::move(pins);
    return g;
}

// The single form: the one instance drives the signal itself. The top gate is recorded as bf, yet
// the expected netlists hold no separate cell for it.
std::unique_ptr<DecompositionSolution> single(const char* signal, GateInstance g)
{
    auto s = std::make_unique<DecompositionSolution>();
    s->signal_name = signal;
    s->expression = LogicExpr::make_literal("e");
    s->single = true;
    s->gate = loaded_library.find("bf");
    s->instances.push_back(std::move(g));
    s->library = &loaded_library;
    return s;
}

// The two-level form: instance i feeds pin i of the top gate, so the order of gs matters and its
// length should match the inputs of top. Here inverted applies to the output of the top gate,
// whereas the flag of instance() applies to that instance's output.
std::unique_ptr<DecompositionSolution> two_level(const char* signal, const char* top,
                                                 std::vector<GateInstance> gs,
                                                 bool inverted = false)
{
    auto s = std::make_unique<DecompositionSolution>();
    s->signal_name = signal;
    s->expression = LogicExpr::make_literal("e");
    s->gate = loaded_library.find(top);
    s->inverted = inverted;
    s->instances = std::move(gs);
    s->library = &loaded_library;
    return s;
}

// Outputs x (and w0 when asked), inputs a and b, all initially 0.
std::unique_ptr<StgNet> net(bool with_w0 = false, bool with_inputs = true)
{
    // With w0 present, the first name the netlist writer would generate for a net is already
    // taken. Without inputs, the module has the single port x.
    auto n = std::make_unique<StgNet>();
    if (with_inputs) {
        add_signal(*n, "a", SIGNAL_INPUT)->initial_value = VALUE_0;
        add_signal(*n, "b", SIGNAL_INPUT)->initial_value = VALUE_0;
    }
    add_signal(*n, "x", SIGNAL_OUTPUT)->initial_value = VALUE_0;
    if (with_w0)
        add_signal(*n, "w0", SIGNAL_INTERNAL)->initial_value = VALUE_0;
    n->sort_signals();
    return n;
}

// Besides returning the text, compiles it against modules made from the loaded library. That
// library must therefore still be the one the solution was built on. The solution is consumed.
std::string netlist(const StgNet& n, std::unique_ptr<DecompositionSolution> s)
{
    SolutionList list(-1);
    list.add(std::move(s));
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    write_mapped_verilog(n, list, stream);
    // open_memstream sets the pointer and size reliably only after a flush or close, so the stream
    // is closed before they are read. The buffer then belongs to the caller, hence the free below.
    fclose(stream);
    std::string out(text, size);
    free(text);
    ScratchDir dir("kx_netlist");
    write_file(dir.path + "/netlist.v", out);
    expect_verilog_compiles(dir.path + "/netlist.v", cell_modules(loaded_library));
    return out;
}

// The lines of the solution's block, between the area line and the tail.
std::string block(const std::string& netlist)
{
    // The result starts with the newline before the header comment and stops before the blank line
    // that precedes the initial values. If either marker is missing the whole netlist comes back,
    // so a failed comparison shows it.
    const size_t begin = netlist.find("\n    // [");
    const size_t end = netlist.find("\n\n    // initial values");
    return begin == std::string::npos || end == std::string::npos
               ? netlist
               : netlist.substr(begin, end - begin);
}

std::string printed(const DecompositionSolution& s)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    s.print(stream);
    fclose(stream);
    std::string out(text, size);
    free(text);
    return out;
}

}  // namespace

TEST(DecompositionSolution, AreaCountsInvertersAndTruncates)
{
    load_library(kNand);
    // A NAND over two NAND instances, one pin inverted: 2 + (2 + 1) + 2.
    auto s = two_level("x", "nd",
                       {instance("nd", {{"a", true}, {"b", false}}),
                        instance("nd", {{"a", false}, {"b", false}})});
    EXPECT_DOUBLE_EQ(s->area(), 7.0);
    EXPECT_EQ(s->total_cost(), 7u);
    // An inverted top gate adds its inverter.
    s->inverted = true;
    // The same solution as before, with only the flag changed: 7 + 1.
    EXPECT_DOUBLE_EQ(s->area(), 8.0);
    // A buffer costs nothing, its inverted output one inverter.
    EXPECT_DOUBLE_EQ(single("x", instance("bf", {{"a", false}}, true))->area(), 1.0);

    // From here on s must not be used, because its gate ids came from the library replaced here.
    load_library("GATE nd 2.3 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\n");
    auto t = two_level("x", "nd",
                       {instance("nd", {{"a", false}, {"b", false}}),
                        instance("nd", {{"a", false}, {"b", false}})});
    // Three gates of 2.3 add up to 6.9 in floating point, hence the tolerance. The integer cost
    // drops the fraction, where rounding would give 7.
    EXPECT_NEAR(t->area(), 6.9, 1e-9);
    EXPECT_EQ(t->total_cost(), 6u);
}

TEST(DecompositionSolution, ResultTextSumsTruncatedAreas)
{
    load_library(
        "GATE g37 3.7 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\nGATE g22 2.2 O=A*B;\nPIN * NONINV 1 999 1 .2 1 "
        ".2\nGATE g19 1.9 O=A+B;\nPIN * NONINV 1 999 1 .2 1 .2\n");
    SolutionList list(-1);
    EXPECT_EQ(decomposition_result_text(list), "Logic decomposition finished (area=0.00)");
    for (const char* g : {"g37", "g22", "g19"})
        list.add(single("x", instance(g, {{"a", false}, {"b", false}})));
    // Each solution is truncated before adding: 3 + 2 + 1 = 6. Truncating the sum 7.8 instead
    // would give 7.
    EXPECT_EQ(decomposition_result_text(list), "Logic decomposition finished (area=6.00)");
}

TEST(DecompositionSolution, TextForms)
{
    load_library(kNand);
    // Net "1" is the constant, which adds no cost. The total of 3 is the NAND's 2 plus 1 for the
    // inverter on pin B.
    auto s = single("x", instance("nd", {{"1", false}, {"a", true}}));
    s->trigger_names = {"a", "b"};
    s->context_names = {"x"};
    EXPECT_EQ(
        printed(*s),
        "Signal x (cost 3)\nTriggers (approximation): a b\nContext: x\nEquation: f; Gate: nd; "
        "pins/inputs: A=1 B=a'");

    // Cost 2 for the NAND, 1 for the inverter and 0 for the buffer. Only the inverter instance
    // carries the zero-delay mark.
    auto t =
        two_level("x", "nd", {instance("inv", {{"a", false}}), instance("bf", {{"b", false}})});
    t->trigger_names = {"a"};
    EXPECT_EQ(
        printed(*t),
        "Signal x (cost 3)\nTriggers (approximation): a\nContext:\nEquation: e\nGate nd, "
        "sub-functions:\n pin A:\tEquation: f; Gate: inv; #PRAGMA: zero delay; pins/inputs: A=a\n "
        "pin B:\tEquation: f; Gate: bf; pins/inputs: A=b");
    // Setting a reset expression turns the main expression into the SET part. The negated literal
    // shows the two notations: r' in the text, ~r in Verilog.
    t->reset_expression = LogicExpr::make_literal("r", true);
    EXPECT_EQ(t->equation_text(), "monotonic_covers(SET: e, RESET: r')");
    EXPECT_EQ(t->verilog_equation_text(), "monotonic_covers(SET: e, RESET: ~r)");
}

namespace {

// The gate names of the document's "gate" elements read back, in document
// order, each as "name:pins".
void collect_gates(const XmlTreeNode* node, std::vector<std::string>& gates)
{
    // Each gate is recorded before its children are visited, which puts a top gate ahead of the
    // gates nested below its pins.
    for (const XmlTreeNode* c = node->first_node(); c; c = c->next_sibling()) {
        if (c->type() != XML_TREE_ELEMENT)
            continue;
        if (std::string(c->name()) == "gate") {
            std::string text;
            size_t pins = 0;
            // Only direct pin children count, so the pins of a nested gate are not added to those
            // of the gate above it. Nothing here trims the name.
            for (const XmlTreeNode* d = c->first_node(); d; d = d->next_sibling()) {
                if (d->type() == XML_TREE_DATA)
                    text += d->value();
                else if (d->type() == XML_TREE_ELEMENT && std::string(d->name()) == "pin")
                    ++pins;
            }
            gates.push_back(text + ":" + std::to_string(pins));
        }
        // Descends into every element, not just gates, since a nested gate sits inside a pin
        // element.
        collect_gates(c, gates);
    }
}

// Goes through print and parse, so it also checks that the printed document is well formed. On a
// parse failure the list stays empty.
std::vector<std::string> gates_read_back(const XmlDocument& document)
{
    const std::string text = print_xml_document(document);
    XmlTreePtr tree = parse_xml_text(text.c_str(), text.size());
    EXPECT_TRUE(tree) << text;
    std::vector<std::string> gates;
    if (tree)
        collect_gates(&tree->root(), gates);
    return gates;
}

}  // namespace

TEST(DecompositionSolution, XmlForms)
{
    load_library(kNand);
    // An inverted pin appears only as an attribute; no extra gate element stands for its inverter.
    auto s = single("x", instance("inv", {{"a", true}}));
    s->trigger_names = {"a", "b"};
    s->context_names = {"x", "y"};
    XmlDocument document;
    document.append_node(s->to_xml(document));
    EXPECT_EQ(
        print_xml_document(document),
        "<solution signal=\"x\" message=\"Logic decomposition for signal x\" equation=\"e\" triggers=\"a, b\" "
        "context=\"x, y\">\n\t<gate inverted=\"false\" zero_delay=\"false\">\n\t\tinv\n\t\t<pin name=\"A\" "
        "signal=\"a\" inverted=\"true\"/>\n\t</gate>\n</solution>\n\n");
    EXPECT_EQ(gates_read_back(document), (std::vector<std::string>{"inv:1"}));

    // Every gate of a two-level form is named: the top gate, whose children
    // are pins, and each instance below a pin.
    auto t =
        two_level("x", "nd", {instance("inv", {{"a", false}}), instance("bf", {{"b", false}})});
    XmlDocument second;
    second.append_node(t->to_xml(second));
    const std::string text = print_xml_document(second);
    EXPECT_NE(
        text.find(
            "<pin name=\"A\">\n\t\t\t<gate inverted=\"false\" zero_delay=\"true\">\n\t\t\t\tinv"
            "\n\t\t\t\t<pin name=\"A\" signal=\"a\" inverted=\"false\"/>"),
        std::string::npos)
        << text;
    EXPECT_EQ(gates_read_back(second), (std::vector<std::string>{"nd:2", "inv:1", "bf:1"}));
}

TEST(MappedVerilog, NamesAndInstanceLines)
{
    load_library(kNand);
    struct Case {
        const char* what;
        bool with_w0;
        std::unique_ptr<DecompositionSolution> solution;
        const char* lines;
    };
    // One counter numbers both nets and cells. In the first case w0 takes 0, IN_BUBBLE1 takes 1
    // and U2 takes 2; when a signal already owns w0, that number is skipped and everything moves
    // up by one. A buffer instance below a top gate yields no cell, its input net going straight
    // to the pin, but a single-form buffer stays because it must drive x.
    Case cases[] = {
        {"single form, one inverted pin", false,
         single("x", instance("nd", {{"a", true}, {"b", false}})),
         "\n    // #PRAGMA: zero delay\n    inv IN_BUBBLE1(.O(w0), .A(a));\n    nd U2(.O(x), .A(w0), .B(b));"},
        {"a signal named w0", true, single("x", instance("nd", {{"a", true}, {"b", false}})),
         "\n    // #PRAGMA: zero delay\n    inv IN_BUBBLE2(.O(w1), .A(a));\n    nd U3(.O(x), .A(w1), .B(b));"},
        {"single-form inverter", false, single("x", instance("inv", {{"a", false}})),
         "\n    inv U0(.O(x), .A(a));"},
        {"single-form buffer", false, single("x", instance("bf", {{"a", false}})),
         "\n    bf U0(.O(x), .A(a));"},
        {"elided buffer and an inverter instance", false,
         two_level("x", "nd", {instance("bf", {{"a", false}}), instance("inv", {{"b", false}})}),
         "\n    // #PRAGMA: zero delay\n    inv IN_BUBBLE1(.O(w0), .A(b));\n    nd U2(.O(x), .A(a), .B(w0));"},
        {"inverted instance output", false,
         two_level(
             "x", "nd",
             {instance("nd", {{"a", false}, {"b", false}}, true), instance("bf", {{"b", false}})}),
         "\n    inv OUT_BUBBLE2(.O(w0), .A(w1));\n    nd U3(.O(w1), .A(a), .B(b));\n    nd U4(.O(x), .A(w0), "
         ".B(b));"},
        {"inverted top gate", false,
         two_level("x", "nd", {instance("bf", {{"a", false}}), instance("bf", {{"b", false}})},
                   true),
         "\n    inv OUT_BUBBLE1(.O(x), .A(w0));\n    nd U2(.O(w0), .A(a), .B(b));"},
        {"inverted elided buffer", false,
         two_level("x", "nd",
                   {instance("bf", {{"a", false}}, true), instance("bf", {{"b", false}})}),
         "\n    inv OUT_BUBBLE1(.O(w0), .A(a));\n    nd U2(.O(x), .A(w0), .B(b));"},
    };
    // Not const, as each solution is moved out of its case.
    for (Case& c : cases) {
        auto n = net(c.with_w0);
        EXPECT_EQ(block(netlist(*n, std::move(c.solution))),
                  std::string("\n    // [x] = e") + c.lines)
            << c.what;
    }
}

TEST(MappedVerilog, ModuleFrame)
{
    load_library(kNand);
    auto n = net();
    // The ports list the output before the inputs, while the initial values run a, b, x. With no
    // inverter and no generated net, the only cell gets number 0.
    EXPECT_EQ(
        netlist(*n, single("x", instance("nd", {{"a", false}, {"b", false}}))),
        "module KELVIX_mapped_implementation(x, a, b);\n    output x;\n    input a, b;\n\n    // mapped "
        "implementation; total area=2.00\n\n    // [x] = e\n    nd U0(.O(x), .A(a), .B(b));\n\n    // initial "
        "values of the signals\n    // !a !b !x\nendmodule\n");
    auto outputs_only = net(false, false);
    const std::string text = netlist(*outputs_only, single("x", instance("inv", {{"x", false}})));
    // The inner find locates the first newline and the outer one the second, so exactly the first
    // two lines are compared.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
              "module KELVIX_mapped_implementation(x);\n    output x;");

    // An empty list gives only the failure message, without a module. The writer is called
    // directly because netlist() would try to compile that text.
    SolutionList none(-1);
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    write_mapped_verilog(*n, none, stream);
    fclose(stream);
    EXPECT_EQ(std::string(buffer, size), "\nFailed to decompose\n");
    free(buffer);
}
