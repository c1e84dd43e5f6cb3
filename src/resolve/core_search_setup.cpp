// How the resolution task sets up each step's core-guided search: its
// effort, the lock clauses found by the solver when the lock stratum needs
// them (carried from step to step by signal and candidate text), and the
// report of each search.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "boolean/sat_formula.h"
#include "boolean/sat_time.h"
#include "resolve/lock_probe.h"
#include "resolve/resolution_solution.h"
#include "resolve/resolution_task_base.h"
#include "resolve/step_clock.h"
#include "resolve/transformation_text.h"
#include "runtime/messages.h"
#include "runtime/options.h"

// Run before each search: sets its effort bound, clears the probe's record and installs the hook
// that may add lock clauses. Effort options are in millions of propagations, so 5 gives 5,000,000;
// with the zchaff solver neither bound is applied.
void ResolutionTaskBase::configure_core_search(CoreGuidedSearch& search)
{
    if (options().search_effort > 0 && !formula().solver_is_zchaff)
        search.settings.effort = int64_t{options().search_effort} * 1000000;
    if (run_effort_bounded()) {
        const int64_t left = run_effort_left();
        // A negative effort stands for no bound, so it is replaced; otherwise the smaller bound
        // wins. With 3 million left in the run, a search effort of 5 million is cut to 3.
        if (search.settings.effort < 0 || search.settings.effort > left)
            search.settings.effort = left;
        // The flag outlives the step, so the warning appears once however many steps follow.
        if (left == 0 && !run_effort_reported_) {
            run_effort_reported_ = true;
            report_warning("the run's effort bound of " + std::to_string(options().run_effort) +
                           " million propagations is spent; each further step takes the "
                           "first transformation it finds");
        }
    }
    // core_search_ended adds this record's propagations to the run's total, so a record kept from
    // the previous step would be charged again.
    lock_probe_ = {};
    search.settings.refine_cores = false;
    const uint64_t lock_weight =
        4 * static_cast<uint64_t>(cost_weight(coefficients().coeff_non_locked_signals));
    if (lock_weight == 0 || cost_terms_.lock.empty())
        return;
    // A lock stratum that a few cores close (a reduction's close bound)
    // does without the probe.
    search.before_solve = [this, &search, lock_weight](uint64_t threshold) {
        // Waits until the search's threshold has come down to the lock weight, and runs the probe
        // at most once per search.
        if (lock_probe_.done || threshold > lock_weight)
            return;
        // The gap divided by the lock weight estimates how many lock cores are still to be found:
        // a gap of 1000 at weight 40 gives 25. The probe runs if that exceeds kLockProbeCores or
        // the current stratum has already found that many.
        const uint64_t gap = search.upper_bound() - search.lower_bound();
        if (gap / lock_weight > kLockProbeCores || search.strata().back().cores >= kLockProbeCores)
            add_probed_lock_clauses(search);
    };
}

