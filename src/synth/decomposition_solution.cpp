/*
 * Turns a chosen decomposition into a lasting record of gates, pins and nets, then prices it and
 * renders it as text or XML. The constructor resolves BDD functions to signal names and
 * expressions, so the output methods need the gate library but not the task. There are two shapes.
 * In the single form the one instance drives the signal; in the two-level form instance k drives
 * input pin k of the top gate. The area, print and XML code all rely on that order.
 */
#include "synth/decomposition_solution.h"

#include "formats/xml_result.h"
#include "logic/gate_library.h"
#include "synth/logic_decomposition_task.h"

namespace {

// Reads just the top variable and the complement flag, so f must be a constant or a single
// literal; a wider function would be reduced to its top signal. For a literal x' the net is x with
// inverted set. The variable must belong to a signal, because the looked-up pointer is
// dereferenced.
PinConnection pin_from_function(LogicDecompositionTask& task, const BddHandle& f)
{
    PinConnection pin;
    if (f.is_constant()) {
        pin.net.assign(1, f.is_one() ? '1' : '0');
        return pin;
    }
    pin.net = task.signal_of_variable(f.top_index())->name;
    pin.inverted = f.is_complemented();
    return pin;
}

// The separator goes between names, not after the last: "a" and "b" with ", " give "a, b". An
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& names, const char* separator)
{
    std::string out;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k > 0)
            out += separator;
        out += names[k];
    }
    return out;
}

}  // namespace

DecompositionSolution::DecompositionSolution(LogicDecompositionTask& task, const Decomposition& d,
                                             std::vector<std::string> triggers,
                                             std::vector<std::string> context)
    : Solution(true),
      signal_name(d.signal->name),
      expression(d.expression),
      reset_expression(d.reset_expression),
      trigger_names(std::move(triggers)),
      context_names(std::move(context)),
      library(&task.gate_library())
{
    // The single form needs a kind other than COLLAPSED and sub-functions that are all trivial, so
    // that each pin of the gate can be tied straight to a net or a constant.
    single = d.kind != COLLAPSED;
    for (const SubFunction& s : d.subfunctions)
        if (!s.is_trivial())
            single = false;
    if (single) {
        // The real gate and its inversion go into the instance, while the top gate is set to the
        // buffer and the top inverted flag stays false. area() can then use one formula for both
        // forms without counting the gate or its inverter twice.
        gate = library->costs().cheapest_buffer;
        GateInstance g;
        g.function = d.expression;
        g.gate = d.gate;
        g.inverted = d.inverted;
        for (const SubFunction& s : d.subfunctions)
            g.pins.push_back(pin_from_function(task, s.function));
        instances.push_back(std::move(g));
        return;
    }
    gate = d.gate;
    inverted = d.inverted;
    // Each sub-function adds exactly one instance, trivial ones included. Skipping one would shift
    // the later instances onto the wrong pins of the top gate.
    for (const SubFunction& s : d.subfunctions) {
        GateInstance g;
        g.function = task.function_to_expression(s.function);
        if (s.is_trivial()) {
            // A literal or a constant drives the pin directly: through the
            // buffer, which the netlist elides, and a bubble for a complement.
            g.gate = library->costs().cheapest_buffer;
            g.pins.push_back(pin_from_function(task, s.function));
            instances.push_back(std::move(g));
            continue;
        }
        g.gate = s.match.gate;
        g.inverted = s.match.output_inverted;
        // The functions at the inputs of a match become pins in the same way, so they too must be
        // literals or constants.
        for (const BddHandle& f : s.match.input_functions)
            g.pins.push_back(pin_from_function(task, f));
        instances.push_back(std::move(g));
    }
}

// Buffers are free, and each inversion costs one inverter: after the top gate, after an instance,
// and at a pin. With a top gate of area 3, an inverter of area 1 and one instance that is a buffer
// with a complemented pin, the sum is 3 + 0 + 1 = 4.
double DecompositionSolution::area() const
{
    // A gate that is_buffer does not accept must be set, since value() throws on an empty
    // optional.
    double sum = library->costs().is_buffer(gate) ? 0.0 : library->class_min_area(gate.value());
    if (inverted)
        sum += library->costs().inverter_area;
    for (const GateInstance& g : instances) {
        double a =
            library->costs().is_buffer(g.gate) ? 0.0 : library->class_min_area(g.gate.value());
        if (g.inverted)
            a += library->costs().inverter_area;
        // Inverters are not shared: two pins that take the complement of the same net are charged
        // twice.
        for (const PinConnection& p : g.pins)
            if (p.inverted)
                a += library->costs().inverter_area;
        sum += a;
    }
    return sum;
}

uint64_t DecompositionSolution::total_cost() const
{
    const double a = area();
    // The test keeps a negative value away from the conversion to an unsigned type, which would be
    // undefined. An area of 2.75 gives 2.
    return a > 0.0 ? static_cast<uint64_t>(a) : 0;
}

std::string DecompositionSolution::equation_text() const
{
    // The empty conjunction, which is also the member's default, stands for "no reset function".
    // Any other value makes the text a set and reset pair.
    if (reset_expression == LogicExpr(ExprAnd{}))
        return expr_to_equation(expression);
    return "monotonic_covers(SET: " + expr_to_equation(expression) +
           ", RESET: " + expr_to_equation(reset_expression) + ")";
}

std::string DecompositionSolution::verilog_equation_text() const
{
    if (reset_expression == LogicExpr(ExprAnd{}))
        return expr_to_verilog(expression);
    return "monotonic_covers(SET: " + expr_to_verilog(expression) +
           ", RESET: " + expr_to_verilog(reset_expression) + ")";
}

