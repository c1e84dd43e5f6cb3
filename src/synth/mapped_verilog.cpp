/*
 * Writes a gate-level Verilog module in which each solution becomes a block of library gate
 * instances, with ports before the blocks and the initial state in a closing comment. Within a
 * block, the inner gates are written first and each hands back the net it drives; the top gate
 * then takes those nets as its inputs. A solution that is a single instance skips the top gate and
 * drives the signal's net directly. One name set, filled with the signal names before any block is
 * written, serves all blocks, so generated wires and instances stay distinct across the module.
 */
#include "synth/mapped_verilog.h"

#include <optional>
#include <string>
#include <vector>

#include "logic/gate_library.h"
#include "logic/logic_expr.h"
#include "model/stg_check.h"
#include "runtime/messages.h"
#include "synth/decomposition_solution.h"
#include "synth/unique_names.h"

namespace {

const char* const kIndent = "    ";

// The constants 0 and 1 stay bare; as identifiers they would be escaped and become net names.
std::string net_text(const std::string& net)
{
    return net == "0" || net == "1" ? net : verilog_identifier(net);
}

// Library gate and pin names, escaped where they are not Verilog
// identifiers ("1A").
std::string gate_cell(const DecompositionSolution& solution, std::optional<GateId> gate)
{
    return verilog_identifier(solution.gate_text(gate));
}

std::string output_pin(const DecompositionSolution& solution, std::optional<GateId> gate)
{
    return verilog_identifier(solution.output_pin_text(gate));
}

std::string input_pin(const DecompositionSolution& solution, std::optional<GateId> gate, size_t k)
{
    return verilog_identifier(solution.input_pin_text(gate, k));
}

struct NetlistWriter {
    FILE* stream;
    UniqueNameSet& names;
    const DecompositionSolution& solution;

    // Nets pair with input pins by position: pin_nets[k] goes to input pin k. An inverter inside a
    // multi-gate solution is marked as zero delay and named like an input bubble.
    void gate_line(const GateInstance& g, const std::string& out,
                   const std::vector<std::string>& pin_nets)
    {
        std::string base = "U";
        if (solution.library->costs().is_inverter(g.gate) && !solution.is_single()) {
            fprintf(stream, "\n%s// #PRAGMA: zero delay", kIndent);
            base = "IN_BUBBLE";
        }
        const std::string name = unique_name(names, base);
        std::string line = gate_cell(solution, g.gate) + " " + name + "(." +
                           output_pin(solution, g.gate) + "(" + net_text(out) + ")";
        for (size_t k = 0; k < pin_nets.size(); ++k)
            line += ", ." + input_pin(solution, g.gate, k) + "(" + net_text(pin_nets[k]) + ")";
        fprintf(stream, "\n%s%s);", kIndent, line.c_str());
    }

    // An inverter from `in` to `out`.
    void inverter_line(const std::string& instance, const std::string& out, const std::string& in)
    {
        // The library must have an inverter here, since value() throws on an empty optional.
        const std::optional<GateId> inv = solution.library->costs().cheapest_inverter.value();
        fprintf(stream, "\n%s%s %s(.%s(%s), .%s(%s));", kIndent, gate_cell(solution, inv).c_str(),
                instance.c_str(), output_pin(solution, inv).c_str(), net_text(out).c_str(),
                input_pin(solution, inv, 0).c_str(), net_text(in).c_str());
    }

    // The net the instance's implementation drives.
    std::string instance(const GateInstance& g)
    {
        std::vector<std::string> pin_nets;
        for (const PinConnection& p : g.pins) {
            if (!p.inverted) {
                pin_nets.push_back(p.net);
                continue;
            }
            // Every inverted pin gets its own inverter and wire, even when two pins invert the
            // same net. These lines come out before the gate that reads them.
            const std::string w = unique_name(names, "w");
            const std::string b = unique_name(names, "IN_BUBBLE");
            fprintf(stream, "\n%s// #PRAGMA: zero delay", kIndent);
            inverter_line(b, w, p.net);
            pin_nets.push_back(w);
        }
        // A buffer inside a larger solution can be replaced by its input net, but in a single one
        // it has to stay, because it is what drives the signal.
        const bool buffer = solution.library->costs().is_buffer(g.gate);
        if (buffer && !solution.is_single()) {
            // The buffer is elided; an inverted one keeps its inverter.
            if (!g.inverted)
                return pin_nets.at(0);
            const std::string t = unique_name(names, "w");
            inverter_line(unique_name(names, "OUT_BUBBLE"), t, pin_nets.at(0));
            return t;
        }
        const std::string out =
            solution.is_single() ? solution.signal_name : unique_name(names, "w");
        // The gate drives the intermediate wire and the inverter drives the returned net, so the
        // caller gets the final polarity in both branches.
        if (g.inverted) {
            const std::string t = unique_name(names, "w");
            inverter_line(unique_name(names, "OUT_BUBBLE"), out, t);
            gate_line(g, t, pin_nets);
        } else {
            gate_line(g, out, pin_nets);
        }
        return out;
    }

