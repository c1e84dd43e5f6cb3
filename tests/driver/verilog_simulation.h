#pragma once
// A mapped netlist simulated by Icarus Verilog (iverilog and vvp) with the
// Verilog models of its cells, as the circuit runs with its environment:
// the testbench starts it in the STG's initial state (inputs driven, each
// latch's register set to the value of the signal it drives), then changes
// one input at a time along a walk of the STG. After each change the circuit
// settles, and every signal must hold its value in the state the STG
// reaches when all that is excited besides the inputs has fired: there the
// cells' functions, latches included, give each signal its implied value.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "logic/gate_library.h"
#include "logic/logic_expr.h"
#include "model/stg_check.h"
#include "run_program.h"
#include "sis/library.h"
#include "verilog_reader.h"
#include "../synth/stg_states.h"

// A cell instance of a mapped netlist: its cell, its name and its pins with
// their nets in the order of the line (the output first). Escaped
// identifiers ("\\or2:combinational ") lose the backslash and the blank
// that ends them.
struct NetlistInstance {
    std::string cell;
    std::string name;
    std::vector<std::pair<std::string, std::string>> pins;

    const std::string& net(const std::string& pin) const
    {
        for (const auto& [p, n] : pins)
            if (p == pin)
                return n;
        static const std::string none;
        ADD_FAILURE() << "no pin " << pin << " on " << name;
        return none;
    }
};

inline std::vector<NetlistInstance> netlist_instances(const std::string& verilog)
{
    std::vector<NetlistInstance> instances;
    const std::regex line(R"(^\s*\\?(\S+)\s+(\w+)\((.*)\);\s*$)");
    const std::regex pin(R"(\.([^\s(]+)\s*\(\\?([^()\s]*)\s*\))");
    std::istringstream in(verilog);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (text.find("//") != std::string::npos || !std::regex_match(text, m, line) ||
            m[1] == "module")
            continue;
        NetlistInstance instance{m[1], m[2], {}};
        const std::string pins = m[3];
        for (auto it = std::sregex_iterator(pins.begin(), pins.end(), pin);
             it != std::sregex_iterator(); ++it)
            instance.pins.emplace_back((*it)[1], (*it)[2]);
        instances.push_back(instance);
    }
    return instances;
}

namespace verilog_simulation {

// The state after every enabled transition that is not an input's has
// fired, one at a time; false when that does not end.
inline bool settle(const StgNet& net, StgState* s)
{
    for (size_t fired = 0; fired < 10000; ++fired) {
        const StgTransition* next = nullptr;
        for (const StgTransition* t : net.transitions)
            if (!next && t->signal->index >= net.outputs_begin && transition_enabled(t, *s))
                next = t;
        if (!next)
            return true;
        *s = fire_transition(next, *s);
    }
    return false;
}

}  // namespace verilog_simulation

