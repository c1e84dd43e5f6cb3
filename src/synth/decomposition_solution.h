#pragma once
// The recorded implementation of one signal after -T: a single library
// gate instance, or a top gate whose pins are driven by gate instances.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "check/solution.h"
#include "logic/gate_library.h"
#include "logic/logic_expr.h"

class LogicDecompositionTask;
struct Decomposition;

struct PinConnection {
    std::string net;  // a signal name, or "1" / "0"
    bool inverted = false;
};

struct GateInstance {
    LogicExpr function;
    std::optional<GateId> gate;
    bool inverted = false;  // an inverter follows the gate
    std::vector<PinConnection> pins;
};

class DecompositionSolution : public Solution {
public:
    DecompositionSolution() : Solution(true) {}
    DecompositionSolution(LogicDecompositionTask& task, const Decomposition& d,
                          std::vector<std::string> triggers, std::vector<std::string> context);

    // The area truncated towards zero.
    uint64_t total_cost() const override;
    void print(FILE* stream) const override;
    XmlNode* to_xml(XmlDocument& document) const override;

    double area() const;
    // One instance driving the signal through the buffer gate.
    bool is_single() const { return single; }
    std::string equation_text() const;
    std::string verilog_equation_text() const;
    std::string instance_line(const GateInstance& g) const;
    // The gate's name, and the names of its output pin and input pin k, as
    // written out; empty without a gate.
    std::string gate_text(std::optional<GateId> gate) const;
    std::string output_pin_text(std::optional<GateId> gate) const;
    std::string input_pin_text(std::optional<GateId> gate, size_t k) const;

    std::string signal_name;
    LogicExpr expression{ExprAnd{}};
    LogicExpr reset_expression{ExprAnd{}};
    std::vector<std::string> trigger_names;
    std::vector<std::string> context_names;
    // The single form; else the two-level form.
    bool single = false;
    std::optional<GateId> gate;
    // The top gate of the two-level form drives the signal through an
    // inverter.
    bool inverted = false;
    std::vector<GateInstance> instances;
    // The task's (which outlives the solution): the gates, the buffer, the
    // inverter and its area.
    const GateLibrary* library = nullptr;
};
