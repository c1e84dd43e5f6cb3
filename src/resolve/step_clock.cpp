#include "resolve/step_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "boolean/sat_time.h"

namespace {

const char* const kStepNames[STEP_KIND_COUNT] = {
    "candidates", "instances", "cores", "reductions", "constraints", "cost_terms",
    "min_cost",   "clauses",   "apply", "reunfold",   "other"};

// The loop runs on the main thread only.
uint64_t g_step_ticks[STEP_KIND_COUNT];
StepKind g_current = STEP_OTHER;
uint64_t g_since = 0;

uint64_t g_solves = 0;
uint64_t g_solve_ticks = 0;
uint64_t g_longest_solve = 0;

void charge_current()
{
    const uint64_t now = read_performance_counter();
    if (g_since != 0)
        g_step_ticks[g_current] += now - g_since;
    g_since = now;
}

}  // namespace

double seconds_of(uint64_t ticks)
{
    return static_cast<double>(ticks) / static_cast<double>(performance_counter_frequency());
}

StepClock::StepClock(StepKind kind) : outer(g_current)
{
    charge_current();
    g_current = kind;
}

StepClock::~StepClock()
{
    charge_current();
    g_current = outer;
}

void record_search_solve(uint64_t ticks, bool satisfiable)
{
    static const bool kEach = std::getenv("KX_RESOLVE_SOLVE_TIMES") != nullptr;
    if (kEach) {
        fprintf(stderr, "\nresolve solve %llu %.3f %s", static_cast<unsigned long long>(g_solves),
                seconds_of(ticks), satisfiable ? "sat" : "unsat");
        fflush(stderr);
    }
    ++g_solves;
    g_solve_ticks += ticks;
    g_longest_solve = std::max(g_longest_solve, ticks);
}

double step_seconds(StepKind kind)
{
    return seconds_of(g_step_ticks[kind]);
}

void print_step_times(uint32_t steps)
{
    if (std::getenv("KX_RESOLVE_STEP_TIMES") == nullptr)
        return;
    charge_current();
    fprintf(stderr, "\nresolve steps %u\n", steps);
    for (uint32_t k = 0; k < STEP_KIND_COUNT; ++k)
        fprintf(stderr, "resolve time %s %.3f\n", kStepNames[k],
                step_seconds(static_cast<StepKind>(k)));
    fprintf(stderr, "resolve solves %llu\n", static_cast<unsigned long long>(g_solves));
    fprintf(stderr, "resolve solve_seconds %.3f\n", seconds_of(g_solve_ticks));
    fprintf(stderr, "resolve longest_solve %.3f\n", seconds_of(g_longest_solve));
    fflush(stderr);
}
