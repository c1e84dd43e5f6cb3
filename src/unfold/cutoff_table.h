#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "unfold/adequate_order.h"
#include "unfold/bump_storage.h"

// The members of one state's group: most groups have one or two, held in
// place; more go to the heap. A group does not move once made.
class CutoffGroup {
public:
    CutoffGroup() = default;
    ~CutoffGroup();
    CutoffGroup(const CutoffGroup&) = delete;
    CutoffGroup& operator=(const CutoffGroup&) = delete;

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    UnfoldEvent*& operator[](size_t i) { return data_[i]; }
    UnfoldEvent* const& operator[](size_t i) const { return data_[i]; }
    UnfoldEvent* front() const { return data_[0]; }
    UnfoldEvent* back() const { return data_[size_ - 1]; }
    UnfoldEvent** begin() { return data_; }
    UnfoldEvent** end() { return data_ + size_; }
    UnfoldEvent* const* begin() const { return data_; }
    UnfoldEvent* const* end() const { return data_ + size_; }
    void push_back(UnfoldEvent* e);
    void pop_back() { --size_; }

private:
    static constexpr uint32_t kInline = 2;
    uint32_t size_ = 0;
    uint32_t capacity_ = kInline;
    UnfoldEvent** data_ = inline_;
    UnfoldEvent* inline_[kInline] = {};
};

// Events (candidates and non-cut-off prefix events) grouped by the state of
// their local configuration, in 262,144 buckets. The buckets share
// kLockCount locks (bucket number modulo kLockCount), and the buckets behind
// one lock are allocated when the first of them is used, so that a small
// unfolding does not pay for the whole table. A null member stands for the
// empty configuration.
class CutoffTable {
public:
    static constexpr uint32_t kBucketCount = 262144;
    static constexpr uint32_t kLockCount = 4096;
    using Group = CutoffGroup;

    explicit CutoffTable(UnfoldState initial_state);
    ~CutoffTable();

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
    // A bucket is a list of its groups' nodes; the nodes of groups that
    // became empty are kept for reuse behind the same lock.
    struct Node {
        Node* next = nullptr;
        Group group;
    };
    static constexpr uint32_t kBucketsPerLock = kBucketCount / kLockCount;
    struct alignas(64) Stripe {
        std::mutex mutex;
        std::unique_ptr<Node*[]> buckets;  // null until a bucket is used
        Node* spare = nullptr;
    };
    UnfoldState initial_state_;
    std::unique_ptr<Stripe[]> stripes_;
    BumpStorage nodes_{alignof(Node)};
    // The bucket of a state hash, or null when its storage does not exist yet.
    Node** existing_bucket(uint32_t hash) const;
    // Unlinks the node after `link` (which points at it), keeping it spare.
    static void drop_node(Stripe& stripe, Node** link);
    Stripe& stripe_of(uint32_t hash) const
    {
        return stripes_[(hash & (kBucketCount - 1)) % kLockCount];
    }
    const UnfoldState& state_of(const UnfoldEvent* e) const
    {
        return e == nullptr ? initial_state_ : e->state;
    }
};
