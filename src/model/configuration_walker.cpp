/*
 * Marks events and conditions of a prefix as included or excluded and takes those marks back,
 * driven by two explicit stacks instead of recursion. A caller pushes events and runs close_past,
 * which drains past_stack, collects the conditions produced by conflicting events on future_stack
 * and hands over to exclude_future. To undo, the same events are pushed again and retract_marks
 * follows the same links at the same level. Between these calls, counts equals base_counts less
 * the conditions of each place whose mark is nonzero.
 */
#include "model/configuration_walker.h"

#include "runtime/messages.h"

namespace {

// Takes the next entry of a stack of ranges, popping empty ranges.
template <class T>
T* next_entry(std::vector<ConfigurationWalker::Range<T>>& stack)
{
    while (!stack.empty()) {
        auto& top = stack.back();
        // The entry is taken and the range advanced before returning, so callers may push onto
        // this stack inside their loop even if that reallocates it.
        if (top.begin != top.end)
            return *top.begin++;
        stack.pop_back();
    }
    return nullptr;
}

}  // namespace

ConfigurationWalker::ConfigurationWalker(const StgPrefix& walked)
    : prefix(&walked), net(&walked), base_counts(walked.places.size(), 0)
{
    for (const StgCondition* c : walked.conditions)
        ++base_counts[c->place->index];
    counts = base_counts;
    event_marks.assign(walked.events.size(), 0);
    condition_marks.assign(walked.conditions.size(), 0);
}

bool ConfigurationWalker::open_level()
{
    if (stamp_ >= kMaxLevel) {
        report_error(format_message("configuration walker: more than %u nested levels", kMaxLevel));
        return false;
    }
    ++stamp_;
    return true;
}

void ConfigurationWalker::close_level()
{
    // Marks are left alone here. A level has to be retracted before it is closed, since the
    // retract methods recognise their marks by the current level.
    if (stamp_ > 1)
        --stamp_;
}

void ConfigurationWalker::reset()
{
    stamp_ = 1;
    base_counts.resize(prefix->places.size(), 0);
    // The old size of condition_marks tells how many conditions base_counts already includes, so
    // this must run before the assign below. Growing from 10 conditions to 14 adds only those at
    // 10 to 13.
    for (size_t i = condition_marks.size(); i < prefix->conditions.size(); ++i)
        ++base_counts[prefix->conditions[i]->place->index];
    event_marks.assign(prefix->events.size(), 0);
    condition_marks.assign(prefix->conditions.size(), 0);
    counts = base_counts;
    future_stack.clear();
    past_stack.clear();
}

void ConfigurationWalker::close_past()
{
    const int16_t s = static_cast<int16_t>(stamp_);
    while (StgEvent* e = next_entry(past_stack)) {
        // Any nonzero mark stops the walk, so an event that is already excluded is not turned into
        // an included one.
        if (event_marks[e->index] != 0)
            continue;
        event_marks[e->index] = s;
        for (StgCondition* c : e->preset) {
            if (condition_marks[c->index] != 0)
                continue;
            condition_marks[c->index] = s;
            --counts[c->place->index];
            for (StgEvent* e2 : c->consumers) {
                if (e2 == e || event_marks[e2->index] != 0)
                    continue;
                event_marks[e2->index] = static_cast<int16_t>(-s);
                push_conditions(e2->postset);
            }
            if (c->producer != nullptr)
                push_events(&c->producer, &c->producer + 1);
        }
    }
    exclude_future();
}

void ConfigurationWalker::exclude_future()
{
    const int16_t s = static_cast<int16_t>(stamp_);
    while (StgCondition* c = next_entry(future_stack)) {
        if (condition_marks[c->index] != 0)
            continue;
        condition_marks[c->index] = static_cast<int16_t>(-s);
        --counts[c->place->index];
        for (StgEvent* e : c->consumers) {
            if (event_marks[e->index] != 0)
                continue;
            event_marks[e->index] = static_cast<int16_t>(-s);
            push_conditions(e->postset);
        }
    }
}

void ConfigurationWalker::retract_marks()
{
    const int16_t s = static_cast<int16_t>(stamp_);
    while (StgEvent* e = next_entry(past_stack)) {
        // Only marks of exactly this level are cleared, so those of outer levels survive. At level
        // 2 a consumed condition goes from 2 back to 0 and its place count rises by one, while a
        // mark of 1 stops the walk.
        if (event_marks[e->index] != s)
            continue;
        event_marks[e->index] = 0;
        for (StgCondition* c : e->preset) {
            if (condition_marks[c->index] != s)
                continue;
            condition_marks[c->index] = 0;
            ++counts[c->place->index];
            for (StgEvent* e2 : c->consumers) {
                if (event_marks[e2->index] != -s)
                    continue;
                event_marks[e2->index] = 0;
                push_conditions(e2->postset);
            }
            if (c->producer != nullptr)
                push_events(&c->producer, &c->producer + 1);
        }
    }
    retract_exclusions();
}

void ConfigurationWalker::retract_exclusions()
{
    const int16_t s = static_cast<int16_t>(stamp_);
    while (StgCondition* c = next_entry(future_stack)) {
        if (condition_marks[c->index] != -s)
            continue;
        condition_marks[c->index] = 0;
        ++counts[c->place->index];
        for (StgEvent* e : c->consumers) {
            if (event_marks[e->index] != -s)
                continue;
            event_marks[e->index] = 0;
            push_conditions(e->postset);
        }
    }
}
