/*
 * Prints a solved synthesis task as one Verilog module: ports first, then the assignments, then a
 * comment with the initial values. The entry point at the end builds the initial-state text before
 * it dispatches on the synthesis type, because the standard-C writer appends its own set and reset
 * wires to that text. The first alternative of an equation is live code and the rest are printed
 * behind "// ", so a net keeps a single driver. The gC and standard-C writers rely on the
 * solutions lying in set/reset pairs, in the order of the output and internal signals.
 */
#include "synth/unmapped_verilog.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "logic/logic_expr.h"
#include "model/stg_check.h"
#include "synth/synthesis_task.h"
#include "synth/unique_names.h"

namespace {

// The downcast is unchecked: the items have to be SynthesisSolution objects and k has to be below
// the number of solutions.
const SynthesisSolution& solution_at(const SynthesisTask& task, size_t k)
{
    return static_cast<const SynthesisSolution&>(*task.solutions().items[k]);
}

// Half-open index range: first is taken, last is not, and first == last gives an empty list.
std::vector<Signal*> signal_range(const StgPrefix& prefix, uint32_t first, uint32_t last)
{
    return std::vector<Signal*>(prefix.signals.begin() + first, prefix.signals.begin() + last);
}

void write_header(FILE* stream, const char* kind, uint64_t total)
{
    fprintf(
        stream,
        "\n    // %s implementation, each 'assign' statement is assumed to be ATOMIC;\n    // total cost=%llu",
        kind, static_cast<unsigned long long>(total));
}

void write_complex_gates(const SynthesisTask& task, FILE* stream)
{
    write_header(stream, "complex-gate", task.total_literals());
    for (size_t k = 0; k < task.solutions().size(); ++k) {
        const SynthesisSolution& solution = solution_at(task, k);
        fputc('\n', stream);
        const std::string name = verilog_identifier(solution.name);
        for (size_t a = 0; a < solution.alternatives.size(); ++a) {
            const SynthesisAlternative& alternative = solution.alternatives[a];
            // The first alternative (a == 0) is live; a later one would drive the same net again,
            // so the whole line becomes a comment.
            fprintf(stream, "\n    %sassign %s = %s; // cost=%u", a > 0 ? "// " : "", name.c_str(),
                    expr_to_verilog(alternative.equation).c_str(), alternative.cost);
        }
    }
}

void write_gc_elements(const SynthesisTask& task, FILE* stream)
{
    write_header(stream, "gC", task.total_literals());
    const StgPrefix& prefix = task.model();
    // k steps by two beside x: with outputs_begin = 2 and dummies_begin = 4, solutions 0 and 1 are
    // the set and reset of signal 2, and solutions 2 and 3 those of signal 3.
    size_t k = 0;
    for (uint32_t x = prefix.outputs_begin; x < prefix.dummies_begin; ++x, k += 2) {
        const SynthesisSolution& set = solution_at(task, k);
        const SynthesisSolution& reset = solution_at(task, k + 1);
        const std::string& signal = prefix.signals[x]->name;
        const std::string name = verilog_identifier(signal);
        fputc('\n', stream);
        for (size_t a = 0; a < set.alternatives.size(); ++a) {
            for (size_t b = 0; b < reset.alternatives.size(); ++b) {
                const SynthesisAlternative& s = set.alternatives[a];
                const SynthesisAlternative& r = reset.alternatives[b];
                fprintf(stream, "\n    // SET=%s, RESET=%s, cost=%u",
                        expr_to_verilog(s.equation).c_str(), expr_to_verilog(r.equation).c_str(),
                        s.cost + r.cost);
                // The next value is set | (signal & ~reset). With set = 0 and reset = 0 the signal
                // keeps its value, set = 1 drives it to 1, and reset = 1 with set = 0 drives it to
                // 0.
                std::vector<LogicExpr> hold;
                hold.push_back(LogicExpr::make_literal(signal));
                hold.push_back(expr_negate(r.equation));
                std::vector<LogicExpr> terms;
                terms.push_back(s.equation);
                terms.push_back(LogicExpr::make_and(std::move(hold)));
                const LogicExpr next = LogicExpr::make_or(std::move(terms));
                // All pairs of a set and a reset alternative are listed, but just the pair (0, 0)
                // is live. Two set and three reset alternatives give one assignment and five
                // commented ones.
                fprintf(stream, "\n    %sassign %s = %s;", a == 0 && b == 0 ? "" : "// ",
                        name.c_str(), expr_to_verilog(next).c_str());
            }
        }
    }
}

void write_standard_c_elements(const SynthesisTask& task, FILE* stream, std::string& init)
{
    const StgPrefix& prefix = task.model();
    // Holds the unescaped names of all non-dummy signals, so a new wire cannot take one of them.
    // If x_SET and y_SET are both signals, the wires become x_SET1 and y_SET2, since the counter
    // runs on across signals.
    UniqueNameSet names(1);
    // Initial values under the same unescaped names, for evaluating the equations below; a value
    // other than VALUE_1 counts as false.
    std::unordered_map<std::string, bool> values;
    for (uint32_t s = 0; s < prefix.dummies_begin; ++s) {
        names.insert(prefix.signals[s]->name);
        values[prefix.signals[s]->name] = prefix.signals[s]->initial_value == VALUE_1;
    }
    write_header(stream, "standard-C", task.total_literals());
    size_t k = 0;
    for (uint32_t x = prefix.outputs_begin; x < prefix.dummies_begin; ++x, k += 2) {
        const SynthesisSolution& set = solution_at(task, k);
        const SynthesisSolution& reset = solution_at(task, k + 1);
        const std::string& signal = prefix.signals[x]->name;
        // Adds up the first alternatives, the ones that are live code.
        fprintf(stream, "\n\n    // Signal %s cost=%u", signal.c_str(),
                set.alternatives.front().cost + reset.alternatives.front().cost);
        std::string wires[2];
        const SynthesisSolution* parts[2] = {&set, &reset};
        const char* suffixes[2] = {"_SET", "_RESET"};
        for (int p = 0; p < 2; ++p) {
            wires[p] = unique_name(names, signal + suffixes[p]);
            const std::string wire = verilog_identifier(wires[p]);
            for (size_t a = 0; a < parts[p]->alternatives.size(); ++a) {
                const SynthesisAlternative& alternative = parts[p]->alternatives[a];
                fprintf(stream, "\n    %sassign %s = %s; // cost=%u", a > 0 ? "// " : "",
                        wire.c_str(), expr_to_verilog(alternative.equation).c_str(),
                        alternative.cost);
            }
        }
        // Extends the initial state with the two new wires, a "!" marking a wire that starts at 0.
        // The value comes from the first alternative, the one that drives the wire.
        for (int p = 0; p < 2; ++p) {
            init += expr_evaluate(parts[p]->alternatives.front().equation, values) ? " " : " !";
            init += wires[p];
        }
        const std::string xs = verilog_identifier(wires[0]);
        const std::string xr = verilog_identifier(wires[1]);
        const std::string name = verilog_identifier(signal);
        // With S for the set wire and R for the reset wire: S=1, R=0 gives 1 and S=0, R=1 gives 0.
        // When S equals R the first term is 0 and the second reduces to the signal itself, so the
        // old value is held.
        fprintf(
            stream,
            "\n    assign %s = %s & ~%s | %s & (%s | ~%s); // C-element with one inverted input",
            name.c_str(), xs.c_str(), xr.c_str(), name.c_str(), xs.c_str(), xr.c_str());
    }
}

void write_assignments(const SynthesisTask& task, FILE* stream, std::string& init)
{
    switch (task.synthesis_type()) {
        case SynthesisType::kComplexGate:
        case SynthesisType::kComplexGateRegions:
            write_complex_gates(task, stream);
            break;
        case SynthesisType::kGeneralisedC:
            write_gc_elements(task, stream);
            break;
        case SynthesisType::kStandardC:
            write_standard_c_elements(task, stream, init);
            break;
    }
}

}  // namespace

