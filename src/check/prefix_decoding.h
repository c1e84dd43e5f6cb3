#pragma once
// Decoding of a block of a branching-process prefix from the last model,
// and the re-checks of a trace: the safe run and the deadlock re-check.
// The block's events, the safe run and the enabled-event scan serve merged
// processes too.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "encode/prefix_encoding.h"
#include "check/solution.h"
#include "runtime/messages.h"

// The block's events (non-cut-off, allocated, true in the model), in event
// order: for a prefix this is the firing order. Serves merged processes
// too.
template <class Model>
std::vector<typename Model::EventType*> configuration_events(const Model& model,
                                                             const ConfigurationVariables& block)
{
    std::vector<typename Model::EventType*> events;
    const auto& slots = block.slot_tables[SLOT_EVENT];
    for (auto* e : model.events) {
        Literal l = slots[e->index].literal;
        if (event_is_cutoff(e) || l == LIT_UNSET)
            continue;
        if (l == LIT_TRUE ||
            (l != LIT_FALSE && block.formula->model_literal_value(l) == SAT_VALUE_TRUE))
            events.push_back(e);
    }
    return events;
}

inline std::vector<Event*> pn_prefix_configuration_events(const PnPrefix& prefix,
                                                          const ConfigurationVariables& block)
{
    return configuration_events(prefix, block);
}
inline std::vector<StgEvent*> stg_prefix_configuration_events(const StgPrefix& prefix,
                                                              const ConfigurationVariables& block)
{
    return configuration_events(prefix, block);
}

template <class Prefix>
Trace prefix_trace(const Prefix& prefix, const ConfigurationVariables& block)
{
    Trace trace;
    for (const auto* e : configuration_events(prefix, block))
        trace.push_back(trace_step(e));
    return trace;
}

// Every event finds its preset marked and no condition is marked twice.
// Serves merged processes too.
template <class Model>
bool check_safe_run(const Model& model, const Trace& trace)
{
    std::vector<uint8_t> tokens(model.conditions.size(), 0);
    std::vector<uint8_t> marked_once(model.conditions.size(), 0);
    for (const auto* c : model.conditions)
        if (condition_is_initial(c))
            tokens[c->index] = marked_once[c->index] = 1;
    auto fail = [](uint32_t index) {
        report_error("the safe run check failed on c" + std::to_string(index));
        return false;
    };
    for (const TraceStep& step : trace) {
        const auto* e = model.events[step.event];
        for (const auto* c : e->preset) {
            if (tokens[c->index] != 1)
                return fail(c->index);
            tokens[c->index] = 0;
        }
        for (const auto* c : e->postset) {
            if (tokens[c->index] != 0 || marked_once[c->index])
                return fail(c->index);
            tokens[c->index] = marked_once[c->index] = 1;
        }
    }
    return true;
}

// No event of the model, cut-offs included, has its whole preset in the
// cut; `in_cut(c)` tells whether condition c is in it.
template <class Model, class InCut>
bool check_no_event_enabled(const Model& model, InCut in_cut)
{
    for (const auto* e : model.events) {
        bool enabled = true;
        for (const auto* c : e->preset)
            enabled = enabled && in_cut(c);
        if (enabled) {
            report_error("deadlock check failed");
            return false;
        }
    }
    return true;
}

// No event of the prefix, cut-offs included, is enabled at the trace's
// final cut.
template <class Prefix>
bool check_prefix_deadlock(const Prefix& prefix, const Trace& trace)
{
    using E = typename Prefix::EventType;
    std::vector<E*> events;
    for (const TraceStep& step : trace)
        events.push_back(prefix.events[step.event]);
    auto cut =
        configuration_cut<typename Prefix::TransitionType>(prefix, std::span<E* const>(events));
    std::unordered_set<const void*> in_cut(cut.begin(), cut.end());
    return check_no_event_enabled(prefix,
                                  [&in_cut](const auto* c) { return in_cut.count(c) != 0; });
}

inline bool check_pn_prefix_safe_run(const PnPrefix& prefix, const Trace& trace)
{
    return check_safe_run(prefix, trace);
}
inline bool check_stg_prefix_safe_run(const StgPrefix& prefix, const Trace& trace)
{
    return check_safe_run(prefix, trace);
}
inline bool check_pn_prefix_deadlock(const PnPrefix& prefix, const Trace& trace)
{
    return check_prefix_deadlock(prefix, trace);
}
inline bool check_stg_prefix_deadlock(const StgPrefix& prefix, const Trace& trace)
{
    return check_prefix_deadlock(prefix, trace);
}
