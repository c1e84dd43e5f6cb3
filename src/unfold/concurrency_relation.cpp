#include "unfold/concurrency_relation.h"

#include <algorithm>
#include <thread>

ConcurrencyRelation::ConcurrencyRelation(const std::vector<UnfoldCondition*>& conditions,
                                         uint32_t row_limit)
    : conditions_(conditions), row_limit_(row_limit), slots_(new std::atomic<RelationRow*>[row_limit]) {
    for (uint32_t i = 0; i < row_limit; ++i) slots_[i].store(nullptr, std::memory_order_relaxed);
}

ConcurrencyRelation::~ConcurrencyRelation() {
    for (uint32_t i = 0; i < row_limit_; ++i) delete slots_[i].load(std::memory_order_relaxed);
}

void ConcurrencyRelation::init_initial_row(uint32_t initial_conditions) {
    initial_row_.bits = initial_conditions;
    initial_row_.words.assign(initial_conditions / 32 + 1, 0);
    for (uint32_t i = 0; i < initial_conditions; ++i) initial_row_.set(i);
}

const RelationRow* ConcurrencyRelation::wait_for_row(const UnfoldEvent* producer) const {
    for (;;) {
        const RelationRow* r = slots_[producer->index].load(std::memory_order_acquire);
        if (r != nullptr) return r;
        std::this_thread::yield();
    }
}

void ConcurrencyRelation::compute_row(const UnfoldEvent* e) {
    if (e->postset.empty()) return;
    auto row = std::make_unique<RelationRow>();
    RelationRow& r = *row;
    r.bits = e->postset.back()->index + 1;
    r.words.assign(r.bits / 32 + 1, 0);
    const UnfoldEvent* g = e->latest_producer;
    const RelationRow* gr = g == nullptr ? &initial_row_ : wait_for_row(g);
    // Copy g's row, every bit beyond it set.
    std::copy(gr->words.begin(), gr->words.begin() + (gr->bits / 32 + 1), r.words.begin());
    for (uint32_t i = gr->bits; i < r.bits; ++i) r.set(i);
    uint32_t min_len = r.bits;
    struct PresetRow {
        uint32_t index;
        const RelationRow* row;
    };
    std::vector<PresetRow> pre;
    pre.reserve(e->preset.size());
    for (const UnfoldCondition* c : e->preset) {
        r.clear(c->index);
        const RelationRow* pk = c->producer == nullptr ? &initial_row_ : wait_for_row(c->producer);
        pre.push_back({c->index, pk});
        if (c->producer != g) {
            // r &= pk over pk's length.
            uint32_t full = pk->bits / 32;
            for (uint32_t w = 0; w < full; ++w) r.words[w] &= pk->words[w];
            uint32_t tail = pk->bits & 31;
            if (tail != 0) r.words[full] &= pk->words[full] | ~((1u << tail) - 1);
        }
        min_len = std::min(min_len, pk->bits);
    }
    for (const UnfoldCondition* c : e->postset) r.clear(c->index);
    for (uint32_t w = min_len >> 5; w < r.words.size(); ++w) {
        uint32_t word = r.words[w];
        if (w == (min_len >> 5)) word &= ~((1u << (min_len & 31)) - 1);
        while (word != 0) {
            uint32_t i = (w << 5) | static_cast<uint32_t>(__builtin_ctz(word));
            word &= word - 1;
            if (i >= r.bits) break;
            const RelationRow* hr = nullptr;
            for (const PresetRow& pk : pre) {
                if (i < pk.row->bits) continue;
                if (hr == nullptr) {
                    const UnfoldEvent* h = conditions_[i]->producer;
                    hr = h == nullptr ? &initial_row_ : wait_for_row(h);
                }
                if (!hr->test(pk.index)) {
                    r.clear(i);
                    break;
                }
            }
        }
    }
    for (const UnfoldCondition* c : e->postset) r.set(c->index);
    slots_[e->index].store(row.release(), std::memory_order_release);
}
