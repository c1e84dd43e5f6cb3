/*
 * Walks the conditions and events of a loaded model and reports what it finds as errors or
 * warnings. run_net_checks drives the checks, and its result depends only on those that return a
 * bool. The same templates serve prefixes and merged processes: differences in cut-off, token and
 * producer fields are settled at compile time. check_structure gathers each arc from both of its
 * ends and leaves the comparison to same_arcs. The checks take the model by const reference and
 * keep no state between calls.
 */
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

#include "runtime/messages.h"
#include "model/merged_process.h"
#include "model/prefix.h"

// Told apart by the type of the event's cutoff field: a merged process event holds a plain bool, a
// prefix event an object with its own is_cutoff().
template <class Model>
inline constexpr bool is_merged_process_v =
    std::is_same_v<decltype(Model::EventType::cutoff), bool>;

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

// An arc between condition c and event e as one sortable key.
using ArcList = std::vector<uint64_t>;
// The cast comes before the shift, since a 32-bit value cannot be shifted by 32. Keys sort by
// condition, then event: c2 and e5 give 2 * 2^32 + 5 = 8589934597.
inline uint64_t arc_key(uint32_t condition, uint32_t event)
{
    return static_cast<uint64_t>(condition) << 32 | event;
}

// Sorts both lists; false (after reporting the first difference or
// repetition) unless they hold the same arcs, each once.
bool same_arcs(ArcList& at_conditions, ArcList& at_events);

void report_structure_error(const std::string& detail);
std::string arc_text(uint32_t condition, uint32_t event);

// The presence of a producers list selects the branch; otherwise the single producer pointer
// counts as 1, or 0 when null.
template <class Condition>
uint32_t producer_count(const Condition* c)
{
    if constexpr (requires { c->producers; })
        return c->producers.size;
    else
        return c->producer ? 1 : 0;
}