// Asks the solver for a clause per signal, adds those found to the formula and keeps their
// candidates as text for the next step. At the end the search's bound is lowered by the probe's
// work: with 10 million left in the run, 4 spent by the search and 2 by the probe, it may reach 8
// in all, so that 8 and 2 fill the 10.
void ResolutionTaskBase::add_probed_lock_clauses(CoreGuidedSearch& search)
{
    StepClock clock(step_times(), STEP_CLAUSES);
    // Set before the work starts, so that the hook does not begin a second probe.
    lock_probe_.done = true;
    const uint64_t start = read_performance_counter();
    const std::vector<SignalInsertion*>& records = candidate_insertions();
    LiteralVector candidates;
    std::vector<std::string> texts;
    std::map<std::string, Literal> by_text;
    std::map<uint32_t, uint32_t> by_literal;
    for (uint32_t i = 0; i < records.size(); ++i) {
        // candidates and texts share the candidate's position; the two maps lead from a text to
        // its literal and from a literal code back to that position. If two candidates have the
        // same text, the first keeps the entry.
        candidates.push_back(candidate_literal(i));
        texts.push_back(insertion_to_string({*records[i]}));
        by_text.emplace(texts.back(), candidates.back());
        by_literal.emplace(candidates.back().code, i);
    }
    // A clause of an earlier step is tried first where all its candidates
    // are offered again.
    std::vector<LiteralVector> hints(cost_terms_.lock.size());
    // Lock literals are indexed by signal, but clauses are carried by signal name and candidate
    // text, which are looked up again among this step's literals.
    for (uint32_t s = 0; s < cost_terms_.lock.size(); ++s) {
        auto carried = carried_lock_clauses_.find(model().signals[s]->name);
        if (carried == carried_lock_clauses_.end())
            continue;
        for (const std::string& text : carried->second) {
            auto found = by_text.find(text);
            if (found == by_text.end()) {
                // One missing candidate drops the whole hint, since the remaining literals would
                // form a stronger clause than the one found earlier.
                hints[s].clear();
                break;
            }
            hints[s].push_back(found->second);
        }
    }
    // The probes together get as much as the search's effort (a quarter
    // of it leaves 16 controllers without the clauses of half their
    // signals, and the bound proved at 60 % of the one with them).
    LockProbeBudget budget;
    if (search.settings.effort >= 0)
        budget.total = search.settings.effort;
    // run_effort_spent_ does not yet include the running search, so its effort so far is taken off
    // here: 10 million left and 4 spent leave the probes at most 6.
    if (run_effort_bounded()) {
        const int64_t left = std::max<int64_t>(0, run_effort_left() - search.effort_spent());
        if (budget.total < 0 || budget.total > left)
            budget.total = left;
    }
    LockProbeResult probe =
        probe_lock_clauses(formula(), cost_terms_.lock, candidates, hints, budget);
    // Only this step's clauses are carried on; a signal whose probe fails now has no hint next
    // time.
    carried_lock_clauses_.clear();
    for (uint32_t s = 0; s < cost_terms_.lock.size(); ++s) {
        LiteralVector& clause = probe.clauses[s];
        if (clause.empty()) {
            // Without a clause the search is told to refine the cores that hold this lock literal.
            // A constant literal needs no such care but is still counted in without.
            if (!cost_terms_.lock[s].is_constant())
                search.refine_cores_holding(cost_terms_.lock[s]);
            ++lock_probe_.without;
            continue;
        }
        std::vector<std::string>& kept = carried_lock_clauses_[model().signals[s]->name];
        // Entry 0 is not a candidate and is skipped; the others must be candidate literals, or the
        // lookup throws. The loop relies on the order in which the probe returned the clause, so
        // it comes before the call that normalises it.
        for (uint32_t j = 1; j < clause.size(); ++j)
            kept.push_back(texts[by_literal.at(clause[j].code)]);
        formula().add_normalised_clause(clause, GROUP_PERMANENT);
        ++lock_probe_.clauses;
    }
    lock_probe_.solves = probe.solves;
    lock_probe_.hints = probe.hints_confirmed;
    lock_probe_.propagations = probe.propagations;
    lock_probe_.ticks = read_performance_counter() - start;
    // The run's bound holds the probe's work and the search's together.
    if (run_effort_bounded())
        search.settings.effort = std::min(
            search.settings.effort,
            search.effort_spent() + std::max<int64_t>(0, run_effort_left() - search.effort_spent() -
                                                             probe.propagations));
}

bool ResolutionTaskBase::run_effort_bounded() const
{
    return options().run_effort > 0 && !formula().solver_is_zchaff;
}

int64_t ResolutionTaskBase::run_effort_left() const
{
    // Widened before multiplying, so 3000 gives 3,000,000,000 without overflowing 32 bits. Clamped
    // at zero because a search or probe may end past its bound.
    return std::max<int64_t>(0, int64_t{options().run_effort} * 1000000 - run_effort_spent_);
}

// Must follow each search once, since it charges the search and its probe to the run; the next
// call of configure_core_search reads what is left.
void ResolutionTaskBase::core_search_ended(const CoreGuidedSearch& search,
                                           CoreSearchOutcome outcome)
{
    ++searches_ended_;
    run_effort_spent_ += search.effort_spent() + lock_probe_.propagations;
    // The reported lower bound is kept from exceeding the cost actually reached.
    const uint64_t lower = std::min(search.lower_bound(), search.upper_bound());
    // Only a search stopped by its bound leaves a gap worth recording; it is stored with the last
    // solution in the list, if there is one.
    if (outcome == CORE_SEARCH_BOUNDED && !solutions().empty())
        static_cast<ResolutionSolution&>(*solution_list().items.back()).lower_bound = lower;
    // What follows is only the timing report; the accounting above has to happen with or without
    // it.
    if (!switches_.solve_times)
        return;
    double seconds = 0;
    if (lock_probe_.done)
        fprintf(stderr,
                "\nresolve search %u lock_clauses %u carried %u without %u solves %u "
                "propagations %lld %.3f s",
                searches_ended_, lock_probe_.clauses, lock_probe_.hints, lock_probe_.without,
                lock_probe_.solves, static_cast<long long>(lock_probe_.propagations),
                seconds_of(lock_probe_.ticks));
    for (const CoreSearchStratum& s : search.strata())
        seconds += seconds_of(s.ticks);
    fprintf(stderr,
            "\nresolve search %u %s cost %llu lower %llu solves %u propagations %lld %.3f s",
            searches_ended_,
            outcome == CORE_SEARCH_DONE      ? "proved"
            : outcome == CORE_SEARCH_BOUNDED ? "bounded"
                                             : "failed",
            static_cast<unsigned long long>(search.upper_bound()),
            static_cast<unsigned long long>(lower), search.solves(),
            static_cast<long long>(search.effort_spent()), seconds);
    for (const CoreSearchStratum& s : search.strata())
        fprintf(stderr,
                "\nresolve search %u stratum %llu solves %u cores %u propagations %lld %.3f s",
                searches_ended_, static_cast<unsigned long long>(s.threshold), s.solves, s.cores,
                static_cast<long long>(s.propagations), seconds_of(s.ticks));
    fflush(stderr);
}
