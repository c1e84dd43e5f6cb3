#include "unfold/cutoff_table.h"

#include <algorithm>

CutoffTable::CutoffTable(UnfoldState initial_state)
    : initial_state_(std::move(initial_state)), stripes_(new Stripe[LOCK_COUNT]) {}

CutoffTable::Bucket* CutoffTable::existing_bucket(uint32_t hash) const {
    uint32_t n = hash & (BUCKET_COUNT - 1);
    Bucket* buckets = stripes_[n % LOCK_COUNT].buckets.get();
    return buckets == nullptr ? nullptr : &buckets[n / LOCK_COUNT];
}

CutoffTable::Group& CutoffTable::find_group(const UnfoldEvent* e,
                                            std::unique_lock<std::mutex>& lock) {
    const UnfoldState& s = state_of(e);
    uint32_t n = s.hash & (BUCKET_COUNT - 1);
    Stripe& stripe = stripes_[n % LOCK_COUNT];
    lock = std::unique_lock<std::mutex>(stripe.mutex);
    if (!stripe.buckets) stripe.buckets = std::make_unique<Bucket[]>(BUCKETS_PER_LOCK);
    Bucket& groups = stripe.buckets[n / LOCK_COUNT];
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const Group& g) { return g.empty(); }),
                 groups.end());
    for (Group& g : groups) {
        if (g.front() == e && e != nullptr) return g;
        if (states_equal(state_of(g.front()), s)) return g;
    }
    groups.emplace_back();
    return groups.back();
}

void CutoffTable::test_and_insert(AdequateOrder& order, UnfoldEvent* e, const Configuration& lc_e) {
    std::unique_lock<std::mutex> lock;
    Group& g = find_group(e, lock);
    if (g.empty()) {
        g.push_back(e);
        return;
    }
    bool took_slot = false;
    for (size_t i = 0; i < g.size() && !e->is_cutoff();) {
        UnfoldEvent* m = g[i];
        int r = m == nullptr ? 1 : order.compare(e, lc_e, m);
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
            g[i] = g.back();
            g.pop_back();
        }
    }
    if (!e->is_cutoff() && !took_slot) g.push_back(e);
}

void CutoffTable::remove(const UnfoldEvent* e) {
    Bucket* b = existing_bucket(e->state.hash);
    if (b == nullptr) return;
    for (size_t gi = 0; gi < b->size(); ++gi) {
        Group& g = (*b)[gi];
        auto it = std::find(g.begin(), g.end(), e);
        if (it == g.end()) continue;
        *it = g.back();
        g.pop_back();
        if (g.empty()) {
            (*b)[gi] = std::move(b->back());
            b->pop_back();
        }
        return;
    }
}

const CutoffTable::Group* CutoffTable::group_of(const UnfoldEvent* e) {
    Bucket* b = existing_bucket(state_of(e).hash);
    if (b == nullptr) return nullptr;
    for (Group& g : *b)
        if (!g.empty() && states_equal(state_of(g.front()), state_of(e))) return &g;
    return nullptr;
}
