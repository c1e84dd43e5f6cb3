#pragma once
// A resolution task that a test solves under literals of its own choice and
// whose last model it reads.
#include <cstdint>

#include "boolean/bit_vector_encoder.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/lock_probe.h"

class ProbedResolutionTask : public EncodingResolutionTask {
public:
    using EncodingResolutionTask::EncodingResolutionTask;

    // Solves with the literals true, as unit clauses in a group of their
    // own that stays until the next call.
    bool solve_with(const LiteralVector& literals)
    {
        if (group_ != GROUP_NONE)
            formula().delete_clause_group(group_);
        group_ = formula().push_clause_group();
        formula().add_unit_clauses(static_cast<uint32_t>(literals.size()), literals.data(), group_,
                                   false);
        return formula().solve();
    }
    // Solves under the literals as assumptions, adding no clause.
    SatResult solve_under(const LiteralVector& literals) { return formula().solve_under(literals); }

    // In the last model.
    bool true_in_model(Literal l) { return literal_true_in_model(formula(), l); }
    uint64_t model_value(const LiteralVector& bits)
    {
        return BitVectorEncoder(formula()).model_value(bits);
    }

    // probe_lock_clauses over the task's formula and lock literals.
    LockProbeResult probe_lock_clauses(const LiteralVector& candidates,
                                       const LockProbeBudget& budget = {})
    {
        return ::probe_lock_clauses(formula(), step_cost_terms().lock, candidates, {}, budget);
    }

private:
    int32_t group_ = GROUP_NONE;
};
