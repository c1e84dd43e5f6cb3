// Candidates over the task's SET/RESET element, from the standard-C
// equations of a signal.
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/stg_check.h"
#include "runtime/verbosity.h"
#include "synth/logic_decomposition_task.h"
#include "synth/synthesis_solution.h"

// Files a candidate for each pairing of a SET with a RESET equation, built on the task's matched
// element. The signal is found by the set solution's name less its last four characters; an
// unknown signal or an empty cg list ends the run with no candidate, though the current_* members
// are already changed. The cost of cg's first alternative is an exclusive bound on each equation
// by itself, and the loops break at the first that reaches it, so both lists must come in
// ascending cost.
void LogicDecompositionTask::monotonic_decomposition(const SynthesisSolution& set,
                                                     const SynthesisSolution& reset,
                                                     const SynthesisSolution& cg)
{
    current_gate_ = c_element_match_.gate;
    const std::string name =
        set.name.size() >= 4 ? set.name.substr(0, set.name.size() - 4) : set.name;
    current_signal_ = find_signal(model(), name);
    current_literal_count_ = UINT32_MAX;
    if (cg.alternatives.empty() || !current_signal_)
        return;
    const uint32_t limit = cg.alternatives.front().cost;
    const std::string dashes(52, '-');
    for (const SynthesisAlternative& s : set.alternatives) {
        if (s.cost >= limit)
            break;
        for (const SynthesisAlternative& r : reset.alternatives) {
            if (r.cost >= limit)
                break;
            print_verbose(4, [&] {
                return "\n\n\n\n\n" + dashes + "\nMonotonic decomposition of " + name + ": SET " +
                       expr_to_equation(s.equation) + ", RESET " + expr_to_equation(r.equation);
            });
            std::vector<BddHandle> pins;
            for (const BddHandle& input : c_element_match_.input_functions) {
                if (input.is_constant()) {
                    pins.push_back(input);
                    continue;
                }
                // Variable 0 of the element's input functions stands for SET and any other
                // variable for RESET; a complemented input takes the inverted equation.
                BddHandle f = expression_to_bdd(input.top_index() == 0 ? s.equation : r.equation);
                pins.push_back(input.is_complemented() ? bdd_not(f) : f);
            }
            canonical_pin_order(current_gate_.value(), pins);
            // The bound was on each part, not on this sum: with a limit of 5, parts of 4 and 3
            // pass and are filed at 8.
            candidate_set_.insert(make_monot_decomposition(current_signal_, s.cost + r.cost + 1,
                                                           c_element_match_.output_inverted, pins,
                                                           s.equation, r.equation, current_gate_));
        }
    }
}