std::string DecompositionSolution::gate_text(std::optional<GateId> g) const
{
    return g ? library->name(*g) : std::string();
}

std::string DecompositionSolution::output_pin_text(std::optional<GateId> g) const
{
    return g ? library->output_pin_name(*g) : std::string();
}

std::string DecompositionSolution::input_pin_text(std::optional<GateId> g, size_t k) const
{
    return g ? library->input_pin_name(*g, static_cast<unsigned>(k)) : std::string();
}

std::string DecompositionSolution::instance_line(const GateInstance& g) const
{
    std::string line = "Equation: " + expr_to_equation(g.function) + "; Gate: " + gate_text(g.gate);
    if (g.inverted)
        line += " (inverted)";
    // The remark is for inverters inside the two-level form. In the single form the inverter
    // drives the signal itself and gets none. gate_element makes the same distinction with its
    // zero_delay attribute.
    if (library->costs().is_inverter(g.gate) && !is_single())
        line += "; #PRAGMA: zero delay";
    line += "; pins/inputs:";
    for (size_t k = 0; k < g.pins.size(); ++k) {
        // Appended piece by piece (here and in print()): GCC 12 at -O3 takes
        // a literal put before a temporary string for an overlapping copy
        // (a false -Wrestrict warning).
        line += ' ';
        line += input_pin_text(g.gate, k);
        line += '=';
        line += g.pins[k].net;
        if (g.pins[k].inverted)
            line += "'";
    }
    return line;
}

// The text is gathered in one string and written with a single call. It ends without a newline, so
// ending the line is left to the caller.
void DecompositionSolution::print(FILE* stream) const
{
    std::string text = "Signal " + signal_name + " (cost " + std::to_string(total_cost()) +
                       ")\nTriggers (approximation):";
    for (const std::string& t : trigger_names)
        text += " " + t;
    text += "\nContext:";
    for (const std::string& c : context_names)
        text += " " + c;
    if (is_single()) {
        text += '\n';
        // front() is valid because the constructor sets the single flag only together with adding
        // one instance.
        text += instance_line(instances.front());
    } else {
        text += "\nEquation: " + equation_text() + "\nGate " + gate_text(gate);
        if (inverted)
            text += " (inverted)";
        text += ", sub-functions:";
        for (size_t k = 0; k < instances.size(); ++k)
            text += "\n pin " + input_pin_text(gate, k) + ":\t" + instance_line(instances[k]);
    }
    fputs(text.c_str(), stream);
}

namespace {

// An element "gate" named by its text. The name is a data child, since an
// element with children prints no value of its own.
XmlNode* named_gate(XmlDocument& document, const std::string& name)
{
    // rapidxml nodes and attributes keep the pointers they are given and do not copy the text.
    // Strings built on the fly therefore go through xml_pool_string, while literals can be passed
    // directly.
    const char* text = xml_pool_string(document, name);
    XmlNode* gate = document.allocate_node(rapidxml::node_element, "gate", text);
    gate->append_node(document.allocate_node(rapidxml::node_data, nullptr, text));
    return gate;
}

XmlNode* gate_element(XmlDocument& document, const GateInstance& g, bool single,
                      const DecompositionSolution& solution)
{
    XmlNode* gate = named_gate(document, solution.gate_text(g.gate));
    gate->append_attribute(document.allocate_attribute("inverted", g.inverted ? "true" : "false"));
    // The attribute appears on inverters alone, and its value tells the two forms apart.
    if (solution.library->costs().is_inverter(g.gate))
        gate->append_attribute(
            document.allocate_attribute("zero_delay", single ? "false" : "true"));
    for (size_t k = 0; k < g.pins.size(); ++k) {
        XmlNode* pin = document.allocate_node(rapidxml::node_element, "pin");
        pin->append_attribute(document.allocate_attribute(
            "name", xml_pool_string(document, solution.input_pin_text(g.gate, k))));
        pin->append_attribute(
            document.allocate_attribute("signal", xml_pool_string(document, g.pins[k].net)));
        pin->append_attribute(
            document.allocate_attribute("inverted", g.pins[k].inverted ? "true" : "false"));
        gate->append_node(pin);
    }
    return gate;
}

}  // namespace

// The single form nests as solution, gate, pin. The two-level form nests as solution, top gate,
// pin, driving gate, pin, so a pin of the top gate holds a gate element where an inner pin holds a
// signal attribute.
XmlNode* DecompositionSolution::to_xml(XmlDocument& document) const
{
    XmlNode* solution = document.allocate_node(rapidxml::node_element, "solution");
    auto attribute = [&](const char* name, const std::string& value) {
        solution->append_attribute(
            document.allocate_attribute(name, xml_pool_string(document, value)));
    };
    attribute("signal", signal_name);
    attribute("message", "Logic decomposition for signal " + signal_name);
    attribute("equation", equation_text());
    attribute("triggers", joined(trigger_names, ", "));
    attribute("context", joined(context_names, ", "));
    if (is_single()) {
        solution->append_node(gate_element(document, instances.front(), true, *this));
        return solution;
    }
    XmlNode* top = named_gate(document, gate_text(gate));
    // Unlike gate_element, which writes this attribute with either value, the top gate carries it
    // only when it is inverted.
    if (inverted)
        top->append_attribute(document.allocate_attribute("inverted", "true"));
    for (size_t k = 0; k < instances.size(); ++k) {
        XmlNode* pin = document.allocate_node(rapidxml::node_element, "pin");
        pin->append_attribute(document.allocate_attribute(
            "name", xml_pool_string(document, input_pin_text(gate, k))));
        pin->append_node(gate_element(document, instances[k], false, *this));
        top->append_node(pin);
    }
    solution->append_node(top);
    return solution;
}
