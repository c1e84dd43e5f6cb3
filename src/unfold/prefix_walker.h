#pragma once
#include <cstdint>
#include <vector>

#include "unfold/unfold_net.h"
#include "unfold/unfold_records.h"

// Marks a configuration of the prefix under construction level by level:
// +s included (events) or consumed (conditions), -s excluded, 0 unmarked;
// counts per place the conditions that are neither consumed nor excluded.
// Every operation can be undone exactly at the same level.
class PrefixWalker {
public:
    PrefixWalker(const UnfoldNet& net, const std::vector<UnfoldEvent*>& events,
                 const std::vector<UnfoldCondition*>& conditions);

    // Level 1, all marks clear, counts for the prefix as it is now.
    void reset();
    void raise_stamp();
    void lower_stamp() { --stamp_; }

    void push_events(UnfoldEvent* const* begin, UnfoldEvent* const* end) {
        past_.push_back({begin, end});
    }
    void push_conditions(UnfoldCondition* const* begin, UnfoldCondition* const* end) {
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
    const std::vector<UnfoldEvent*>& events_;
    const std::vector<UnfoldCondition*>& conditions_;
    int16_t stamp_ = 1;
    std::vector<uint32_t> base_counts_;
    std::vector<ConditionRange> future_;
    std::vector<EventRange> past_;
    std::vector<uint32_t> counts_;
    std::vector<int16_t> event_marks_;
    std::vector<int16_t> condition_marks_;
    size_t counted_conditions_ = 0;
    UnfoldEvent* next_event();
    UnfoldCondition* next_condition();
};
