/*
 * Charges wall time to the kind of work in progress and prints the totals. A StepClock scope
 * switches the current kind in its constructor and puts the outer one back in its destructor, and
 * both charge the time elapsed so far before they switch. The table, the current kind and the last
 * reading live in StepTimes, so scopes must end in the reverse order of their making.
 */
#include "resolve/step_clock.h"

#include <algorithm>
#include <cstdio>

#include "boolean/sat_time.h"
#include "runtime/options.h"

namespace {

// Indexed by StepKind, so the order must follow the enum.
const char* const kStepNames[STEP_KIND_COUNT] = {
    "candidates", "instances", "cores", "reductions", "constraints", "cost_terms",
    "min_cost",   "clauses",   "apply", "reunfold",   "other"};

}  // namespace

ResolveSwitches ResolveSwitches::from_options(const Options& options)
{
    ResolveSwitches switches;
    switches.descent = options.resolve_descent;
    switches.solve_times = options.resolve_solve_times;
    switches.step_times = options.resolve_step_times;
    return switches;
}

double seconds_of(uint64_t ticks)
{
    return static_cast<double>(ticks) / static_cast<double>(performance_counter_frequency());
}

void StepTimes::charge_current()
{
    // A zero since_ means no reading yet: the first call only starts the clock, and the time
    // before it is charged to no kind.
    const uint64_t now = read_performance_counter();
    if (since_ != 0)
        step_ticks_[current_] += now - since_;
    since_ = now;
}

StepClock::StepClock(StepTimes& t, StepKind kind) : times_(t), outer_(t.current_)
{
    // Must come before the switch, or the outer kind's time would go to the new one. With an outer
    // scope from 0 to 10 and a nested one from 3 to 5, the outer kind gets 3 + 5 = 8 and the
    // nested one 2.
    times_.charge_current();
    times_.current_ = kind;
}

StepClock::~StepClock()
{
    times_.charge_current();
    times_.current_ = outer_;
}

void StepTimes::record_search_solve(uint64_t ticks, bool satisfiable)
{
    if (switches_.solve_times) {
        // Printed before the count goes up, so the first solve is number 0.
        fprintf(stderr, "\nresolve solve %llu %.3f %s", static_cast<unsigned long long>(solves_),
                seconds_of(ticks), satisfiable ? "sat" : "unsat");
        fflush(stderr);
    }
    ++solves_;
    solve_ticks_ += ticks;
    longest_solve_ = std::max(longest_solve_, ticks);
}

double StepTimes::step_seconds(StepKind kind) const
{
    return seconds_of(step_ticks_[kind]);
}

void StepTimes::print(uint32_t steps)
{
    if (!switches_.step_times)
        return;
    // Brings the kind still running up to date, so its row includes the time until now.
    charge_current();
    fprintf(stderr, "\nresolve steps %u\n", steps);
    for (uint32_t k = 0; k < STEP_KIND_COUNT; ++k)
        fprintf(stderr, "resolve time %s %.3f\n", kStepNames[k],
                step_seconds(static_cast<StepKind>(k)));
    fprintf(stderr, "resolve solves %llu\n", static_cast<unsigned long long>(solves_));
    fprintf(stderr, "resolve solve_seconds %.3f\n", seconds_of(solve_ticks_));
    fprintf(stderr, "resolve longest_solve %.3f\n", seconds_of(longest_solve_));
    fflush(stderr);
}
