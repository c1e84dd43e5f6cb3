#pragma once
#include <cstdint>
#include <vector>

#include "unfold/unfold_net.h"
#include "unfold/unfold_records.h"

// Flat copy of the prefix's structure for the walks from a base: preset
// condition indices per event; per condition its producer (kNoIndex when
// initial), place, first consumer (kNoIndex when none) and whether it has
// more than one. Walkers of several threads may share one, brought up to
// date while none of them runs.
struct FlatPrefix {
    std::vector<uint32_t> preset_starts;
    std::vector<uint32_t> postset_starts;  // an event's postset conditions are consecutive
    std::vector<uint32_t> presets;
    std::vector<uint32_t> producers;
    std::vector<uint32_t> places;
    std::vector<uint32_t> consumers;
    std::vector<uint8_t> shared;
    // Adds the records the prefix gained since the last call.
    void update(const std::vector<UnfoldEvent*>& events,
                const std::vector<UnfoldCondition*>& conditions);
};

// Marks a configuration of the prefix under construction level by level:
// +s included (events) or consumed (conditions), -s excluded, 0 unmarked;
// counts per place the conditions that are neither consumed nor excluded.
// Every operation can be undone exactly at the same level.
class PrefixWalker {
public:
    // With `shared`, the walker reads that copy of the prefix's structure,
    // which its owner keeps up to date; otherwise it keeps one of its own.
    PrefixWalker(const UnfoldNet& net, const std::vector<UnfoldEvent*>& events,
                 const std::vector<UnfoldCondition*>& conditions,
                 const FlatPrefix* shared = nullptr);

    // Level 1, all marks clear, counts for the prefix as it is now.
    void reset();
    // Level 1 with the past of g included (nothing when g is null): the same
    // marks and counts as reset() followed by including g's past, reached
    // from an earlier base by marking only the difference where it can.
    // Exclusions made at level 1 after this call are undone by the next;
    // nothing else may be marked at level 1 between calls.
    void set_base(const UnfoldEvent* g);
    void raise_stamp();
    void lower_stamp() { --stamp_; }

    void push_events(UnfoldEvent* const* begin, UnfoldEvent* const* end)
    {
        past_.push_back({begin, end});
    }
    void push_conditions(UnfoldCondition* const* begin, UnfoldCondition* const* end)
    {
        future_.push_back({begin, end});
    }
    void close_past();
    void exclude_future();
    void retract_marks();
    void retract_exclusions();

    int16_t event_mark(const UnfoldEvent* e) const { return event_marks_[e->index]; }
    int16_t condition_mark(const UnfoldCondition* c) const { return condition_marks_[c->index]; }
    uint32_t count(uint32_t place) const { return counts_[place]; }

private:
    struct EventRange {
        UnfoldEvent* const* begin;
        UnfoldEvent* const* end;
    };
    struct ConditionRange {
        UnfoldCondition* const* begin;
        UnfoldCondition* const* end;
    };
    // A level-1 state kept for a later base.
    struct Kept {
        std::vector<uint32_t> counts;
        std::vector<int16_t> event_marks;
        std::vector<int16_t> condition_marks;
        size_t counted_conditions = 0;
        const UnfoldEvent* base = nullptr;
        bool base_excludes = false;
        uint64_t last_use = 0;
    };
    static constexpr size_t kKeptStates = 8;  // the active one included
    static constexpr uint8_t kLeaving = 2;    // move_base: leaves the base's past

    const std::vector<UnfoldEvent*>& events_;
    const std::vector<UnfoldCondition*>& conditions_;
    int16_t stamp_ = 1;
    std::vector<uint32_t> base_counts_;  // conditions per place
    size_t base_counted_ = 0;
    std::vector<ConditionRange> future_;
    std::vector<EventRange> past_;

    // The active state.
    std::vector<uint32_t> counts_;
    std::vector<int16_t> event_marks_;
    std::vector<int16_t> condition_marks_;
    size_t counted_conditions_ = 0;
    const UnfoldEvent* base_ = nullptr;
    bool base_excludes_ = false;  // some mark of the base is an exclusion
    uint64_t last_use_ = 0;

    std::vector<Kept> kept_;
    uint64_t uses_ = 0;
    bool recording_ = false;  // level-1 exclusions are recorded to be undone
    uint64_t exclusions_made_ = 0;
    std::vector<UnfoldEvent*> level_one_events_;
    std::vector<UnfoldCondition*> level_one_conditions_;
    FlatPrefix own_flat_;
    const FlatPrefix* flat_;
    std::vector<uint32_t> stack_;
    uint64_t shared_met_ = 0;  // shared conditions close_base_past met
    // Scratch of the backward walks.
    std::vector<uint8_t> sides_;
    std::vector<uint32_t> heap_;
    std::vector<uint32_t> touched_;

    UnfoldEvent* next_event();
    UnfoldCondition* next_condition();
    void swap_active(Kept& k);
    bool activate_kept(const UnfoldEvent* b);
    bool choose_state(const UnfoldEvent* g);
    void undo_level_one_exclusions();
    void mark_new_records();
    void copy_new_records();
    void close_base_past(uint32_t g);
    bool move_base(const UnfoldEvent* g);
    bool in_new_past(uint32_t e) const;
};
