#pragma once
// The base of every task that asks for two configurations of an STG prefix
// with related codes (C1 in block 0, C2 in block 1): the memo of the
// literals "e lies in exactly one of C1 and C2" and the set of conflict
// cores found so far.
#include <cstdint>
#include <vector>

#include "boolean/literal_slot.h"
#include "check/conflict_core.h"
#include "check/conflict_core_set.h"
#include "check/prefix_sat_problem.h"

class StgCodeProblem : public StgPrefixProblem {
public:
    StgCodeProblem(StgPrefix& prefix, const Options& options);
    ~StgCodeProblem() override;

    // Added after the fifteen operations of SatProblem.
    // Whether the two configurations are a conflict of the task's kind.
    virtual bool is_conflict_pair(const EventSet& c1, const EventSet& c2) = 0;
    // The difference over all items at once (method 1), in the group.
    virtual void encode_all_items_difference(int32_t group) = 0;

    // is_conflict_pair as the acceptance test of derived cores.
    CoreAcceptance conflict_acceptance();
    // The events of the trace as an event set (sorted by index).
    EventSet trace_events(const Trace& trace) const;
    // Adds the core of the last model's two configurations to the cores set
    // with its exclusion; when the set did not take that core (it was composite),
    // the model's projection is blocked so that the search moves on.
    void add_core_of_last_solution();

    // The conflict cores found so far; each one's exclusion is in the formula.
    const ConflictCoreSet& conflict_cores() const { return cores_; }
    // A core known before the search: its exclusion is added with the
    // constraints, as for the cores the search finds.
    void add_known_core(const ConflictCore& core) { cores_.insert(core); }

protected:
    // The cores' exclusions again, after the configurations were rebuilt.
    void readd_cores(int32_t group);
    // The memo of the difference literals, to be taken back after the
    // formula they were made in is reset, or handed to a second task of the
    // same prefix.
    const std::vector<LiteralSlot>& difference_slots() const { return event_difference_slots_; }
    void restore_difference_slots(const std::vector<LiteralSlot>& slots)
    {
        event_difference_slots_ = slots;
    }

private:
    std::vector<LiteralSlot> event_difference_slots_;
    ConflictCoreSet cores_;
};
