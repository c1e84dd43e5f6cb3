// Candidates from the algebraic decompositions of a signal's complex-gate
// equations: products and sums over the two-input gates, and functions of
// the new signal `$1`, matched or collapsed.
#include <cstdio>
#include <string>

#include "model/stg_check.h"
#include "runtime/verbosity.h"
#include "synth/algebraic_decomposer.h"
#include "synth/logic_decomposition_task.h"
#include "synth/synthesis_solution.h"

void LogicDecompositionTask::algebraic_decomposition(const SynthesisSolution& solution)
{
    const std::string stars(52, '*');
    current_signal_ = find_signal(model(), solution.name);
    for (const SynthesisAlternative& alternative : solution.alternatives) {
        print_verbose(4, [&] {
            return "\n\n\n\n\n" + stars + "\nTrying algebraic decomposition: " + solution.name +
                   " = " + expr_to_equation(alternative.equation) + "\n" + stars;
        });
        current_literal_count_ = alternative.cost;
        current_expression_ = alternative.equation;
        const BddHandle f = expression_to_bdd(alternative.equation);
        std::vector<AlgebraicRecord> records;
        {
            AlgebraicDecomposer decomposer(*this, &aux_variable(0));
            records = decomposer.decompose(f);
        }
        for (const AlgebraicRecord& r : records) {
            switch (r.kind) {
                case ALG_AND:
                    // A library without a two-input AND (or OR), even with
                    // inverters, has no gate for the record.
                    if (and2_match_.gate)
                        candidate_set_.insert(and2_decomposition(r.g, r.h));
                    break;
                case ALG_OR:
                    if (or2_match_.gate)
                        candidate_set_.insert(or2_decomposition(r.g, r.h));
                    break;
                case ALG_COLLAPSED:
                    candidate_set_.insert(match_or_collapse(r.g, r.h));
                    break;
                default:
                    break;
            }
        }
    }
}
