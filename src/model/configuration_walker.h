#pragma once
// Incremental marking of a configuration of an STG prefix, level by level:
// included events and the conditions they consume get +level, events in
// conflict with them and everything after those get -level, and per place
// the conditions that are neither consumed nor excluded are counted. Each
// level is undone exactly, so a depth-first search can add and retract
// events without copying.
#include <cstdint>
#include <vector>

#include "model/prefix.h"

class ConfigurationWalker {
public:
    // Highest level a 16-bit signed mark can hold.
    static constexpr uint32_t kMaxLevel = 32767;

    template <class T>
    struct Range {
        T* const* begin;
        T* const* end;
    };

    const StgPrefix* prefix;
    const StgNet* net;
    std::vector<int32_t> base_counts;  // conditions per place
    std::vector<Range<StgCondition>> future_stack;
    std::vector<Range<StgEvent>> past_stack;
    std::vector<int32_t> counts;  // available conditions per place
    std::vector<int16_t> event_marks;
    std::vector<int16_t> condition_marks;

    explicit ConfigurationWalker(const StgPrefix& walked);

    // The current level s, from 1 to kMaxLevel.
    uint32_t level() const { return stamp_; }
    // Opens a nested level; past kMaxLevel this is reported as an error and
    // the level stays as it is (false).
    bool open_level();
    // Closes the current level (never below 1).
    void close_level();

    // Re-sizes for the prefix as it is now and clears every mark; level 1.
    void reset();

    void push_events(StgEvent* const* begin, StgEvent* const* end)
    {
        past_stack.push_back({begin, end});
    }
    void push_events(const NodeArray<StgEvent>& events)
    {
        push_events(events.begin(), events.end());
    }
    void push_conditions(StgCondition* const* begin, StgCondition* const* end)
    {
        future_stack.push_back({begin, end});
    }
    void push_conditions(const NodeArray<StgCondition>& conditions)
    {
        push_conditions(conditions.begin(), conditions.end());
    }

    // Includes the pushed events with their past, then excludes the future
    // of every conflicting event.
    void close_past();
    void exclude_future();
    // Undo of close_past / exclude_future at the current level.
    void retract_marks();
    void retract_exclusions();

private:
    uint32_t stamp_ = 1;
};
