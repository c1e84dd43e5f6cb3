#pragma once
// The base of the tasks whose items are the output and internal signals
// (CSC, normalcy, resolution, synthesis): excitation vectors for method 1
// and the next-state constraint of one signal for method 2.
#include <cstdint>

#include "check/code_conflict_problem.h"

class EncodingConflictChecker : public CodeConflictProblem {
public:
    // Warns when dummy cut-offs make the result unreliable.
    EncodingConflictChecker(StgPrefix& prefix, const Options& options);
    ~EncodingConflictChecker() override;

    // Builds the excitation vectors of both blocks and adds nothing else.
    void encode_all_items_difference(int32_t group) override;
    // The output and internal signals.
    int32_t first_item_index() override;
    int32_t end_item_index() override;
    // The next-state value of signal current_item is 0 in C1 and 1 in C2.
    void encode_item_difference(int32_t group) override;

    // The excitation literals of the output and internal signals in a block.
    LiteralVector excitation_vector(uint32_t block, int32_t group);

protected:
    // Reports nothing: a second checker of a prefix that a first one has
    // reported on, given the options the first one resolved.
    struct Unreported {};
    EncodingConflictChecker(StgPrefix& prefix, const Options& resolved, Unreported);
};
