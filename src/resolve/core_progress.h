#pragma once
// When the resolution loop has stopped making progress: the conflict cores
// that each step starts with are compared with the least count of the
// steps before it.
#include <cstddef>
#include <cstdint>

class CoreProgress {
public:
    // Steps in a row without a new least count that end the loop.
    static constexpr uint32_t kStalledSteps = 3;

    // Counts a step that starts with `cores` cores; true when it is the
    // kStalledSteps-th step in a row that starts with at least the least
    // count so far. A count at `limit`, the most that the core search
    // looks for, only says that there are at least that many: it is not
    // compared.
    bool stalled_at(size_t cores, size_t limit)
    {
        if (cores >= limit)
            return false;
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

private:
    size_t least_ = 0;
    bool counted_ = false;
    uint32_t stalled_ = 0;
};