// The body cannot stop the walk early, so callers that want to stop keep a flag of their own.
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
// is its position. Reports the first violation found.
template <class Model>
bool check_structure(const Model& model)
{
    using namespace net_checks_detail;
    const uint32_t condition_count = static_cast<uint32_t>(model.conditions.size());
    const uint32_t event_count = static_cast<uint32_t>(model.events.size());
    // Positions are verified before any arc, because the membership tests below look nodes up by
    // index.
    for (uint32_t i = 0; i < condition_count; ++i)
        if (model.conditions[i]->index != i) {
            report_structure_error(format_message("condition c%u is stored at position %u",
                                                  model.conditions[i]->index, i));
            return false;
        }
    for (uint32_t i = 0; i < event_count; ++i)
        if (model.events[i]->index != i) {
            report_structure_error(
                format_message("event e%u is stored at position %u", model.events[i]->index, i));
            return false;
        }
    // With indices equal to positions, a node belongs to the model when the
    // list holds it at its index.
    auto is_event = [&](const auto* e) {
        // The bound is tested first so the lookup stays in range; comparing pointers then rejects
        // a foreign node that happens to carry a valid index.
        return e->index < event_count && model.events[e->index] == e;
    };
    auto is_condition = [&](const auto* c) {
        return c->index < condition_count && model.conditions[c->index] == c;
    };
    ArcList produced, consumed, preset, postset;  // (condition, event) keys
    for (const auto* c : model.conditions) {
        // The flag limits the report to the first bad producer. Keys pushed after it do no harm,
        // as the function returns before they are compared.
        bool ok = true;
        for_each_producer(c, [&](const auto* e) {
            if (ok && !is_event(e)) {
                report_structure_error(format_message(
                    "a producer of condition c%u is not an event of the net", c->index));
                ok = false;
            }
            produced.push_back(arc_key(c->index, e->index));
        });
        if (!ok)
            return false;
        for (const auto* e : c->consumers) {
            if (!is_event(e)) {
                report_structure_error(format_message(
                    "a consumer of condition c%u is not an event of the net", c->index));
                return false;
            }
            consumed.push_back(arc_key(c->index, e->index));
        }
    }
    for (const auto* e : model.events) {
        for (int side = 0; side < 2; ++side)
            for (const auto* c : side == 0 ? e->preset : e->postset) {
                if (!is_condition(c)) {
                    report_structure_error(format_message(
                        "a condition of event e%u is not a condition of the net", e->index));
                    return false;
                }
                (side == 0 ? preset : postset).push_back(arc_key(c->index, e->index));
            }
    }
    // Producer arcs must match the events' postsets and consumer arcs their presets. The second
    // comparison is skipped when the first fails, so one violation is reported.
    return same_arcs(produced, postset) && same_arcs(consumed, preset);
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
        // Signed and 64 bits wide, so -1 can mean "none yet" beside every 32-bit index.
        int64_t first_produced = -1;
        for (uint32_t i = 0; i < model.conditions.size(); ++i) {
            const auto* c = model.conditions[i];
            if (c->producer) {
                if (first_produced < 0)
                    first_produced = i;
            } else if (first_produced >= 0) {
                report_error(
                    format_message("initial condition c%u follows non-initial condition c%u", i,
                                   static_cast<uint32_t>(first_produced)));
                return false;
            }
        }
        // Equality fails too, so an event may not consume its own output. Passing means that
        // walking events by index meets each producer before its consumers.
        for (const auto* e : model.events)
            for (const auto* c : e->preset)
                if (c->producer && c->producer->index >= e->index) {
                    report_error(format_message(
                        "event e%u consumes condition c%u, produced by the later event e%u",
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
    // The token field is read only in this branch; for a prefix the check passes without looking
    // at the conditions.
    if constexpr (is_merged_process_v<Model>) {
        std::vector<uint32_t> unsafe;
        for (const auto* c : model.conditions)
            if (c->tokens >= 2)
                unsafe.push_back(c->index);
        if (!unsafe.empty()) {
            report_error("the initial marking is not safe: place(s) " +
                         format_condition_list(unsafe));
            return false;
        }
    }
    (void)model;
    return true;
}

// An event without preset conditions needs no token to occur, so this counts as an error and makes
// the whole run fail. All such events are gathered first and listed in one message.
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

// Only a warning: an event that consumes tokens and produces none does not make the run fail.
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

// Warns when an event's preset lies inside its postset. With preset {c1} and postset {c1, c2}, an
// occurrence puts c1 back and adds a token to c2, so tokens can pile up. An empty preset lies
// inside any postset and is therefore reported here as well.
template <class Model>
void check_unbounded_transitions(const Model& model)
{
    for (const auto* e : model.events) {
        // A larger preset cannot fit inside the postset, provided neither list repeats a node.
        // Equal sizes with containment mean equal sets, which selects the first message below.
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
            report_warning(
                format_message("*T=T* for transition e%u; |*T|=%u", e->index, e->preset.size));
        else
            report_warning(
                format_message("*T<T* for transition e%u; the net may be unbounded", e->index));
    }
}

// A condition counts as isolated when it has neither producers nor consumers; initial tokens are
// not considered.
template <class Model>
void check_isolated_places(const Model& model)
{
    std::vector<uint32_t> found;
    for (const auto* c : model.conditions)
        if (net_checks_detail::producer_count(c) == 0 && c->consumers.empty())
            found.push_back(c->index);
    if (!found.empty())
        report_warning(format_message("the net contains %u isolated place(s): ",
                                      static_cast<uint32_t>(found.size())) +
                       format_condition_list(found));
}

// Looks for conditions that start empty and whose producers all consume them too. If c4 has no
// token, producer e2 and consumers e2 and e5, then e2 needs a token from c4 before it can put one
// there, so c4 stays empty.
template <class Model>
void check_unmarked_sourceless_places(const Model& model)
{
    std::vector<uint32_t> found;
    for (const auto* c : model.conditions) {
        bool unmarked;
        // A prefix condition is initially marked exactly when it has no producer; a merged one
        // states its tokens.
        if constexpr (is_merged_process_v<Model>)
            unmarked = c->tokens == 0;
        else
            unmarked = c->producer != nullptr;
        if (!unmarked || net_checks_detail::producer_count(c) > c->consumers.size)
            continue;
        std::unordered_set<const void*> consumers(c->consumers.begin(), c->consumers.end());
        // Stays true when there are no producers, so an empty merged condition that nothing fills
        // is listed as well.
        bool all = true;
        net_checks_detail::for_each_producer(c, [&](const auto* e) {
            if (!consumers.count(e))
                all = false;
        });
        if (all)
            found.push_back(c->index);
    }
    if (!found.empty())
        report_warning(
            format_message("the net contains %u unmarked place(s) with no producing arcs: ",
                           static_cast<uint32_t>(found.size())) +
            format_condition_list(found));
}

// The whole battery in its fixed order. Every check runs (the order check
// only on a sound structure); true when no deciding check failed.
template <class Model>
bool run_net_checks(const Model& model)
{
    // Each result goes into its own variable, so a failure does not keep the later checks from
    // reporting.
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
