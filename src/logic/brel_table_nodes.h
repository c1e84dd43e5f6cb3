#pragma once
// bdd_node_count of a relation given as a truth table: slice y (bit i of y
// the value of output i) holds the input vertices (bit j of a vertex the
// value of input j) where the output vector y is allowed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "logic/brel_table_bits.h"

// Bits: uint64_t for up to six inputs, BrelWideBits for seven.
template <typename Bits>
class TableNodeCounter {
public:
    // The levels in the variable order of the inputs (at most seven, in
    // ascending order) and of the outputs.
    TableNodeCounter(const std::vector<unsigned>& input_levels,
                     const std::vector<unsigned>& output_levels);
    unsigned count(const std::vector<Bits>& slices) const;

private:
    unsigned count_outputs_on_top(const std::vector<Bits>& r) const;
    unsigned count_any_order(const std::vector<Bits>& r) const;

    unsigned k_ = 0;
    unsigned n_ = 0;
    Bits all_ = 0;
    bool outputs_on_top_ = false;
    std::vector<unsigned> by_level_;           // output vector by its rank in the order
    std::vector<unsigned> reversed_;           // slice bit by its rank in the order
    std::vector<unsigned> level_x_, level_y_;  // points in any order
    // Numbers keys in the order they first come, on a table of open
    // slots stamped by numbering (no clearing between numberings).
    void start_numbering(size_t keys) const;
    uint32_t number_of(Bits key, bool& fresh) const;
    mutable std::vector<Bits> slot_keys_;
    mutable std::vector<uint32_t> slot_ids_, slot_stamps_;
    mutable uint32_t stamp_ = 0, next_id_ = 0;
    mutable size_t slot_mask_ = 0;
    // Work vectors of count_outputs_on_top.
    mutable std::vector<uint32_t> ids_;
    mutable std::vector<uint8_t> flips_;
    mutable std::vector<Bits> blocks_, halves_;
};

extern template class TableNodeCounter<uint64_t>;
extern template class TableNodeCounter<BrelWideBits>;
