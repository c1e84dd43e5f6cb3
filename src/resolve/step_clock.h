#pragma once
#include <cstdint>

// Time of the -R loop by kind of work. Each scope charges its own time,
// less that of the scopes nested in it; SAT time is not split off, it goes
// to the scope that solves. Read by the resolution benchmark: with the
// environment variable KX_RESOLVE_STEP_TIMES set, the loop prints the table
// to the standard error stream when it ends.
enum StepKind : uint32_t {
    STEP_CANDIDATES,
    STEP_INSTANCES,
    STEP_CORES,
    STEP_REDUCTIONS,
    STEP_CONSTRAINTS,
    STEP_COST_TERMS,
    STEP_MIN_COST,
    STEP_CLAUSES,
    STEP_APPLY,
    STEP_REUNFOLD,
    STEP_OTHER,
    STEP_KIND_COUNT
};

class StepClock {
public:
    explicit StepClock(StepKind kind);
    ~StepClock();
    StepClock(const StepClock&) = delete;
    StepClock& operator=(const StepClock&) = delete;

private:
    StepKind outer;
};

// One solve of the minimum-cost search and its ticks of the performance
// counter: the table counts them, adds them up and keeps the longest. With
// KX_RESOLVE_SOLVE_TIMES set, each solve prints "resolve solve K SECONDS
// sat|unsat" to the standard error stream at once.
void record_search_solve(uint64_t ticks, bool satisfiable);

// Ticks of the performance counter in seconds.
double seconds_of(uint64_t ticks);

// Seconds charged to each kind so far.
double step_seconds(StepKind kind);

// The table, one "kind seconds" line per kind, a line with the steps and
// three on the search's solves (count, seconds, longest), when
// KX_RESOLVE_STEP_TIMES is set.
void print_step_times(uint32_t steps);
