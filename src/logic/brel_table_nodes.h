#pragma once
// bdd_node_count of a relation given as a truth table: slice y (bit i of y
// the value of output i) holds the input vertices (bit j of a vertex the
// value of input j) where the output vector y is allowed.
#include <cstdint>
#include <utility>
#include <vector>

class TableNodeCounter {
public:
    // The levels in the variable order of the inputs (at most six, in
    // ascending order) and of the outputs.
    TableNodeCounter(const std::vector<unsigned>& input_levels,
                     const std::vector<unsigned>& output_levels);
    unsigned count(const std::vector<uint64_t>& slices) const;

private:
    unsigned count_outputs_on_top(const std::vector<uint64_t>& r) const;
    unsigned count_any_order(const std::vector<uint64_t>& r) const;

    unsigned k_ = 0;
    unsigned n_ = 0;
    uint64_t all_ = 0;
    bool outputs_on_top_ = false;
    std::vector<unsigned> by_level_;           // output vector by its rank in the order
    std::vector<unsigned> reversed_;           // slice bit by its rank in the order
    std::vector<unsigned> level_x_, level_y_;  // points in any order
    // Work vectors of count_outputs_on_top.
    mutable std::vector<uint64_t> ordered_, keys_, sorted_, slices_, nodes_;
    mutable std::vector<uint32_t> ids_;
    mutable std::vector<std::pair<uint64_t, uint32_t>> order_;
    mutable std::vector<uint8_t> flips_;
};
