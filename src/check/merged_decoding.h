#pragma once
// Decoding of a block of a merged process from the last model into a trace
// (firing order by counting the conditions each event waits for), and the
// re-checks of a trace: acyclicity, no gap between the occurrence depths of
// a place, and the deadlock re-check (the block's events and the safe run
// are those of prefix_decoding.h).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "encode/merged_encoding.h"
#include "check/prefix_decoding.h"
#include "check/solution.h"
#include "runtime/messages.h"
#include "model/merged_process.h"

// The events of E in firing order: an event is ready once every postset
// condition of E whose first consumer in E it is has been produced; ready
// events queue in the order of E. Events on a cycle, and those waiting for
// them, are left out.
template <class EventT>
std::vector<EventT*> merged_firing_order(const std::vector<EventT*>& configuration,
                                         size_t event_count)
{
    constexpr int32_t kOutside = -1;
    std::vector<int32_t> waiting(event_count, kOutside);
    for (const EventT* e : configuration)
        waiting[e->index] = 0;
    auto first_consumer_in = [&waiting](const auto* c) -> EventT* {
        for (EventT* y : c->consumers)
            if (waiting[y->index] != kOutside)
                return y;
        return nullptr;
    };
    for (const EventT* e : configuration)
        for (const auto* c : e->postset)
            if (EventT* y = first_consumer_in(c))
                ++waiting[y->index];
    std::vector<EventT*> order;
    order.reserve(configuration.size());
    for (EventT* e : configuration)
        if (waiting[e->index] == 0)
            order.push_back(e);
    for (size_t i = 0; i < order.size(); ++i)
        for (const auto* c : order[i]->postset)
            if (EventT* y = first_consumer_in(c))
                if (--waiting[y->index] == 0)
                    order.push_back(y);
    return order;
}

template <class Process>
Trace merged_configuration_trace(const Process& process, const ConfigurationVariables& block)
{
    Trace trace;
    for (const auto* e :
         merged_firing_order(configuration_events(process, block), process.events.size()))
        trace.push_back(trace_step(e));
    return trace;
}

// No event produces a condition that an event fired so far (itself
// included) consumes; one error line per such pair.
template <class Process>
bool check_trace_acyclic(const Process& process, const Trace& trace)
{
    std::vector<uint8_t> fired(process.events.size(), 0);
    bool acyclic = true;
    for (const TraceStep& step : trace) {
        const auto* e = process.events[step.event];
        fired[e->index] = 1;
        for (const auto* c : e->postset)
            for (const auto* y : c->consumers)
                if (fired[y->index]) {
                    report_error("acyclicity check failed");
                    acyclic = false;
                }
    }
    return acyclic;
}

// The conditions of every place are consumed and produced in the order of
// their occurrence depths, without skipping a depth.
template <class Process>
bool check_trace_no_gap(const Process& process, const Trace& trace)
{
    constexpr int32_t kUnseen = 0;
    std::vector<int32_t> depth_seen(process.places.size(), kUnseen);
    auto check = [&]() {
        for (const TraceStep& step : trace) {
            const auto* e = process.events[step.event];
            for (const auto* c : e->preset) {
                int32_t& seen = depth_seen[c->place->index];
                if (condition_is_initial(c)) {
                    if (seen != kUnseen)
                        return false;
                    seen = 1;
                } else if (seen == kUnseen || seen != c->depth) {
                    return false;
                }
            }
            for (const auto* c : e->postset) {
                int32_t& seen = depth_seen[c->place->index];
                if (c->depth == 1) {
                    if (seen != kUnseen)
                        return false;
                    seen = 1;
                } else {
                    if (seen == kUnseen || seen != c->depth - 1)
                        return false;
                    seen = c->depth;
                }
            }
        }
        return true;
    };
    if (check())
        return true;
    report_error("no-gap check failed");
    return false;
}

// Every trace in turn: the safe run, acyclicity, no gap.
template <class Process>
bool check_merged_traces(const Process& process, std::span<const Trace> traces)
{
    for (const Trace& trace : traces)
        if (!check_safe_run(process, trace) || !check_trace_acyclic(process, trace) ||
            !check_trace_no_gap(process, trace))
            return false;
    return true;
}

// The initial conditions and the postset conditions of the trace's events,
// less every condition that an event of the trace consumes.
template <class Process>
std::vector<typename Process::ConditionType*> merged_trace_cut(const Process& process,
                                                               const Trace& trace)
{
    std::vector<uint8_t> consumed(process.conditions.size(), 0);
    for (const TraceStep& step : trace)
        for (const auto* c : process.events[step.event]->preset)
            consumed[c->index] = 1;
    std::vector<typename Process::ConditionType*> cut;
    for (auto* c : process.conditions)
        if (condition_is_initial(c) && !consumed[c->index])
            cut.push_back(c);
    for (const TraceStep& step : trace)
        for (auto* c : process.events[step.event]->postset)
            if (!consumed[c->index])
                cut.push_back(c);
    return cut;
}

// No event of the process, cut-offs included, is enabled at the final cut.
template <class Process>
bool check_merged_deadlock(const Process& process, const Trace& trace)
{
    std::vector<uint8_t> in_cut(process.conditions.size(), 0);
    for (const auto* c : merged_trace_cut(process, trace))
        in_cut[c->index] = 1;
    return check_no_event_enabled(process,
                                  [&in_cut](const auto* c) { return in_cut[c->index] != 0; });
}

inline std::vector<MpEvent*> pn_merged_configuration_events(const PnMergedProcess& process,
                                                            const ConfigurationVariables& block)
{
    return configuration_events(process, block);
}
inline std::vector<StgMpEvent*> stg_merged_configuration_events(const StgMergedProcess& process,
                                                                const ConfigurationVariables& block)
{
    return configuration_events(process, block);
}
inline Trace pn_merged_configuration_trace(const PnMergedProcess& process,
                                           const ConfigurationVariables& block)
{
    return merged_configuration_trace(process, block);
}
inline Trace stg_merged_configuration_trace(const StgMergedProcess& process,
                                            const ConfigurationVariables& block)
{
    return merged_configuration_trace(process, block);
}
inline bool check_pn_merged_safe_run(const PnMergedProcess& process, const Trace& trace)
{
    return check_safe_run(process, trace);
}
inline bool check_stg_merged_safe_run(const StgMergedProcess& process, const Trace& trace)
{
    return check_safe_run(process, trace);
}
inline bool check_pn_merged_traces(const PnMergedProcess& process, std::span<const Trace> traces)
{
    return check_merged_traces(process, traces);
}
inline bool check_stg_merged_traces(const StgMergedProcess& process, std::span<const Trace> traces)
{
    return check_merged_traces(process, traces);
}
inline std::vector<MpCondition*> pn_merged_trace_cut(const PnMergedProcess& process,
                                                     const Trace& trace)
{
    return merged_trace_cut(process, trace);
}
inline std::vector<StgMpCondition*> stg_merged_trace_cut(const StgMergedProcess& process,
                                                         const Trace& trace)
{
    return merged_trace_cut(process, trace);
}
inline bool check_pn_merged_deadlock(const PnMergedProcess& process, const Trace& trace)
{
    return check_merged_deadlock(process, trace);
}
inline bool check_stg_merged_deadlock(const StgMergedProcess& process, const Trace& trace)
{
    return check_merged_deadlock(process, trace);
}