// `netlist` (a .v file of -T over `library`) with the cell models of
// `cells`, along `steps` input changes of `net`, the STG that -T wrote with
// the netlist (with its initial values).
inline void expect_netlist_simulates_stg(const std::string& netlist, const std::string& cells,
                                         const GateLibrary& library, const StgNet& net,
                                         size_t steps)
{
    using namespace verilog_simulation;
    if (!iverilog_installed())
        return;
    const std::vector<NetlistInstance> instances = netlist_instances(read_file(netlist));
    ASSERT_FALSE(instances.empty()) << read_file(netlist);
    const std::string inverter = library.name(library.costs().cheapest_inverter.value());

    // The latches, each with the signal whose value its register holds and
    // whether an inverter stands between them.
    struct Latch {
        std::string reg;  // dut.<instance>.<output pin>
        const Signal* signal;
        bool inverted;
    };
    std::vector<Latch> latches;
    for (const NetlistInstance& i : instances) {
        const std::optional<GateId> id = library.find(i.cell);
        ASSERT_TRUE(id) << i.cell;
        if (lib_gate_latch_pin(&library.kit_gate(*id)) < 0)
            continue;
        const std::string out_pin = library.output_pin_name(*id);
        const std::string& out = i.net(out_pin);
        Latch latch{"dut." + i.name + "." + verilog_identifier(out_pin), find_signal(net, out),
                    false};
        for (const NetlistInstance& j : instances) {
            if (latch.signal || j.cell != inverter)
                continue;
            const std::optional<GateId> inv = library.find(j.cell);
            if (j.net(library.input_pin_name(*inv, 0)) == out) {
                latch.signal = find_signal(net, j.net(library.output_pin_name(*inv)));
                latch.inverted = true;
            }
        }
        ASSERT_TRUE(latch.signal) << "the latch " << i.name << " drives no signal";
        latches.push_back(latch);
    }

    auto bit = [](bool v) { return std::string(v ? "1'b1" : "1'b0"); };
    std::string bench = "module kx_bench;\n";
    std::string ports;
    for (uint32_t k = 0; k < net.outputs_begin; ++k) {
        const std::string name = verilog_identifier(net.signals[k]->name);
        bench += "    reg " + name + ";\n";
        ports += std::string(ports.empty() ? "" : ", ") + "." + name + "(" + name + ")";
    }
    bench += "    KELVIX_mapped_implementation dut(" + ports + ");\n    initial begin\n";
    std::string shown;  // the $display of the settled signals
    std::string format;
    for (uint32_t k = net.outputs_begin; k < net.dummies_begin; ++k) {
        format += " %b";
        shown += ", dut." + verilog_identifier(net.signals[k]->name);
    }

    StgState state;
    for (const StgPlace* p : net.places)
        state.marking.push_back(p->tokens);
    for (const Signal* s : net.signals)
        state.code.push_back(s->initial_value == VALUE_1 ? 1 : 0);
    for (uint32_t k = 0; k < net.outputs_begin; ++k)
        bench += "        " + verilog_identifier(net.signals[k]->name) + " = " +
                 bit(state.code[k]) + ";\n";
    // Set again once the cells around them have values.
    for (size_t round = 0; round <= latches.size(); ++round) {
        for (const Latch& l : latches)
            bench +=
                "        " + l.reg + " = " + bit(state.code[l.signal->index] != l.inverted) + ";\n";
        bench += "        #1;\n";
    }
    // The expected values after each step, step 0 the start.
    std::vector<std::string> expected;
    uint32_t walk = 1;
    for (size_t step = 0; step <= steps; ++step) {
        if (step > 0) {
            std::vector<const StgTransition*> inputs;
            for (const StgTransition* t : net.transitions)
                if (t->signal->index < net.outputs_begin && transition_enabled(t, state))
                    inputs.push_back(t);
            if (inputs.empty())
                break;
            // A fixed pseudo-random walk, so that it takes every choice.
            walk = walk * 1103515245u + 12345u;
            const StgTransition* t = inputs[(walk >> 16) % inputs.size()];
            state = fire_transition(t, state);
            bench += "        " + verilog_identifier(t->signal->name) + " = " +
                     bit(state.code[t->signal->index]) + ";\n        #1;\n";
        }
        ASSERT_TRUE(settle(net, &state)) << "the outputs never settle";
        std::string values;
        for (uint32_t k = net.outputs_begin; k < net.dummies_begin; ++k)
            values += state.code[k] ? " 1" : " 0";
        expected.push_back(std::to_string(step) + values);
        bench += "        $display(\"" + std::to_string(step) + format + "\"" + shown + ");\n";
    }
    bench += "        $finish;\n    end\nendmodule\n";
    const std::string bench_file = netlist + ".bench.v";
    write_file(bench_file, bench);
    const std::string sim = netlist + ".sim";
    ProgramRun run = run_program(
        "/bin/sh", {"-c", "iverilog -o " + shell_quote(sim) + " " + shell_quote(netlist) + " " +
                              shell_quote(cells) + " " + shell_quote(bench_file) +
                              " 2>&1 && vvp -n " + shell_quote(sim) + " 2>&1"});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    std::vector<std::string> got;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            got.push_back(line);
    std::string names;
    for (uint32_t k = net.outputs_begin; k < net.dummies_begin; ++k)
        names += " " + net.signals[k]->name;
    EXPECT_EQ(got, expected) << "step" << names << "\n" << bench;
    EXPECT_GT(expected.size(), steps / 2);
}
