#pragma once
// Sanity checks of a loaded prefix or merged process: three that decide
// whether the model is usable (plus the order the rest of the system relies
// on), and four warnings about suspicious structure. They work on the
// conditions and events, whose identifiers (c0, e12) the messages list.
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "driver/runtime/messages.h"
#include "model/merged_process.h"
#include "model/prefix.h"

template <class Model>
inline constexpr bool is_merged_process_v = std::is_same_v<decltype(Model::EventType::cutoff), bool>;

// "c0, c3" / "e1, e4".
std::string format_node_list(char letter, const std::vector<uint32_t>& indices);
inline std::string format_condition_list(const std::vector<uint32_t>& indices)
{
    return format_node_list('c', indices);
}
inline std::string format_event_list(const std::vector<uint32_t>& indices)
{
    return format_node_list('e', indices);
}

namespace net_checks_detail {

struct PointerPairHash {
    size_t operator()(const std::pair<const void*, const void*>& p) const
    {
        size_t a = std::hash<const void*>()(p.first);
        return a ^ (std::hash<const void*>()(p.second) + 0x9e3779b9 + (a << 6) + (a >> 2));
    }
};
using PairSet = std::unordered_set<std::pair<const void*, const void*>, PointerPairHash>;

void report_structure_error(const std::string& detail);
std::string arc_text(uint32_t condition, uint32_t event);

template <class Condition>
uint32_t producer_count(const Condition* c)
{
    if constexpr (requires { c->producers; })
        return c->producers.size;
    else
        return c->producer ? 1 : 0;
}

template <class Condition, class Body>
void for_each_producer(const Condition* c, Body body)
{
    if constexpr (requires { c->producers; }) {
        for (auto* e : c->producers)
            body(e);
    } else if (c->producer) {
        body(c->producer);
    }
}

}  // namespace net_checks_detail

// Both ends of every arc agree, no list holds a node twice, and every index
// is its position. Reports the first violation.
template <class Model>
bool check_structure(const Model& model)
{
    using namespace net_checks_detail;
    std::unordered_set<const void*> conditions(model.conditions.begin(), model.conditions.end());
    std::unordered_set<const void*> events(model.events.begin(), model.events.end());
    PairSet produced, consumed, preset, postset;
    for (uint32_t i = 0; i < model.conditions.size(); ++i) {
        const auto* c = model.conditions[i];
        if (c->index != i) {
            report_structure_error(format_message("condition c%u is stored at position %u", c->index, i));
            return false;
        }
        bool ok = true;
        for_each_producer(c, [&](const auto* e) {
            if (!ok)
                return;
            if (!events.count(e)) {
                report_structure_error(format_message("a producer of condition c%u is not an event of the net", i));
                ok = false;
            } else if (!produced.insert({c, e}).second) {
                report_structure_error("the arc " + arc_text(i, e->index) + " is recorded twice");
                ok = false;
            }
        });
        if (!ok)
            return false;
        for (const auto* e : c->consumers) {
            if (!events.count(e)) {
                report_structure_error(format_message("a consumer of condition c%u is not an event of the net", i));
                return false;
            }
            if (!consumed.insert({c, e}).second) {
                report_structure_error("the arc " + arc_text(i, e->index) + " is recorded twice");
                return false;
            }
        }
    }
    for (uint32_t i = 0; i < model.events.size(); ++i) {
        const auto* e = model.events[i];
        if (e->index != i) {
            report_structure_error(format_message("event e%u is stored at position %u", e->index, i));
            return false;
        }
        for (int side = 0; side < 2; ++side) {
            const auto& list = side == 0 ? e->preset : e->postset;
            PairSet& set = side == 0 ? preset : postset;
            for (const auto* c : list) {
                if (!conditions.count(c)) {
                    report_structure_error(format_message("a condition of event e%u is not a condition of the net", i));
                    return false;
                }
                if (!set.insert({c, e}).second) {
                    report_structure_error("the arc " + arc_text(c->index, i) + " is recorded twice");
                    return false;
                }
            }
        }
    }
    for (int side = 0; side < 2; ++side) {
        const PairSet& at_condition = side == 0 ? produced : consumed;
        const PairSet& at_event = side == 0 ? postset : preset;
        for (int way = 0; way < 2; ++way) {
            const PairSet& from = way == 0 ? at_condition : at_event;
            const PairSet& to = way == 0 ? at_event : at_condition;
            for (const auto& arc : from) {
                if (!to.count(arc)) {
                    const auto* c = static_cast<const typename Model::ConditionType*>(arc.first);
                    const auto* e = static_cast<const typename Model::EventType*>(arc.second);
                    report_structure_error("the arc " + arc_text(c->index, e->index) + " is recorded at one end only");
                    return false;
                }
            }
        }
    }
    return true;
}

