#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "unfold/unfold_records.h"

// One published bit row per event: bit i set when condition i is concurrent
// with the event's postset conditions (its own postset bits set).
struct RelationRow {
    std::vector<uint32_t> words;
    uint32_t bits = 0;
    bool test(uint32_t i) const { return (words[i >> 5] >> (i & 31)) & 1u; }
    void set(uint32_t i) { words[i >> 5] |= 1u << (i & 31); }
    void clear(uint32_t i) { words[i >> 5] &= ~(1u << (i & 31)); }
};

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
    //    batch events only at older conditions, into a side buffer;
    // 3. the side buffer is merged into the row (on one thread).
    void begin_batch(uint32_t first_condition, uint32_t batch_size);
    void compute_row(const UnfoldEvent* e);
    void settle_batch_bits(uint32_t position, const UnfoldEvent* e);
    void merge_batch_bits(uint32_t position, const UnfoldEvent* e);

    const RelationRow* row_of(const UnfoldEvent* producer) const {
        if (producer == nullptr) return &initial_row_;
        return slots_[producer->index].load(std::memory_order_acquire);
    }
    // Co test of two conditions of the prefix.
    bool conditions_co(const UnfoldCondition* a, const UnfoldCondition* b) const {
        if (a->index < b->index) std::swap(a, b);
        return row_of(a->producer)->test(b->index);
    }

private:
    const std::vector<UnfoldCondition*>& conditions_;
    uint32_t row_limit_;
    std::unique_ptr<std::atomic<RelationRow*>[]> slots_;
    RelationRow initial_row_;
    uint32_t batch_start_ = 0;
    std::vector<std::vector<uint32_t>> tails_;  // pass-2 words, by batch position
    RelationRow* own_row(const UnfoldEvent* e) const {
        return slots_[e->index].load(std::memory_order_acquire);
    }
};
