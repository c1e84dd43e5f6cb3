#pragma once
#include <vector>

#include "model/prefix.h"
#include "unfold/unfold_records.h"

// The prefix under construction as model records, for the encodings that
// read an StgPrefix. It grows with the unfolder's records: update appends
// what was added since the last call. Indices are the unfolder's.
class PrefixMirror {
public:
    // Copies the net; no conditions or events yet.
    explicit PrefixMirror(const StgNet& net);

    // Appends the conditions and events added since the last call and marks
    // every mirrored event that has become a cut-off (its correspondent is
    // not recorded: the encodings only need to leave it out).
    void update(const std::vector<UnfoldEvent*>& events,
                const std::vector<UnfoldCondition*>& conditions);

    const StgPrefix& prefix() const { return prefix_; }

private:
    StgPrefix prefix_;
};
