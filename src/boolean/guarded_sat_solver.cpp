#include "boolean/guarded_sat_solver.h"

void GuardedSatSolver::add_clause(uint32_t count, const Literal* literals, int32_t group)
{
    if (!guarded_) {
        inner_->add_clause(count, literals, group);
        return;
    }
    // The guard may already be in the clause (it is then satisfied the same
    // way) or its negation may be (then the clause holds everywhere).
    for (uint32_t i = 0; i < count; ++i) {
        if (literals[i] == guard_.negated())
            return;
        if (literals[i] == guard_) {
            inner_->add_clause(count, literals, group);
            return;
        }
    }
    scratch_.assign(literals, literals + count);
    scratch_.push_back(guard_);
    inner_->add_clause(static_cast<uint32_t>(scratch_.size()), scratch_.data(), group);
}
