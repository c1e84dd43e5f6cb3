#pragma once
// bdd_node_count of a relation given as a truth table: slice y (bit i of y
// the value of output i) holds the input vertices (bit j of a vertex the
// value of input j) where the output vector y is allowed.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "logic/brel_table_bits.h"

// Bits: uint64_t for up to six inputs, BrelWideBits for seven, BrelWord256
// for eight.
template <typename Bits>
class TableNodeCounter {
public:
    // The levels in the variable order of the inputs (at most eight, in
    // ascending order) and of the outputs.
    TableNodeCounter(const std::vector<unsigned>& input_levels,
                     const std::vector<unsigned>& output_levels);
    unsigned count(const std::vector<Bits>& slices) const;
    // The counts of two relations at once: where the outputs lie above the
    // inputs, the cofactors that both have are numbered once.
    std::pair<unsigned, unsigned> count_both(const std::vector<Bits>& a,
                                             const std::vector<Bits>& b) const;

private:
    // The counts of the given relations (one or two), outputs on top.
    void count_outputs_on_top(const std::vector<Bits>* const* tables, unsigned count,
                              unsigned* counts) const;
    unsigned count_any_order(const std::vector<Bits>& r) const;

    unsigned k_ = 0;
    unsigned n_ = 0;
    Bits all_ = 0;
    bool outputs_on_top_ = false;
    std::vector<unsigned> by_level_;           // output vector by its rank in the order
    std::vector<unsigned> level_x_, level_y_;  // points in any order
    // Numbers keys in the order they first come, on a table of open slots
    // stamped by numbering (no clearing between numberings).
    template <typename Key>
    struct Numbering {
        void start(size_t keys);
        uint32_t number_of(Key key, bool& fresh);
        struct Slot {
            Key key{0};
            uint32_t id = 0, stamp = 0;
        };
        // A numbering uses the first slots only, twice its keys or more.
        std::vector<Slot> slots;
        uint32_t stamp = 0, next_id = 0;
        size_t slot_mask = 0;
    };
    // Slices and blocks wider than a word, and the rest.
    mutable Numbering<Bits> wide_;
    mutable Numbering<uint64_t> narrow_;
    // Numbers keys below a small bound by their own slots.
    struct DirectNumbering {
        static constexpr size_t kSlots = 4096;
        void start();
        uint32_t number_of(size_t key, bool& fresh);
        struct Slot {
            uint32_t id = 0, stamp = 0;
        };
        std::vector<Slot> slots = std::vector<Slot>(kSlots);
        uint32_t stamp = 0, next_id = 0;
    };
    mutable DirectNumbering direct_;
    // Numbers the pairs of blocks of one output level, the empty pair first
    // (as 0); `distinct` is the number of blocks below. Returns the number of
    // distinct pairs.
    uint32_t number_pairs(uint32_t* ids, uint8_t* flips, size_t size, uint32_t distinct,
                          unsigned& count) const;
    // One input level: the blocks of `size` bits become their distinct
    // halves up to complement, each block a node of the relations it
    // belongs to where its halves differ.
    template <typename Word>
    void split_blocks(std::vector<Word>& blocks, std::vector<Word>& halves,
                      Numbering<Word>& numbering, unsigned size, unsigned count,
                      unsigned* counts) const;
    // The bit reversal of a slice, as swaps of pairs of vertex bits: the
    // vertices of each mask move up by the shift, their partners down.
    Bits reversed(Bits v) const;
    std::vector<std::pair<Bits, unsigned>> swaps_;
    // Work vectors of count_outputs_on_top.
    mutable std::vector<uint32_t> ids_;
    mutable std::vector<uint8_t> flips_;
    mutable std::vector<Bits> blocks_, halves_;
    mutable std::vector<uint64_t> narrow_blocks_, narrow_halves_;
    // Per block, the relations it belongs to (bit t for relation t).
    mutable std::vector<uint8_t> owners_, half_owners_;
};

extern template class TableNodeCounter<uint64_t>;
extern template class TableNodeCounter<BrelWideBits>;
extern template class TableNodeCounter<BrelWord256>;