// Prefixes only: initial conditions first, and every event after the
// producers of its preset conditions. Merged processes pass.
template <class Model>
bool check_prefix_order(const Model& model)
{
    if constexpr (is_merged_process_v<Model>) {
        (void)model;
        return true;
    } else {
        int64_t first_produced = -1;
        for (uint32_t i = 0; i < model.conditions.size(); ++i) {
            const auto* c = model.conditions[i];
            if (c->producer) {
                if (first_produced < 0)
                    first_produced = i;
            } else if (first_produced >= 0) {
                report_error(format_message("initial condition c%u follows non-initial condition c%u", i,
                                            static_cast<uint32_t>(first_produced)));
                return false;
            }
        }
        for (const auto* e : model.events)
            for (const auto* c : e->preset)
                if (c->producer && c->producer->index >= e->index) {
                    report_error(format_message("event e%u consumes condition c%u, produced by the later event e%u",
                                                e->index, c->index, c->producer->index));
                    return false;
                }
        return true;
    }
}

// Merged processes: no condition holds two or more tokens initially.
template <class Model>
bool check_initial_marking_safe(const Model& model)
{
    if constexpr (is_merged_process_v<Model>) {
        std::vector<uint32_t> unsafe;
        for (const auto* c : model.conditions)
            if (c->tokens >= 2)
                unsafe.push_back(c->index);
        if (!unsafe.empty()) {
            report_error("the initial marking is not safe: place(s) " + format_condition_list(unsafe));
            return false;
        }
    }
    (void)model;
    return true;
}

template <class Model>
bool check_empty_presets(const Model& model)
{
    std::vector<uint32_t> found;
    for (const auto* e : model.events)
        if (e->preset.empty())
            found.push_back(e->index);
    if (found.empty())
        return true;
    report_error(format_message("the net contains %u transition(s) with empty preset: ",
                                static_cast<uint32_t>(found.size())) +
                 format_event_list(found));
    return false;
}

template <class Model>
void check_empty_postsets(const Model& model)
{
    std::vector<uint32_t> found;
    for (const auto* e : model.events)
        if (e->postset.empty())
            found.push_back(e->index);
    if (!found.empty())
        report_warning(format_message("the net contains %u transition(s) with empty postset: ",
                                      static_cast<uint32_t>(found.size())) +
                       format_event_list(found));
}

template <class Model>
void check_unbounded_transitions(const Model& model)
{
    for (const auto* e : model.events) {
        if (e->preset.size > e->postset.size)
            continue;
        std::unordered_set<const void*> postset(e->postset.begin(), e->postset.end());
        bool inside = true;
        for (const auto* c : e->preset)
            if (!postset.count(c))
                inside = false;
        if (!inside)
            continue;
        if (e->preset.size == e->postset.size)
            report_warning(format_message("*T=T* for transition e%u; |*T|=%u", e->index, e->preset.size));
        else
            report_warning(format_message("*T<T* for transition e%u; the net may be unbounded", e->index));
    }
}

template <class Model>
void check_isolated_places(const Model& model)
{
    std::vector<uint32_t> found;
    for (const auto* c : model.conditions)
        if (net_checks_detail::producer_count(c) == 0 && c->consumers.empty())
            found.push_back(c->index);
    if (!found.empty())
        report_warning(format_message("the net contains %u isolated place(s): ", static_cast<uint32_t>(found.size())) +
                       format_condition_list(found));
}

template <class Model>
void check_unmarked_sourceless_places(const Model& model)
{
    std::vector<uint32_t> found;
    for (const auto* c : model.conditions) {
        bool unmarked;
        if constexpr (is_merged_process_v<Model>)
            unmarked = c->tokens == 0;
        else
            unmarked = c->producer != nullptr;
        if (!unmarked || net_checks_detail::producer_count(c) > c->consumers.size)
            continue;
        std::unordered_set<const void*> consumers(c->consumers.begin(), c->consumers.end());
        bool all = true;
        net_checks_detail::for_each_producer(c, [&](const auto* e) {
            if (!consumers.count(e))
                all = false;
        });
        if (all)
            found.push_back(c->index);
    }
    if (!found.empty())
        report_warning(format_message("the net contains %u unmarked place(s) with no producing arcs: ",
                                      static_cast<uint32_t>(found.size())) +
                       format_condition_list(found));
}

// The whole battery in its fixed order. Every check runs (the order check
// only on a sound structure); true when no deciding check failed.
template <class Model>
bool run_net_checks(const Model& model)
{
    bool structure = check_structure(model);
    bool order = structure && check_prefix_order(model);
    bool safe = check_initial_marking_safe(model);
    bool presets = check_empty_presets(model);
    check_empty_postsets(model);
    check_unbounded_transitions(model);
    check_isolated_places(model);
    check_unmarked_sourceless_places(model);
    return structure && order && safe && presets;
}
