#pragma once
// The cost terms of one resolution step as its encoding made them in the
// task's formula: the literals a recorded solution's costs are read from,
// the clauses the lock and logic terms imply, and the whole cost as
// weighted literals for the core-guided search.
#include <cstdint>
#include <vector>

#include "boolean/core_guided_search.h"
#include "boolean/literal_vector.h"

struct StepCostTerms {
    // One per candidate whose new transition delays a critical event.
    LiteralVector delay;
    // The logic term as a binary number, and the same sum as weighted
    // literals (weight 1 per trigger, or 2 to the power of the count with
    // pwr_of_2).
    LiteralVector logic_bits;
    WeightedLiterals logic_pairs;
    // Per non-dummy signal: locked.
    LiteralVector lock;
    // The lock number of the STG: the base of the lock term with
    // concurrency reductions.
    uint32_t base_lock_number = 0;
    // Clauses implied by the lock term, each NOT lock_s followed by
    // selection literals.
    std::vector<LiteralVector> lock_implications;
    // Clauses implied by the logic term, each a trigger literal followed by
    // the new signal's trigger literal that breaking it makes true.
    std::vector<LiteralVector> trigger_implications;
    // The total cost as weighted literals.
    WeightedLiterals total;

    // Each literal with the weight, added to the total.
    void add_counted(uint64_t weight, const LiteralVector& literals);
    // Bit i of the binary number with the weight times 2^i, added to the
    // total.
    void add_binary(uint64_t weight, const LiteralVector& bits);
    // The logic pairs with the weight times theirs, added to the total.
    void add_logic(uint64_t weight);
    // The literals dropped, as with the formula they were made in; the
    // base lock number stays until an encoding sets it again.
    void drop_literals();
};
