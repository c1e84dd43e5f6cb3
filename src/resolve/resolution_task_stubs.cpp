// Operations of the resolution tasks that are not built yet: the cost
// terms and the resolution loop. Each answers as if
// there were nothing to do; each moves to its own file when it is built.
#include "resolve/encoding_resolution_task.h"

void ResolutionTaskBase::min_cost_step(LiteralVector&, BitVector&) {}

bool ResolutionTaskBase::min_cost_search() { return false; }

void ResolutionTaskBase::setup_cost_terms(std::vector<LiteralVector>& terms, std::vector<uint64_t>& weights)
{
    terms.clear();
    weights.clear();
}

void EncodingResolutionTask::min_cost_step(LiteralVector& cost_bits, BitVector& cost_value)
{
    ResolutionTaskBase::min_cost_step(cost_bits, cost_value);
}

bool EncodingResolutionTask::min_cost_search() { return ResolutionTaskBase::min_cost_search(); }

void EncodingResolutionTask::setup_cost_terms(std::vector<LiteralVector>& terms, std::vector<uint64_t>& weights)
{
    ResolutionTaskBase::setup_cost_terms(terms, weights);
}
