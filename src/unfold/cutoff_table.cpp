#include "unfold/cutoff_table.h"

#include <algorithm>

CutoffTable::CutoffTable(UnfoldState initial_state)
    : initial_state_(std::move(initial_state)), buckets_(new Bucket[BUCKET_COUNT]) {}

CutoffTable::Group& CutoffTable::find_group(const UnfoldEvent* e,
                                            std::unique_lock<std::mutex>& lock) {
    const UnfoldState& s = state_of(e);
    Bucket& b = buckets_[s.hash & (BUCKET_COUNT - 1)];
    lock = std::unique_lock<std::mutex>(b.mutex);
    b.groups.erase(std::remove_if(b.groups.begin(), b.groups.end(),
                                  [](const Group& g) { return g.empty(); }),
                   b.groups.end());
    for (Group& g : b.groups) {
        if (g.front() == e && e != nullptr) return g;
        if (states_equal(state_of(g.front()), s)) return g;
    }
    b.groups.emplace_back();
    return b.groups.back();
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
    Bucket& b = buckets_[e->state.hash & (BUCKET_COUNT - 1)];
    for (size_t gi = 0; gi < b.groups.size(); ++gi) {
        Group& g = b.groups[gi];
        auto it = std::find(g.begin(), g.end(), e);
        if (it == g.end()) continue;
        *it = g.back();
        g.pop_back();
        if (g.empty()) {
            b.groups[gi] = std::move(b.groups.back());
            b.groups.pop_back();
        }
        return;
    }
}

const CutoffTable::Group* CutoffTable::group_of(const UnfoldEvent* e) {
    Bucket& b = buckets_[state_of(e).hash & (BUCKET_COUNT - 1)];
    for (Group& g : b.groups)
        if (!g.empty() && states_equal(state_of(g.front()), state_of(e))) return &g;
    return nullptr;
}
