#pragma once
// The deadlock checker of `-D` over a merged process: the configuration
// clauses with acyclicity, then the deadlock clauses of the `method` option
// (1 with the cut-off events, 2 with the net's transitions).
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "check/deadlock_checker.h"
#include "encode/merged_deadlock_encoding.h"
#include "check/merged_sat_problem.h"

template <class Base>
class DeadlockChecker<MergedAcyclicProblem<Base>>
    : public DeadlockCheckerBase<MergedAcyclicProblem<Base>> {
public:
    using Process = typename DeadlockCheckerBase<MergedAcyclicProblem<Base>>::Model;
    using DeadlockCheckerBase<MergedAcyclicProblem<Base>>::DeadlockCheckerBase;

    bool check_deadlock_trace(const Trace& trace) override
    {
        return check_merged_deadlock(this->model(), trace);
    }

    void encode_deadlock_using_cutoffs(uint32_t block, int32_t group) override
    {
        encode_merged_deadlock_using_cutoffs(this->model(), this->configurations()[block], group);
    }

    void encode_deadlock_ignoring_cutoffs(uint32_t block, int32_t group) override
    {
        encode_merged_deadlock_ignoring_cutoffs(this->model(), this->configurations()[block],
                                                group);
    }

    // The merged-process marking literal of the place over its conditions.
    virtual Literal place_marked_literal(
        const typename Process::PlaceType* place,
        const std::vector<typename Process::ConditionType*>& conditions, uint32_t block,
        int32_t group, int32_t polarity)
    {
        return encode_place_marked(place, conditions, this->configurations()[block], group,
                                   polarity);
    }
};

using PnMergedDeadlockChecker = DeadlockChecker<MergedAcyclicProblem<PnMergedSatProblem>>;
using StgMergedDeadlockChecker = DeadlockChecker<MergedAcyclicProblem<StgMergedSatProblem>>;

std::unique_ptr<PnMergedDeadlockChecker> construct_pn_merged_deadlock_checker(
    PnMergedProcess& process, Options options);
std::unique_ptr<StgMergedDeadlockChecker> construct_stg_merged_deadlock_checker(
    StgMergedProcess& process, Options options);
