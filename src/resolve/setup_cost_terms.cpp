// The weighted cost terms of one step, as binary numbers of literals: the
// SAT side of the cost of a recorded solution.
#include <algorithm>

#include "boolean/bit_vector_encoder.h"
#include "boolean/sat_formula.h"
#include "resolve/core_resolution.h"
#include "resolve/cost_terms.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/resolution_task_base.h"
#include "runtime/options.h"

namespace {

// Weights are option values, sign-extended to 64 bits.
uint64_t term_weight(int32_t value)
{
    // A negative option keeps its meaning in wrapping arithmetic: -1 becomes 2^64 - 1, which acts
    // as -1 in sums and products taken modulo 2^64.
    return static_cast<uint64_t>(static_cast<int64_t>(value));
}

}  // namespace

// Entry i of terms belongs to entry i of weights, so the two vectors grow in step. The same costs
// also go into cost_terms_ as weighted literals, which cost_literals() hands out. A part with
// weight 0 is left out of both forms, and its literals are not built.
void ResolutionTaskBase::setup_cost_terms(std::vector<LiteralVector>& terms,
                                          std::vector<uint64_t>& weights)
{
    terms.clear();
    weights.clear();
    cost_terms_.total.clear();
    BitVectorEncoder encoder(formula());
    const uint64_t delay = term_weight(coefficients().coeff_delay);
    const uint64_t logic = term_weight(coefficients().coeff_logic);
    const uint64_t seq = term_weight(coefficients().coeff_seq_insertions);
    const uint64_t conc = term_weight(coefficients().coeff_conc_insertions);
    const uint64_t lock = term_weight(coefficients().coeff_non_locked_signals);

    if (delay != 0) {
        build_delay_literals();
        weights.push_back(delay);
        terms.push_back(encoder.count_true(cost_terms_.delay, GROUP_PERMANENT, POLARITY_BOTH));
        cost_terms_.add_counted(delay, cost_terms_.delay);
    }
    if (logic != 0) {
        build_logic_cost();
        weights.push_back(logic);
        // The logic cost is already a binary number, so it needs no counter from the encoder.
        terms.push_back(cost_terms_.logic_bits);
        cost_terms_.add_logic(logic);
    }
    const std::vector<SignalInsertion*>& candidates = candidate_insertions();
    if (!candidates.empty() && (seq != 0 || conc != 0)) {
        LiteralVector sequential, concurrent;
        for (uint32_t i = 0; i < candidates.size(); ++i)
            (candidates[i]->is_sequential() ? sequential : concurrent)
                .push_back(candidate_literal(i));
        // Equal weights are both nonzero here, and one counter serves both lists: 3 sequential and
        // 2 concurrent candidates become a single count over 5 literals. With different weights
        // either list may be empty or free of cost, hence the separate tests below.
        if (seq == conc) {
            sequential.append(concurrent);
            weights.push_back(seq);
            terms.push_back(encoder.count_true(sequential, GROUP_PERMANENT, POLARITY_BOTH));
            cost_terms_.add_counted(seq, sequential);
        } else {
            if (seq != 0 && !sequential.empty()) {
                weights.push_back(seq);
                terms.push_back(encoder.count_true(sequential, GROUP_PERMANENT, POLARITY_BOTH));
                cost_terms_.add_counted(seq, sequential);
            }
            if (conc != 0 && !concurrent.empty()) {
                weights.push_back(conc);
                terms.push_back(encoder.count_true(concurrent, GROUP_PERMANENT, POLARITY_BOTH));
                cost_terms_.add_counted(conc, concurrent);
            }
        }
    }
    if (lock != 0) {
        build_lock_literals();
        // A signal costs something when its lock literal is false, so the negated literals are
        // counted. With a lock weight of 3, such an input adds 6 and such a non-input signal adds
        // 12.
        LiteralVector inputs, locals;
        for (uint32_t s = 0; s < model().dummies_begin; ++s)
            (model().signals[s]->kind == SIGNAL_INPUT ? inputs : locals)
                .push_back(cost_terms_.lock[s].negated());
        weights.push_back(2 * lock);
        terms.push_back(encoder.count_true(inputs, GROUP_PERMANENT, POLARITY_BOTH));
        weights.push_back(4 * lock);
        terms.push_back(encoder.count_true(locals, GROUP_PERMANENT, POLARITY_BOTH));
        cost_terms_.add_counted(2 * lock, inputs);
        cost_terms_.add_counted(4 * lock, locals);
        if (options().use_concurrency_reduction) {
            // This part is the same for every solution, so it enters as a constant. The term must
            // be pushed before add_binary() reads it back.
            cost_terms_.base_lock_number = stg_lock_number();
            if (cost_terms_.base_lock_number != 0) {
                weights.push_back(lock);
                terms.push_back(encoder.constant(cost_terms_.base_lock_number));
                cost_terms_.add_binary(lock, terms.back());
            }
        }
    }
}

void EncodingResolutionTask::setup_cost_terms(std::vector<LiteralVector>& terms,
                                              std::vector<uint64_t>& weights)
{
    // The base version clears both vectors, so it has to run before the conflict terms are
    // appended.
    ResolutionTaskBase::setup_cost_terms(terms, weights);
    if (coefficients().coeff_CSC_cores == 0 && coefficients().coeff_USC_cores == 0)
        return;
    conflict_counts_ = encode_core_resolution(model(), formula(), cores_, core_touched_literals_,
                                              core_resolved_literals_);
    LiteralVector csc = conflict_counts_.csc_bits;
    // The number is cut to the width its largest value needs: a count of at most 5 conflicts fits
    // in 3 bits. The minimum keeps resize() from lengthening the vector with literals that nobody
    // encoded.
    csc.resize(std::min<uint32_t>(csc.size(), nbits(conflict_counts_.csc_conflicts)));
    LiteralVector usc = conflict_counts_.usc_bits;
    usc.resize(std::min<uint32_t>(usc.size(), nbits(conflict_counts_.usc_conflicts)));
    // The search sees the counted literals themselves, each with the
    // term's weight (the same sum): a bound on a count's high bits is an
    // adder problem for the solver, one conflict left is a plain literal.
    weights.push_back(term_weight(coefficients().coeff_CSC_cores));
    // weights.back() is the weight pushed just above, so this call has to stay ahead of the next
    // push.
    add_counted_cost(weights.back(), conflict_counts_.csc_literals);
    terms.push_back(std::move(csc));
    weights.push_back(term_weight(coefficients().coeff_USC_cores));
    add_counted_cost(weights.back(), conflict_counts_.usc_literals);
    terms.push_back(std::move(usc));
}

// Derived tasks add their literals through here, so they land in the same total as the base terms.
void ResolutionTaskBase::add_counted_cost(uint64_t weight, const LiteralVector& literals)
{
    cost_terms_.add_counted(weight, literals);
}

// Returns false during descent and leaves out untouched. Otherwise out is a copy of the total from
// the latest setup_cost_terms() run, which must come first.
bool ResolutionTaskBase::cost_literals(WeightedLiterals& out)
{
    if (switches_.descent)
        return false;
    out = cost_terms_.total;
    return true;
}
