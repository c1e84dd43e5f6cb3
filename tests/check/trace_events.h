#pragma once
// The events of a solution trace as a set of indices.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "check/solution.h"

// The event indices of the trace, sorted.
inline std::vector<uint32_t> sorted_trace_events(const Trace& trace)
{
    std::vector<uint32_t> events;
    for (const TraceStep& step : trace)
        events.push_back(step.event);
    std::sort(events.begin(), events.end());
    return events;
}
