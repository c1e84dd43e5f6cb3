#pragma once
// Cores of encoding conflicts (the events in exactly one of two
// configurations) and the composite test.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/event_set.h"
#include "model/prefix.h"

struct ConflictCore {
    EventSet smaller_events;  // fewer events (the second given on equal sizes)
    EventSet larger_events;
    EventSet difference;  // the symmetric difference: identifies the core
    bool nested = false;  // smaller_events is a subset of larger_events

    ConflictCore(EventSet first, EventSet second);

    // (larger minus smaller, smaller minus larger).
    std::pair<EventSet, EventSet> differences() const;
    // The causal closures of both differences; for a nested core, the
    // closure of the difference without the difference, then the closure.
    std::pair<EventSet, EventSet> closed_differences() const;
    // "{e1, e2}" for a nested core, "{e1 : e3}" otherwise.
    std::string to_string() const;

    bool operator==(const ConflictCore& other) const { return difference == other.difference; }
};

using CoreAcceptance = std::function<bool(const ConflictCore&)>;

// The cores into which x splits because of y; empty when x is not
// composite because of y. Each candidate core is kept only when `accept`
// holds for it.
std::vector<ConflictCore> split_composite_core(const ConflictCore& x, const ConflictCore& y,
                                               const CoreAcceptance& accept);
void append_conflict_core(std::vector<ConflictCore>& cores, EventSet first, EventSet second);

// The events of the set that are not dummies all lie in the core.
bool non_dummy_events_within(const EventSet& events, ConflictCore core);

// Moves the cores whose two configurations are a CSC conflict to the
// front (order not kept) and returns the boundary.
std::vector<ConflictCore>::iterator partition_cores(const StgPrefix& prefix,
                                                    std::vector<ConflictCore>::iterator first,
                                                    std::vector<ConflictCore>::iterator last);

// True when a dummy cut-off makes the code-conflict checks unreliable.
bool has_unreliable_dummy_cutoffs(const StgPrefix& prefix);

// True when a cut-off stands for its configurations by ones that end in a
// dummy event. The checks read only configurations whose maximal events
// are signal edges, so a state that only an extension of the cut-off
// reaches that way may be missing from what they see.
bool cutoffs_may_hide_states_after_dummies(const StgPrefix& prefix);

// Either of the two: the code-conflict checks warn that their result will
// not be reliable.
bool dummy_cutoffs_make_checks_unreliable(const StgPrefix& prefix);
inline constexpr const char* kDummyCutoffsWarning =
    "there are dummy cut-offs; the result will not be reliable";
