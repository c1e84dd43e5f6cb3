// The validity check of candidate reductions: one deadlock checker over the
// prefix with its cut-off marks set aside.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "check/conflict_core.h"
#include "check/deadlock_checker.h"
#include "model/configuration.h"
#include "resolve/candidate_reductions.h"
#include "runtime/exit_status.h"
#include "runtime/options.h"

namespace {

// Sets every cut-off mark of the prefix aside for its lifetime and puts
// each one back, bit for bit, on every way out.
class CutoffMarksAside {
public:
    // Marks are saved by position in the event list. Each one is then reset explicitly, because a
    // moved-from value isn't guaranteed to be empty.
    explicit CutoffMarksAside(StgPrefix& prefix) : prefix_(prefix)
    {
        saved_.reserve(prefix.events.size());
        for (StgEvent* e : prefix.events) {
            saved_.push_back(std::move(e->cutoff));
            e->cutoff = CutoffInfo<StgEvent>();
        }
    }
    // Restoring goes by position too, so events must not be inserted, removed or reordered in
    // between. The second bound keeps the loop inside a list that became shorter.
    ~CutoffMarksAside()
    {
        for (size_t i = 0; i < saved_.size() && i < prefix_.events.size(); ++i)
            prefix_.events[i]->cutoff = std::move(saved_[i]);
    }
    // A copy would restore the same events a second time from its own saved marks, so copying is
    // ruled out.
    CutoffMarksAside(const CutoffMarksAside&) = delete;
    CutoffMarksAside& operator=(const CutoffMarksAside&) = delete;

private:
    StgPrefix& prefix_;
    std::vector<CutoffInfo<StgEvent>> saved_;
};

// Works on its own copy, so the caller's options stay as they were. Fields not set here pass
// through unchanged.
Options validity_options(Options options)
{
    options.method = 1;
    options.solver = SolverKind::kMinisat;
    options.all_solutions = 0;
    options.restrict_branching = false;
    options.store_cnf_formula = false;
    options.min_cost = false;
    options.output_configurations = true;
    options.inclusion_constraints = 0;
    return options;
}

// The deadlock clauses of the prefix in the permanent group, and one
// question at a time in a group of its own.
class ReductionDeadlocks : public StgDeadlockChecker {
public:
    // The constraints are emitted once and shared by every question. The group pushed after them
    // holds only the clauses of the current question.
    ReductionDeadlocks(StgPrefix& prefix, const Options& options)
        : StgDeadlockChecker(prefix, validity_options(options), false)
    {
        emit_constraints(GROUP_PERMANENT);
        group_ = formula().push_clause_group();
    }

    // Whether a deadlocked configuration holds `in` and none of `out`.
    bool deadlock_with(StgEvent* in, const std::vector<StgEvent*>& out)
    {
        SatFormula& formula = this->formula();
        ConfigurationVariables& block = configurations()[0];
        // Renewing the group drops the previous question's unit clauses. Without this, events
        // required or excluded earlier would still bind the solver.
        group_ = formula.renew_clause_group(group_);
        Literal held = block.slot_variable_literal(in);
        formula.add_unit_clauses(1, &held, group_, false);
        // The last argument negates the literal: `in` is required as it stands, while each event
        // of `out` is forced to be absent. An empty `out` leaves only the demand for `in`.
        for (StgEvent* f : out) {
            Literal excluded = block.slot_variable_literal(f);
            formula.add_unit_clauses(1, &excluded, group_, true);
        }
        return formula.solve();
    }

private:
    int32_t group_ = GROUP_NONE;
};

size_t count_common(const std::vector<StgEvent*>& a, const std::vector<StgEvent*>& b)
{
    EventSet common;
    append_intersection(a.begin(), a.end(), b.begin(), b.end(), common);
    return common.size();
}

}  // namespace

// Removes the reductions that could leave a target event waiting in a deadlocked configuration,
// and keeps the order of the rest. Each target event is first screened by a token count, so the
// solver is asked only where the count falls short by one.
void validate_reductions(std::vector<ConcurrencyReduction>& records, StgPrefix& prefix,
                         const Options& options)
{
    if (records.empty() || run_stopped())
        return;
    std::vector<std::vector<StgEvent*>> by_transition = events_by_transition(prefix, true);
    {
        // Declared before the checker, so the checker is built on a prefix without marks and is
        // destroyed before they return. The enclosing block ends ahead of the final erase for the
        // same reason.
        CutoffMarksAside aside(prefix);
        ReductionDeadlocks deadlocks(prefix, options);
        for (ConcurrencyReduction& r : records) {
            // On a stop, the records not reached yet stay in the list unchecked.
            if (run_stopped())
                break;
            std::vector<StgEvent*> sources;
            for (const StgTransition* u : r.sources)
                sources.insert(sources.end(), by_transition[u->index].begin(),
                               by_transition[u->index].end());
            std::sort(sources.begin(), sources.end(), node_index_less<StgEvent>);
            const std::vector<StgEvent*>& targets = by_transition[r.target->index];
            for (StgEvent* e : targets) {
                std::vector<StgEvent*> past = local_configuration(e);
                // Counts the tokens of the reduction's place once the past of e has occurred: the
                // initial one, plus one per source event, minus one per target event. Unmarked,
                // with one source and two target events in the past, it gives 0 + 1 - 2 = -1, so e
                // lacks a token. Marked, the same past gives 0 and e needs no question.
                int64_t tokens = (r.marked ? 1 : 0) +
                                 static_cast<int64_t>(count_common(past, sources)) -
                                 static_cast<int64_t>(count_common(past, targets));
                if (tokens != -1)
                    continue;
                std::vector<StgEvent*> future = {e};
                std::unordered_set<StgEvent*> after = causal_future(future);
                std::unordered_set<StgEvent*> before(past.begin(), past.end());
                std::vector<StgEvent*> concurrent;
                // Source events in conflict with e are in neither set and so land here as well.
                // Excluding them changes nothing, since no configuration holds both them and e.
                for (StgEvent* f : sources)
                    if (before.count(f) == 0 && after.count(f) == 0)
                        concurrent.push_back(f);
                // A hit means that the system can come to rest with e done and none of these
                // source events, so the token that e lacks might never arrive.
                if (deadlocks.deadlock_with(e, concurrent)) {
                    // A null target marks the record for the erase below. Erasing it here would
                    // disturb the loop over the records.
                    r.target = nullptr;
                    r.marked = false;
                    break;
                }
            }
        }
    }
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const ConcurrencyReduction& r) { return r.target == nullptr; }),
                  records.end());
}
