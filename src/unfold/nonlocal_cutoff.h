#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "boolean/literal.h"
#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "unfold/adequate_order.h"
#include "unfold/unfold_configuration.h"
#include "unfold/prefix_mirror.h"
#include "unfold/unfolder_options.h"

// Looks, by SAT, for a configuration of the prefix built so far (not only a
// local one) that reaches the state of [e] and is smaller than [e] in the
// adequate order; such an e becomes a cut-off whose correspondents are that
// configuration's maximal events. One checker per worker.
class NonLocalCutoffChecker {
public:
    // `events` is the unfolder's event list, `mirror` the same prefix as
    // model records; both are only read, and only while no event is added.
    // The checkers of one unfolder share `failure_reported`: of solver
    // failures on several workers only the first is reported.
    NonLocalCutoffChecker(const PrefixMirror& mirror, const std::vector<UnfoldEvent*>& events,
                          const UnfoldNet& net, const UnfolderOptions& options,
                          std::atomic<bool>& failure_reported);
    virtual ~NonLocalCutoffChecker() = default;
    NonLocalCutoffChecker(const NonLocalCutoffChecker&) = delete;
    NonLocalCutoffChecker& operator=(const NonLocalCutoffChecker&) = delete;

    // Before each check phase, on the calling thread, with the batch's
    // local-configuration size: the tables of the current prefix.
    virtual void prepare(uint32_t size);
    // May set e's cut-off mark (and nothing else).
    virtual void check_event(UnfoldEvent* e);
    // The clauses that C reaches the state of [e] (lc).
    virtual void state_assumptions(const UnfoldEvent* e, const Configuration& lc) = 0;

    // For tests: a stand-in in place of the formula's solver, kept for
    // every later check.
    void replace_solver(std::unique_ptr<SatSolver> solver)
    {
        formula_.replace_solver(std::move(solver));
    }
    // Solves of the last check_event.
    uint32_t last_solve_count() const { return last_solves_; }
    // Solves and checked events since construction.
    uint64_t total_solve_count() const { return total_solves_; }
    uint64_t checked_event_count() const { return checked_events_; }

protected:
    // The configuration clauses, the marking literals and the size bound,
    // over a freshly reset formula.
    virtual void encode_prefix();

    std::vector<std::vector<uint32_t>> conditions_by_place_;
    std::vector<std::pair<uint32_t, Literal>> marking_literals_;
    const PrefixMirror& mirror_;
    SatFormula formula_;
    ConfigurationVariables variables_;
    uint32_t size_bound_ = 0;
    OrderComparator comparator_;
    const std::vector<UnfoldEvent*>& events_;
    const UnfoldNet& net_;
    // Groups of non-cut-off prefix events of which a configuration holds at
    // most one, covering every such event once.
    std::vector<std::vector<uint32_t>> size_groups_;
    int32_t event_group_ = GROUP_PERMANENT;
    ConfigurationScratch scratch_;
    uint32_t last_solves_ = 0;
    uint64_t total_solves_ = 0;
    uint64_t checked_events_ = 0;
    std::atomic<bool>& failure_reported_;

    // Adds one unit clause (constants handled: true skipped, false the
    // empty clause).
    void add_unit(Literal l);
};

// The STG checker: the signal code is part of the state; without
// `dummy_cutoffs` a dummy event only corresponds to configurations that
// differ from [e] in dummy events.
class StgNonLocalCutoffChecker : public NonLocalCutoffChecker {
public:
    StgNonLocalCutoffChecker(const PrefixMirror& mirror, const std::vector<UnfoldEvent*>& events,
                             const UnfoldNet& net, const UnfolderOptions& options,
                             std::atomic<bool>& failure_reported);
    void state_assumptions(const UnfoldEvent* e, const Configuration& lc) override;

protected:
    void encode_prefix() override;

private:
    std::vector<Literal> signal_literals_;
    bool dummy_cutoffs_;
};
