/*
 * Keeps the conflict cores of a two-configuration search and turns each found model into
 * constraints that move the search on. A model's configurations become sorted event sets, then a
 * core, whose exclusion is added through the shared difference slots. The derived class supplies
 * the conflict test that decides which cores are accepted.
 */
#include "check/stg_code_problem.h"

#include <algorithm>

#include "boolean/sat_formula.h"

StgCodeProblem::StgCodeProblem(StgPrefix& prefix, const Options& options)
    : StgPrefixProblem(prefix, options),
      event_difference_slots_(prefix.events.size(), UNALLOCATED_LITERAL_SLOT)
{
}

StgCodeProblem::~StgCodeProblem() = default;

void StgCodeProblem::readd_cores(int32_t group)
{
    readd_conflict_cores(cores_, event_difference_slots_, configurations()[0], configurations()[1],
                         group, conflict_acceptance());
}

CoreAcceptance StgCodeProblem::conflict_acceptance()
{
    // The lambda holds this, so the acceptance must not outlive the task.
    return [this](const ConflictCore& core) {
        return is_conflict_pair(core.smaller_events, core.larger_events);
    };
}

EventSet StgCodeProblem::trace_events(const Trace& trace) const
{
    EventSet events;
    events.reserve(trace.size());
    for (const TraceStep& step : trace)
        events.push_back(model().events[step.event]);
    // Trace steps come in firing order, while an event set is ordered by index.
    std::sort(events.begin(), events.end(),
              [](const StgEvent* a, const StgEvent* b) { return a->index < b->index; });
    return events;
}

void StgCodeProblem::add_core_of_last_solution()
{
    // The model's two configurations, whatever traces the solution shows.
    ConflictCore core =
        make_conflict_core(trace_events(prefix_trace(model(), configurations()[0])),
                           trace_events(prefix_trace(model(), configurations()[1])));
    int32_t group = formula().blocking_group();
    add_conflict_core(core, cores_, event_difference_slots_, configurations()[0],
                      configurations()[1], group, conflict_acceptance());
    if (cores_.contains(core.difference))
        return;
    // The core was composite: its parts' exclusions need not cut this model,
    // so the model itself is blocked.
    LiteralVector projection;
    solution_literals(projection);
    LiteralVector blocking;
    // Each assigned literal enters the clause with its value flipped: a model with a true and b
    // false gives "not a, or b". Unassigned literals are left out, so the clause also excludes
    // models that differ from this one only there.
    for (uint32_t i = 0; i < projection.size(); ++i) {
        SatValue v = formula().model_literal_value(projection[i]);
        if (v == SAT_VALUE_TRUE)
            blocking.push_back(projection[i].negated());
        else if (v == SAT_VALUE_FALSE)
            blocking.push_back(projection[i]);
    }
    formula().add_normalised_clause(blocking, group);
}
