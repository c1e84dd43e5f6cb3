#include "resolve/step_clock.h"

#include <cstdio>
#include <cstdlib>

#include "boolean/sat_time.h"

namespace {

const char* const kStepNames[STEP_KIND_COUNT] = {
    "candidates", "instances", "cores", "reductions", "constraints",
    "cost_terms", "min_cost",  "apply", "reunfold",   "other"};

// The loop runs on the main thread only.
uint64_t g_step_ticks[STEP_KIND_COUNT];
StepKind g_current = STEP_OTHER;
uint64_t g_since = 0;

void charge_current()
{
    const uint64_t now = read_performance_counter();
    if (g_since != 0)
        g_step_ticks[g_current] += now - g_since;
    g_since = now;
}

}  // namespace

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

double step_seconds(StepKind kind)
{
    return static_cast<double>(g_step_ticks[kind]) /
           static_cast<double>(performance_counter_frequency());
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
    fflush(stderr);
}
