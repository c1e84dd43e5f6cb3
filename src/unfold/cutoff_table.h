#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "unfold/adequate_order.h"

// Events (candidates and non-cut-off prefix events) grouped by the state of
// their local configuration, in 262,144 buckets with one lock each. A null
// member stands for the empty configuration.
class CutoffTable {
public:
    static constexpr uint32_t BUCKET_COUNT = 262144;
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
    struct Bucket {
        std::mutex mutex;
        std::vector<Group> groups;
    };
    UnfoldState initial_state_;
    std::unique_ptr<Bucket[]> buckets_;
    const UnfoldState& state_of(const UnfoldEvent* e) const {
        return e == nullptr ? initial_state_ : e->state;
    }
};
