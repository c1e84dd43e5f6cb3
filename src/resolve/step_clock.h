#pragma once
#include <cstdint>

struct Options;

// Time of the -R loop by kind of work. Each scope charges its own time,
// less that of the scopes nested in it; SAT time is not split off, it goes
// to the scope that solves. Read by the resolution benchmark: with
// --resolve-step-times, the loop prints the table to the standard error
// stream when it ends.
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

// The bench switches of the -R loop's diagnostics and search, taken from the
// options when a resolution task is made: --resolve-descent (the bit-by-bit
// descent instead of the core-guided search), --resolve-solve-times and
// --resolve-step-times (the reports below).
struct ResolveSwitches {
    bool descent = false;
    bool solve_times = false;
    bool step_times = false;

    static ResolveSwitches from_options(const Options& options);
};

// The time table of one resolution loop, owned by the loop's task. The loop
// runs on the main thread only.
class StepTimes {
public:
    explicit StepTimes(const ResolveSwitches& switches) : switches_(switches) {}

    // One solve of the minimum-cost search and its ticks of the performance
    // counter: the table counts them, adds them up and keeps the longest.
    // With --resolve-solve-times, each solve prints "resolve solve K
    // SECONDS sat|unsat" to the standard error stream at once.
    void record_search_solve(uint64_t ticks, bool satisfiable);

    // Seconds charged to each kind so far.
    double step_seconds(StepKind kind) const;

    // The table, one "kind seconds" line per kind, a line with the steps and
    // three on the search's solves (count, seconds, longest), with
    // --resolve-step-times.
    void print(uint32_t steps);

private:
    friend class StepClock;
    void charge_current();

    ResolveSwitches switches_;
    uint64_t step_ticks_[STEP_KIND_COUNT] = {};
    StepKind current_ = STEP_OTHER;
    uint64_t since_ = 0;
    uint64_t solves_ = 0;
    uint64_t solve_ticks_ = 0;
    uint64_t longest_solve_ = 0;
};

// Charges the time from its making to its end to one kind of the table.
class StepClock {
public:
    StepClock(StepTimes& times, StepKind kind);
    ~StepClock();
    StepClock(const StepClock&) = delete;
    StepClock& operator=(const StepClock&) = delete;

private:
    StepTimes& times_;
    StepKind outer_;
};

// Ticks of the performance counter in seconds.
double seconds_of(uint64_t ticks);