void write_unmapped_verilog(SynthesisTask& task, FILE* stream)
{
    const StgPrefix& prefix = task.model();
    // Internal signals start at internals_begin and are left out of the ports, though the writers
    // above still give them assignments.
    const std::string outs =
        join_signal_names(signal_range(prefix, prefix.outputs_begin, prefix.internals_begin));
    const std::string ins = join_signal_names(signal_range(prefix, 0, prefix.outputs_begin));
    // The middle separator is needed just when both lists have names; otherwise the port list
    // would begin or end with a comma.
    fprintf(stream, "module KELVIX_unmapped_implementation(%s%s%s);", outs.c_str(),
            !outs.empty() && !ins.empty() ? ", " : "", ins.c_str());
    if (!outs.empty())
        fprintf(stream, "\n    output %s;", outs.c_str());
    if (!ins.empty())
        fprintf(stream, "\n    input %s;", ins.c_str());
    fputc('\n', stream);
    // Has to be ready before the assignments are written, as the standard-C writer adds to it, and
    // it is printed after them.
    std::string init = format_initial_state(prefix);
    // Without equations (no output or internal signal) the module has no
    // assignments, and the failure stays a comment a reader takes.
    if (task.solutions().empty())
        fputs("\n    // Failed to synthesise the specification", stream);
    else
        write_assignments(task, stream, init);
    fprintf(stream, "\n\n    // initial values of the signals\n    // %s\nendmodule\n",
            init.c_str());
}
