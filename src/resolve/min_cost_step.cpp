// One minimum-cost step: the choice constraints, the cost as one binary
// number, and the first incumbent (the cheapest reduction with
// use_concurrency_reduction, else a first model).
#include <cstdio>

#include "boolean/bit_vector_encoder.h"
#include "boolean/sat_formula.h"
#include "boolean/sat_time.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/step_clock.h"
#include "runtime/exit_status.h"
#include "runtime/option_keys.h"

void ResolutionTaskBase::min_cost_step(LiteralVector& cost_bits, BitVector& cost_value)
{
    const bool reductions = options.get(kOptUseConcurrencyReduction) != 0;
    if (reductions) {
        StepClock clock(STEP_REDUCTIONS);
        record_best_reduction();
    }
    {
        StepClock clock(STEP_CONSTRAINTS);
        build_mutex_relation();
        emit_constraints(GROUP_PERMANENT);
    }
    {
        StepClock clock(STEP_COST_TERMS);
        cost_bits = encode_cost(POLARITY_BOTH);
        // Also the sums that the cost terms asked for.
        sum_literals.define_sums(GROUP_PERMANENT);
    }
    if (run_stopped())
        return;
    if (reductions && !solutions.empty()) {
        // The reduction is the incumbent that an insertion set must beat.
        const uint64_t bound = solutions.items.back()->total_cost();
        while (cost_bits.size() < nbits(bound))
            cost_bits.push_back(LIT_FALSE);
        cost_value = BitVector(cost_bits.size());
        for (uint32_t i = 0; i < 64 && i < cost_bits.size(); ++i)
            if ((bound >> i) & 1)
                cost_value.set(i);
        return;
    }
    cost_value = BitVector(cost_bits.size());
    solve_and_record(cost_bits, cost_value);
}

bool ResolutionTaskBase::solve_for_search()
{
    const uint64_t start = read_performance_counter();
    const bool satisfiable = SatProblem::solve_for_search();
    record_search_solve(read_performance_counter() - start, satisfiable);
    return satisfiable;
}

void ResolutionTaskBase::count_search_solve(uint64_t ticks, bool satisfiable)
{
    record_search_solve(ticks, satisfiable);
}

void EncodingResolutionTask::min_cost_step(LiteralVector& cost_bits, BitVector& cost_value)
{
    if (run_stopped())
        return;
    compute_cores();
    if (run_stopped() || cores.empty())
        return;
    fprintf(stderr, "\n Encoding conflicts detected: %u core(s)\n",
            static_cast<unsigned>(cores.size()));
    ResolutionTaskBase::min_cost_step(cost_bits, cost_value);
}
