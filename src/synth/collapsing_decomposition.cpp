// Candidates made by absorbing one sub-function of a candidate into its top
// gate, when a single library gate implements both.
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/verbosity.h"
#include "synth/logic_decomposition_task.h"

// Treats the candidates as a stack of work. Each non-trivial sub-function in turn is composed into
// its top gate, and when one library gate matches the result, with feedback of current_signal_, a
// candidate built on that gate joins the set and the stack.
void LogicDecompositionTask::collapsing_decomposition()
{
    // Positions in candidate_set_, whose storage moves as it grows.
    std::vector<size_t> work;
    for (size_t i = 0; i < candidate_set_.size(); ++i)
        work.push_back(i);
    while (!work.empty()) {
        // A copy, since the insert below can reallocate the storage and would leave a reference
        // dangling.
        const Decomposition d = candidate_set_.items()[work.back()];
        work.pop_back();
        if (d.kind == COLLAPSED || d.subfunctions.empty())
            continue;
        size_t trivial = 0;
        for (const SubFunction& s : d.subfunctions)
            trivial += s.is_trivial();
        // At least two non-trivial sub-functions are needed. Of three, one trivial gives 2 < 3 and
        // goes on, while two trivial give 3 >= 3 and are skipped.
        if (trivial + 1 >= d.subfunctions.size())
            continue;
        for (size_t j = 0; j < d.subfunctions.size(); ++j) {
            const SubFunction& s = d.subfunctions[j];
            if (s.is_trivial())
                continue;
            const BDDCover f = compose_gate(d, {&s});
            const GateMatch m = match_with_feedback(f, current_signal_);
            if (!m.gate)
                continue;
            std::vector<BddHandle> pins;
            for (const BddHandle& input : m.input_functions) {
                BddHandle pin = input;
                // Comparing without the complement finds the variable in either phase; the phase
                // is put back on the sub-function below. A pin that equals no auxiliary variable
                // stays as the match gave it.
                const BddHandle node = input.regular();
                for (size_t k = 0; k < d.subfunctions.size() && k < aux_variable_count(); ++k) {
                    if (k != j && node == aux_variable(k)) {
                        const BddHandle& g = d.subfunctions[k].function;
                        pin = input.is_complemented() ? bdd_not(g) : g;
                        break;
                    }
                }
                pins.push_back(pin);
            }
            Decomposition n = make_bool_decomposition(d.signal, d.literal_count, m.output_inverted,
                                                      pins, d.expression, m.gate);
            if (!candidate_set_.insert(n))
                continue;
            print_verbose(3, [&] {
                return format_message(
                           "\nNew decomposition obtained by collapsing sub-function H%zu in\n", j) +
                       decomposition_to_string(d) + ":\n" + decomposition_to_string(n);
            });
            // The insert appended the new candidate, so it sits last. Queuing it lets a further
            // sub-function be absorbed, and as duplicates are refused, none is queued twice.
            work.push_back(candidate_set_.size() - 1);
        }
    }
}
