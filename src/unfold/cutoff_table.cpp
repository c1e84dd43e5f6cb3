/*
 * Keeps events with equal states together in a hash table and decides within such a group which
 * events are cut-offs. `find_group` hands back the group with its stripe locked, and
 * `test_and_insert` holds that lock until it returns, so threads working on one state take turns.
 * `remove` and `group_of` take no lock and need the table to be otherwise idle. Nodes of emptied
 * groups move to a spare list in their stripe, from which `find_group` refills buckets.
 */
#include "unfold/cutoff_table.h"

#include <algorithm>
#include <cstring>
#include <new>

CutoffGroup::~CutoffGroup()
{
    if (data_ != inline_)
        delete[] data_;
}

void CutoffGroup::push_back(UnfoldEvent* e)
{
    // Capacity goes 2, 4, 8 and so on. Growing moves the members, so references and iterators into
    // the group end here.
    if (size_ == capacity_) {
        UnfoldEvent** grown = new UnfoldEvent*[size_t{capacity_} * 2];
        std::memcpy(grown, data_, sizeof(UnfoldEvent*) * size_);
        if (data_ != inline_)
            delete[] data_;
        data_ = grown;
        capacity_ *= 2;
    }
    data_[size_++] = e;
}

CutoffTable::CutoffTable(UnfoldState initial_state)
    : initial_state_(std::move(initial_state)), stripes_(new Stripe[kLockCount])
{
}

CutoffTable::~CutoffTable()
{
    // The nodes are in nodes_; their groups may hold heap storage.
    auto end_list = [](Node* n) {
        while (n != nullptr) {
            // Read before the destructor runs, as the node is gone afterwards. Spare nodes go
            // through this too, since their groups may still own a grown array.
            Node* next = n->next;
            n->~Node();
            n = next;
        }
    };
    for (uint32_t s = 0; s < kLockCount; ++s) {
        Stripe& stripe = stripes_[s];
        end_list(stripe.spare);
        if (!stripe.buckets)
            continue;
        for (uint32_t b = 0; b < kBucketsPerLock; ++b)
            end_list(stripe.buckets[b]);
    }
}

CutoffTable::Node** CutoffTable::existing_bucket(uint32_t hash) const
{
    // The low part picks the stripe and the rest the bucket in it: number 5000 lies in stripe 904,
    // bucket 1.
    uint32_t n = hash & (kBucketCount - 1);
    Node** buckets = stripes_[n % kLockCount].buckets.get();
    return buckets == nullptr ? nullptr : &buckets[n / kLockCount];
}

void CutoffTable::drop_node(Stripe& stripe, Node** link)
{
    Node* n = *link;
    *link = n->next;
    n->next = stripe.spare;
    stripe.spare = n;
}

CutoffTable::Group& CutoffTable::find_group(const UnfoldEvent* e,
                                            std::unique_lock<std::mutex>& lock)
{
    const UnfoldState& s = state_of(e);
    uint32_t n = s.hash & (kBucketCount - 1);
    Stripe& stripe = stripes_[n % kLockCount];
    lock = std::unique_lock<std::mutex>(stripe.mutex);
    if (!stripe.buckets) {
        stripe.buckets.reset(new Node*[kBucketsPerLock]);
        std::fill(stripe.buckets.get(), stripe.buckets.get() + kBucketsPerLock, nullptr);
    }
    Node** link = &stripe.buckets[n / kLockCount];
    while (*link != nullptr) {
        Group& g = (*link)->group;
        if (g.empty()) {
            // An empty group has no member whose state could be compared. After the unlinking
            // `link` already points at the next node, so it must not advance.
            drop_node(stripe, link);
            continue;
        }
        if (g.front() == e && e != nullptr)
            return g;
        if (states_equal(state_of(g.front()), s))
            return g;
        link = &(*link)->next;
    }
    // Here `link` is the null end of the list, so the new node is appended. Its group is returned
    // empty, for the caller to fill while it holds the lock.
    Node* node = stripe.spare;
    if (node != nullptr) {
        stripe.spare = node->next;
        node->next = nullptr;
    } else {
        node = new (nodes_.allocate(sizeof(Node))) Node;
    }
    *link = node;
    return node->group;
}

void CutoffTable::test_and_insert(AdequateOrder& order, UnfoldEvent* e, const Configuration& lc_e)
{
    std::unique_lock<std::mutex> lock;
    Group& g = find_group(e, lock);
    if (g.empty()) {
        g.push_back(e);
        return;
    }
    bool took_slot = false;
    // A positive result makes e the cut-off, a negative one makes m the cut-off, and 0 leaves
    // both. If e beats a and c of {a, b, c}, it takes the slot of a, b stays, and c is dropped,
    // leaving {e, b}.
    for (size_t i = 0; i < g.size() && !e->is_cutoff();) {
        UnfoldEvent* m = g[i];
        int r = order.compare(e, lc_e, m);
        if (r == 0) {
            ++i;
            continue;
        }
        ++order.decisive_comparisons;
        if (r > 0) {
            if (m == nullptr) {
                e->set_cutoff_initial();
            } else {
                e->set_cutoff_event(m);
            }
            break;
        }
        m->set_cutoff_event(e);
        if (!took_slot) {
            g[i] = e;
            took_slot = true;
            ++i;
        } else {
            // The last member fills the gap and `i` stays, because that member has not been
            // compared yet.
            g[i] = g.back();
            g.pop_back();
        }
    }
    if (!e->is_cutoff() && !took_slot)
        g.push_back(e);
}

void CutoffTable::remove(const UnfoldEvent* e)
{
    // The bucket is found by the stored hash, so e's state must not have changed since e was
    // inserted.
    Node** link = existing_bucket(e->state.hash);
    if (link == nullptr)
        return;
    for (; *link != nullptr; link = &(*link)->next) {
        Group& g = (*link)->group;
        auto it = std::find(g.begin(), g.end(), e);
        if (it == g.end())
            continue;
        *it = g.back();
        g.pop_back();
        if (g.empty())
            drop_node(stripe_of(e->state.hash), link);
        return;
    }
}

const CutoffTable::Group* CutoffTable::group_of(const UnfoldEvent* e)
{
    Node** link = existing_bucket(state_of(e).hash);
    if (link == nullptr)
        return nullptr;
    for (Node* n = *link; n != nullptr; n = n->next)
        if (!n->group.empty() && states_equal(state_of(n->group.front()), state_of(e)))
            return &n->group;
    return nullptr;
}