    void block()
    {
        fprintf(stream, "\n%s// [%s] = %s", kIndent, solution.signal_name.c_str(),
                solution.verilog_equation_text().c_str());
        // The returned net is not needed here: for a single solution it is the signal itself.
        if (solution.is_single()) {
            instance(solution.instances.front());
            return;
        }
        // The k-th instance feeds input pin k of the top gate, so the instances must be in pin
        // order.
        std::vector<std::string> nets;
        for (const GateInstance& g : solution.instances)
            nets.push_back(instance(g));
        std::string out = solution.signal_name;
        if (solution.inverted) {
            // The top gate's inverter drives the signal.
            out = unique_name(names, "w");
            inverter_line(unique_name(names, "OUT_BUBBLE"), solution.signal_name, out);
        }
        // If the solution is inverted, out is by now the fresh wire that the inverter reads;
        // otherwise it is the signal's net.
        const std::string u = unique_name(names, "U");
        std::string line = gate_cell(solution, solution.gate) + " " + u + "(." +
                           output_pin(solution, solution.gate) + "(" + net_text(out) + ")";
        for (size_t k = 0; k < nets.size(); ++k)
            line += ", ." + input_pin(solution, solution.gate, k) + "(" + net_text(nets[k]) + ")";
        fprintf(stream, "\n%s%s);", kIndent, line.c_str());
    }
};

// Takes the half-open range from first up to but excluding last, so equal bounds give an empty
// list.
std::vector<Signal*> signal_range(const StgNet& net, uint32_t first, uint32_t last)
{
    return std::vector<Signal*>(net.signals.begin() + first, net.signals.begin() + last);
}

}  // namespace

void write_mapped_verilog(const StgNet& net, const SolutionList& solutions, FILE* stream)
{
    // Without solutions, a net with output or internal signals gets only this message and no
    // module; a net with neither still gets one.
    if (solutions.empty() && net.outputs_begin != net.dummies_begin) {
        fputs("\nFailed to decompose\n", stream);
        return;
    }
    UniqueNameSet names(0);
    for (uint32_t i = 0; i < net.dummies_begin; ++i)
        names.insert(net.signals[i]->name);
    // The bare bases are reserved too, so even the first generated name differs from its base.
    for (const char* base : {"w", "U", "IN_BUBBLE", "OUT_BUBBLE"})
        names.insert(base);

    // Internal signals are left out of the ports; they appear only as nets within the module.
    const std::string outs =
        join_signal_names(signal_range(net, net.outputs_begin, net.internals_begin));
    const std::string ins = join_signal_names(signal_range(net, 0, net.outputs_begin));
    fprintf(stream, "module KELVIX_mapped_implementation(%s%s%s);", outs.c_str(),
            !outs.empty() && !ins.empty() ? ", " : "", ins.c_str());
    if (!outs.empty())
        fprintf(stream, "\n%soutput %s;", kIndent, outs.c_str());
    if (!ins.empty())
        fprintf(stream, "\n%sinput %s;", kIndent, ins.c_str());
    fputc('\n', stream);

    double total = 0.0;
    for (const auto& s : solutions.items)
        total += static_cast<double>(s->total_cost());
    fprintf(stream, "\n%s// mapped implementation; total area=%s", kIndent,
            format_fixed2(total).c_str());

    const std::string init = format_initial_state(net);
    // The cast is unchecked, so a solution of another type in the list would be undefined
    // behaviour.
    for (const auto& s : solutions.items) {
        fputc('\n', stream);
        NetlistWriter{stream, names, static_cast<const DecompositionSolution&>(*s)}.block();
    }
    fprintf(stream, "\n\n%s// initial values of the signals\n%s// %s\nendmodule\n", kIndent,
            kIndent, init.c_str());
}
