#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "unfold/adequate_order.h"

// Events (candidates and non-cut-off prefix events) grouped by the state of
// their local configuration, in 262,144 buckets. The buckets share
// LOCK_COUNT locks (bucket number modulo LOCK_COUNT), and the buckets behind
// one lock are allocated when the first of them is used, so that a small
// unfolding does not pay for the whole table. A null member stands for the
// empty configuration.
class CutoffTable {
public:
    static constexpr uint32_t BUCKET_COUNT = 262144;
    static constexpr uint32_t LOCK_COUNT = 4096;
    using Group = std::vector<UnfoldEvent*>;

    explicit CutoffTable(UnfoldState initial_state);

    // The group for the state of [e] (the empty configuration for null);
    // the bucket's lock is taken into `lock`, which the caller releases.
    Group& find_group(const UnfoldEvent* e, std::unique_lock<std::mutex>& lock);

    // The cut-off test of candidate e: updates e's mark, the marks of members
    // that e beats, and the group.
    void test_and_insert(AdequateOrder& order, UnfoldEvent* e, const Configuration& lc_e);

    // Removes e from its group without locking (no phase may run).
    void remove(const UnfoldEvent* e);

    // Every member of the group of e's state, without locking.
    const Group* group_of(const UnfoldEvent* e);

private:
    using Bucket = std::vector<Group>;
    static constexpr uint32_t BUCKETS_PER_LOCK = BUCKET_COUNT / LOCK_COUNT;
    struct alignas(64) Stripe {
        std::mutex mutex;
        std::unique_ptr<Bucket[]> buckets;  // null until a bucket is used
    };
    UnfoldState initial_state_;
    std::unique_ptr<Stripe[]> stripes_;
    // The bucket of a state hash, or null when its storage does not exist yet.
    Bucket* existing_bucket(uint32_t hash) const;
    const UnfoldState& state_of(const UnfoldEvent* e) const {
        return e == nullptr ? initial_state_ : e->state;
    }
};
