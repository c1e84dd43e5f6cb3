#include "unfold/concurrency_relation.h"

#include <algorithm>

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

void ConcurrencyRelation::begin_batch(uint32_t first_condition, uint32_t batch_size) {
    batch_start_ = first_condition;
    tails_.assign(batch_size, {});
}

namespace {

// Clears bit i of `r` for every set bit i in [from, to) whose condition's
// producer h has, in its row, a clear bit at some preset condition of e
// whose producer's row does not cover i. Conditions of one producer are
// consecutive, so h's verdict is reused for all of them.
template <class RowOf>
void settle_newer_bits(uint32_t* words, uint32_t from, uint32_t to,
                       const std::vector<UnfoldCondition*>& conditions,
                       const std::vector<std::pair<uint32_t, const RelationRow*>>& pre,
                       uint32_t word_offset, RowOf row_of) {
    const UnfoldEvent* last_h = nullptr;
    bool last_clear = false;
    bool have_last = false;
    for (uint32_t w = from >> 5; w <= (to - 1) >> 5 && from < to; ++w) {
        uint32_t word = words[w - word_offset];
        if (w == (from >> 5)) word &= ~((1u << (from & 31)) - 1);
        while (word != 0) {
            uint32_t i = (w << 5) | static_cast<uint32_t>(__builtin_ctz(word));
            word &= word - 1;
            if (i >= to) break;
            const UnfoldEvent* h = conditions[i]->producer;
            bool clear = false;
            if (have_last && h == last_h) {
                clear = last_clear;
            } else {
                const RelationRow* hr = nullptr;
                for (const auto& pk : pre) {
                    if (i < pk.second->bits) continue;
                    if (hr == nullptr) hr = row_of(h);
                    if (!hr->test(pk.first)) {
                        clear = true;
                        break;
                    }
                }
                // The verdict depends on i only through which preset rows
                // cover it; reuse it only while that set stays the same.
                bool same_cover = true;
                for (const auto& pk : pre)
                    if (i < pk.second->bits) same_cover = false;
                have_last = same_cover;
                last_h = h;
                last_clear = clear;
            }
            if (clear) words[w - word_offset] &= ~(1u << (i & 31));
        }
    }
}

}  // namespace

void ConcurrencyRelation::compute_row(const UnfoldEvent* e) {
    if (e->postset.empty()) return;
    auto row = std::make_unique<RelationRow>();
    RelationRow& r = *row;
    r.bits = e->postset.back()->index + 1;
    r.words.assign(r.bits / 32 + 1, 0);
    const UnfoldEvent* g = e->latest_producer;
    const RelationRow* gr = row_of(g);
    // Copy g's row, every bit beyond it set.
    std::copy(gr->words.begin(), gr->words.begin() + (gr->bits / 32 + 1), r.words.begin());
    for (uint32_t i = gr->bits; i < r.bits && (i & 31) != 0; ++i) r.set(i);
    for (uint32_t w = (gr->bits + 31) / 32; w < r.words.size(); ++w) r.words[w] = ~0u;
    uint32_t min_len = r.bits;
    std::vector<std::pair<uint32_t, const RelationRow*>> pre;
    pre.reserve(e->preset.size());
    for (const UnfoldCondition* c : e->preset) {
        r.clear(c->index);
        const RelationRow* pk = row_of(c->producer);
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
    if ((r.bits & 31) != 0) r.words[r.bits >> 5] &= (1u << (r.bits & 31)) - 1;
    else r.words[r.bits >> 5] = 0;
    uint32_t older_end = std::min(batch_start_, r.bits);
    auto published = [this](const UnfoldEvent* h) { return row_of(h); };
    settle_newer_bits(r.words.data(), min_len, older_end, conditions_, pre, 0, published);
    slots_[e->index].store(row.release(), std::memory_order_release);
}

void ConcurrencyRelation::settle_batch_bits(uint32_t position, const UnfoldEvent* e) {
    if (e->postset.empty()) return;
    const RelationRow& r = *own_row(e);
    uint32_t from = batch_start_;
    if (from >= r.bits) return;
    uint32_t min_len = r.bits;
    std::vector<std::pair<uint32_t, const RelationRow*>> pre;
    for (const UnfoldCondition* c : e->preset) {
        const RelationRow* pk = row_of(c->producer);
        pre.push_back({c->index, pk});
        min_len = std::min(min_len, pk->bits);
    }
    from = std::max(from, min_len);
    if (from >= r.bits) return;
    uint32_t first_word = from >> 5;
    std::vector<uint32_t>& tail = tails_[position];
    tail.assign(r.words.begin() + first_word, r.words.end());
    // Batch rows are read only at conditions older than the batch, which
    // pass 1 settled and pass 3 does not change.
    auto batch_row = [this](const UnfoldEvent* h) { return row_of(h); };
    settle_newer_bits(tail.data(), from, r.bits, conditions_, pre, first_word, batch_row);
}

void ConcurrencyRelation::merge_batch_bits(uint32_t position, const UnfoldEvent* e) {
    if (e->postset.empty()) return;
    RelationRow& r = *own_row(e);
    std::vector<uint32_t>& tail = tails_[position];
    if (!tail.empty()) {
        std::copy(tail.begin(), tail.end(), r.words.end() - static_cast<ptrdiff_t>(tail.size()));
        std::vector<uint32_t>().swap(tail);
    }
    for (const UnfoldCondition* c : e->postset) r.set(c->index);
}
