#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "unfold/bump_storage.h"
#include "unfold/unfold_records.h"

// One published bit row per event: bit i set when condition i is concurrent
// with the event's postset conditions (its own postset bits set).
//
// A row is a table of groups of 16 blocks of 512 bits. A block that is all
// zeros or all ones points to a shared constant, and a block equal to the
// block at the same place of a row it was computed from points into that
// row; likewise a group whose blocks are all the same constant, or are those
// of the group at the same place of such a row, points to that group. Only
// the other groups and blocks are stored with the row. Rows are long runs of
// equal bits on most nets, so a row costs a pointer per 8192 bits plus the
// few groups and blocks that differ.
struct RelationRow {
    static constexpr uint32_t kBlockShift = 9;  // 512 bits
    static constexpr uint32_t kBlockWords = 1u << (kBlockShift - 5);
    static constexpr uint32_t kGroupShift = 4;  // 16 blocks
    static constexpr uint32_t kGroupBlocks = 1u << kGroupShift;

    using Block = const uint32_t*;
    uint32_t bits = 0;
    uint32_t block_count = 0;
    // The group table, each group kGroupBlocks entries (ZERO blocks beyond
    // block_count); in the relation's storage for its rows, in the members
    // below for a row of its own.
    Block* const* groups = nullptr;
    std::unique_ptr<Block*[]> own_groups;
    std::unique_ptr<Block[]> own_table;
    std::unique_ptr<uint32_t[]> own_blocks;

    Block block(uint32_t b) const { return groups[b >> kGroupShift][b & (kGroupBlocks - 1)]; }
    bool test(uint32_t i) const
    {
        return (block(i >> kBlockShift)[(i >> 5) & (kBlockWords - 1)] >> (i & 31)) & 1u;
    }
    uint32_t word(uint32_t w) const { return block(w / kBlockWords)[w & (kBlockWords - 1)]; }
    // Enough blocks for bits/32 + 1 words.
    static uint32_t blocks_for(uint32_t bits) { return (bits >> kBlockShift) + 1; }
    static uint32_t groups_for(uint32_t blocks)
    {
        return (blocks + kGroupBlocks - 1) >> kGroupShift;
    }
    uint32_t group_count() const { return groups_for(block_count); }
};

// A row holding `bits` bits of `words` (at least bits/32 + 1 words).
RelationRow relation_row_from_words(const std::vector<uint32_t>& words, uint32_t bits);

// The co-relation of the prefix while it has at most `row_limit` events.
// Slots are published with release and read with acquire.
class ConcurrencyRelation {
public:
    ConcurrencyRelation(const std::vector<UnfoldCondition*>& conditions, uint32_t row_limit);
    ~ConcurrencyRelation();

    uint32_t row_limit() const { return row_limit_; }
    void init_initial_row(uint32_t initial_conditions);

    // The rows of a batch are computed in three passes, each one item per
    // batch event, so that no item waits for another of the same pass:
    // 1. the bits of the conditions older than the batch, which depend only
    //    on rows of earlier batches; the row is published;
    // 2. the bits of the batch's own conditions, which read the rows of other
    //    batch events only at older conditions; the blocks holding only
    //    batch bits are stored, the one also holding older bits goes to a
    //    side buffer;
    // 3. the side buffer is merged into the row (on one thread).
    void begin_batch(uint32_t first_condition, uint32_t batch_size);
    void compute_row(const UnfoldEvent* e);
    void settle_batch_bits(uint32_t position, const UnfoldEvent* e);
    void merge_batch_bits(uint32_t position, const UnfoldEvent* e);

    const RelationRow* row_of(const UnfoldEvent* producer) const
    {
        if (producer == nullptr)
            return &initial_row_;
        return slots_[producer->index].load(std::memory_order_acquire);
    }
    // The bits of conditions newer than a preset condition's row are
    // settled either by testing each set bit against the rows of the
    // conditions' producers or by walking forward from the preset condition
    // through the conditions not co with it: by the cheaper way for the
    // row, or always by one of them (to compare the two).
    enum class Settling { kCheaper, kTestOnes, kWalkZeros };
    void set_settling(Settling s) { settling_ = s; }

    // Co test of two conditions of the prefix.
    bool conditions_co(const UnfoldCondition* a, const UnfoldCondition* b) const
    {
        if (a->index < b->index)
            std::swap(a, b);
        return row_of(a->producer)->test(b->index);
    }

private:
    const std::vector<UnfoldCondition*>& conditions_;
    uint32_t row_limit_;
    std::unique_ptr<std::atomic<RelationRow*>[]> slots_;
    BumpStorage storage_;  // rows, their tables and blocks
    RelationRow initial_row_;
    uint32_t batch_start_ = 0;
    Settling settling_ = Settling::kCheaper;
    // Steps the zero walk may take for a row whose settled range holds
    // `ones` set bits; 0: test the set bits instead.
    uint64_t walk_budget(uint64_t ones) const;
    // Pass-2 words of the block holding batch_start_, by batch position.
    std::vector<uint32_t> side_;
    RelationRow* own_row(const UnfoldEvent* e) const
    {
        return slots_[e->index].load(std::memory_order_acquire);
    }
};
