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
#include "check/merged_deadlock_encoding.h"
#include "check/merged_sat_problem.h"

template <class Base>
class DeadlockChecker<MergedAcyclicProblem<Base>> : public MergedAcyclicProblem<Base> {
public:
    using Process = std::remove_reference_t<decltype(std::declval<Base>().model)>;

    DeadlockChecker(Process& process, OptionMap options)
        : MergedAcyclicProblem<Base>(process, deadlock_options(std::move(options)))
    {
        if (this->options.get("method") == 0)
            this->options.set("method", 2);
        uint32_t cutoffs = 0;
        for (const auto* e : process.events)
            cutoffs += e->cutoff ? 1 : 0;
        warn_if_no_cutoffs(cutoffs);
    }

    XmlNode* make_xml_result(XmlDocument& document) override
    {
        return this->solutions.write_xml_result(document, kDeadlockFoundText, kDeadlockNoneText);
    }

    bool validate_solution(Solution& solution) override
    {
        if (!MergedAcyclicProblem<Base>::validate_solution(solution))
            return false;
        return solution.traces.empty() || check_merged_deadlock(this->model, solution.traces[0]);
    }

    void emit_constraints(int32_t group) override
    {
        Base::emit_constraints(group);
        int32_t method = this->options.get("method");
        if (method == USE_CUTOFFS)
            encode_deadlock_using_cutoffs(0, group);
        else if (method == IGNORE_CUTOFFS)
            encode_deadlock_ignoring_cutoffs(0, group);
    }

    virtual void encode_deadlock_using_cutoffs(uint32_t block, int32_t group)
    {
        encode_merged_deadlock_using_cutoffs(this->model, this->configurations[block], group);
    }

    virtual void encode_deadlock_ignoring_cutoffs(uint32_t block, int32_t group)
    {
        encode_merged_deadlock_ignoring_cutoffs(this->model, this->configurations[block], group);
    }

    // The merged-process marking literal of the place over its conditions.
    virtual Literal place_marked_literal(const typename Process::PlaceType* place,
                                         const std::vector<typename Process::ConditionType*>& conditions,
                                         uint32_t block, int32_t group, int32_t polarity)
    {
        return encode_place_marked(place, conditions, this->configurations[block], group, polarity);
    }
};

using PnMergedDeadlockChecker = DeadlockChecker<MergedAcyclicProblem<PnMergedSatProblem>>;
using StgMergedDeadlockChecker = DeadlockChecker<MergedAcyclicProblem<StgMergedSatProblem>>;

std::unique_ptr<PnMergedDeadlockChecker> construct_pn_merged_deadlock_checker(PnMergedProcess& process,
                                                                              OptionMap options);
std::unique_ptr<StgMergedDeadlockChecker> construct_stg_merged_deadlock_checker(StgMergedProcess& process,
                                                                                OptionMap options);
