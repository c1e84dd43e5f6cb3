#pragma once
// When the resolution loop has stopped making progress: the conflict cores
// that each step starts with are compared with the least count of the
// steps before it; at the core search's limit, where the count says only
// "at least that many", the conflicts that the last step's choice left
// among its cores (its csc term) take its place.
#include <cstddef>
#include <cstdint>

class CoreProgress {
public:
    // Steps in a row without a new least count that end the loop.
    static constexpr uint32_t kStalledSteps = 3;

    // The conflicts that the chosen transformation of a step leaves.
    void chosen(size_t conflicts_left)
    {
        last_left_ = conflicts_left;
        has_choice_ = true;
    }

    // Counts a step that starts with `cores` cores; true when it is the
    // kStalledSteps-th step in a row without progress. A count below
    // `limit`, the most that the core search looks for, is progress when
    // it is below the least count so far. At the limit the last choice's
    // conflicts left are: when below the least of the choices counted so
    // far, or none (the choice resolved every core it saw); before any
    // choice such a step is not counted.
    bool stalled_at(size_t cores, size_t limit)
    {
        on_choices_ = cores >= limit;
        if (on_choices_) {
            if (!has_choice_)
                return false;
            if (last_left_ == 0 || !counted_left_ || last_left_ < least_left_) {
                counted_left_ = true;
                least_left_ = last_left_;
                stalled_ = 0;
                return false;
            }
            return ++stalled_ >= kStalledSteps;
        }
        if (!counted_ || cores < least_) {
            counted_ = true;
            least_ = cores;
            stalled_ = 0;
            return false;
        }
        return ++stalled_ >= kStalledSteps;
    }
    // The least count so far (0 before the first step).
    size_t least() const { return least_; }
    // Whether the last step counted was at the limit, and the least of the
    // conflicts that the choices counted there left.
    bool at_limit() const { return on_choices_; }
    size_t least_left() const { return least_left_; }
    // The conflicts that the last choice left, when there was one.
    bool has_choice() const { return has_choice_; }
    size_t last_left() const { return last_left_; }

private:
    size_t least_ = 0;
    bool counted_ = false;
    uint32_t stalled_ = 0;
    size_t last_left_ = 0;
    bool has_choice_ = false;
    size_t least_left_ = 0;
    bool counted_left_ = false;
    bool on_choices_ = false;
};
