#pragma once
// The deadlock checker of `-D` over a branching-process prefix: a
// configuration of block 0 after which nothing can fire, by the method of
// the `method` option (1 with the cut-off events, 2 with the net's
// transitions).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "encode/deadlock_encoding.h"
#include "check/prefix_sat_problem.h"
#include "runtime/options.h"

inline constexpr const char* kDeadlockFoundText = "the system has a deadlock";
inline constexpr const char* kDeadlockNoneText = "the system is deadlock-free";

// Clears `no_max_dummies` and `enable_via_dummies`; `method` 0 becomes 2.
Options deadlock_options(Options options);
// The warning for a model without cut-off events.
void warn_if_no_cutoffs(uint32_t cutoff_count);

// What the deadlock checkers over prefixes and merged processes share:
// the options, the warning for a model without cut-offs, the result texts,
// the re-check of the trace and the clauses of the `method` option.
template <class Base>
class DeadlockCheckerBase : public Base {
public:
    using Model = std::remove_cvref_t<decltype(std::declval<const Base&>().model())>;

    // Without warn_no_cutoffs a model without cut-off events is not
    // warned about (callers that set the cut-offs aside on purpose).
    DeadlockCheckerBase(Model& model, Options options, bool warn_no_cutoffs = true)
        : Base(model, deadlock_options(std::move(options)))
    {
        uint32_t cutoffs = 0;
        for (const auto* e : model.events)
            cutoffs += event_is_cutoff(e) ? 1 : 0;
        if (warn_no_cutoffs)
            warn_if_no_cutoffs(cutoffs);
    }

    XmlNode* make_xml_result(XmlDocument& document) override
    {
        return this->solutions().write_xml_result(document, kDeadlockFoundText, kDeadlockNoneText);
    }

    bool validate_solution(Solution& solution) override
    {
        if (!Base::validate_solution(solution))
            return false;
        return solution.traces.empty() || check_deadlock_trace(solution.traces[0]);
    }

    void emit_constraints(int32_t group) override
    {
        Base::emit_constraints(group);
        int32_t method = this->options().method;
        if (method == USE_CUTOFFS)
            encode_deadlock_using_cutoffs(0, group);
        else if (method == IGNORE_CUTOFFS)
            encode_deadlock_ignoring_cutoffs(0, group);
    }

    // Nothing is enabled after the trace.
    virtual bool check_deadlock_trace(const Trace& trace) = 0;
    virtual void encode_deadlock_using_cutoffs(uint32_t block, int32_t group) = 0;
    virtual void encode_deadlock_ignoring_cutoffs(uint32_t block, int32_t group) = 0;
};

template <class Base>
class DeadlockChecker : public DeadlockCheckerBase<Base> {
public:
    using PrefixType = typename DeadlockCheckerBase<Base>::Model;
    using DeadlockCheckerBase<Base>::DeadlockCheckerBase;

    bool check_deadlock_trace(const Trace& trace) override
    {
        return check_prefix_deadlock(this->model(), trace);
    }

    void encode_deadlock_using_cutoffs(uint32_t block, int32_t group) override
    {
        encode_deadlock_using_cutoffs_clauses(this->model(), this->configurations()[block], group);
    }

    void encode_deadlock_ignoring_cutoffs(uint32_t block, int32_t group) override
    {
        encode_deadlock_ignoring_cutoffs_clauses(
            this->model(), this->configurations()[block], group,
            [this, block, group](const auto* place, const auto& list) {
                return place_marked_literal(place, list, block, group, POLARITY_NEGATIVE);
            });
    }

    virtual Literal place_marked_literal(
        const typename PrefixType::PlaceType* place,
        const std::vector<typename PrefixType::ConditionType*>& conditions, uint32_t block,
        int32_t group, int32_t)
    {
        return encode_place_marked_one_sided(place, conditions, this->configurations()[block],
                                             group);
    }
};

using PnPrefixDeadlockChecker = DeadlockChecker<PnPrefixProblem>;
using StgDeadlockChecker = DeadlockChecker<StgPrefixProblem>;

std::unique_ptr<PnPrefixDeadlockChecker> construct_pn_prefix_deadlock_checker(PnPrefix& prefix,
                                                                              Options options);
std::unique_ptr<StgDeadlockChecker> construct_stg_deadlock_checker(StgPrefix& prefix,
                                                                   Options options);

// The verdict and solutions to the result destination.
void report_deadlock_verdict(SatProblem& task, const std::string& output_file_name);
