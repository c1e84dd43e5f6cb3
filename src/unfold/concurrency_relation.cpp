#include "unfold/concurrency_relation.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t BW = RelationRow::BLOCK_WORDS;
constexpr size_t BLOCK_BYTES = sizeof(uint32_t) * BW;
alignas(64) const uint32_t ZERO_BLOCK[BW] = {};
alignas(64) const uint32_t ONES_BLOCK[BW] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
                                             ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
static_assert(BW == 16);

const uint32_t* uniform_block(const uint32_t* w) {
    bool zeros = true, ones = true;
    for (uint32_t k = 0; k < BW; ++k) {
        zeros &= w[k] == 0;
        ones &= w[k] == ~0u;
    }
    return zeros ? ZERO_BLOCK : ones ? ONES_BLOCK : nullptr;
}

// The words of a row under construction, zeroed; one buffer per thread.
std::vector<uint32_t>& scratch_words(uint32_t blocks) {
    thread_local std::vector<uint32_t> words;
    words.assign(static_cast<size_t>(blocks) * BW, 0);
    return words;
}

// Copies the blocks of `words` in [from, to) whose table entry is null into
// new storage, and points the entries at the copies.
std::unique_ptr<uint32_t[]> store_blocks(const uint32_t** table, const uint32_t* words, uint32_t from,
                                         uint32_t to) {
    uint32_t count = 0;
    for (uint32_t b = from; b < to; ++b) count += table[b] == nullptr;
    if (count == 0) return nullptr;
    std::unique_ptr<uint32_t[]> storage(new uint32_t[size_t{count} * BW]);
    uint32_t* next = storage.get();
    for (uint32_t b = from; b < to; ++b) {
        if (table[b] != nullptr) continue;
        std::memcpy(next, words + size_t{b} * BW, BLOCK_BYTES);
        table[b] = next;
        next += BW;
    }
    return storage;
}

// Stores `words` (zero beyond `bits`) as row `r`. Blocks from `first_own` on
// are the row's own, to be changed later; the others are shared when
// uniform or equal to the same block of one of `sources`.
void build_row(RelationRow& r, const uint32_t* words, uint32_t bits, uint32_t first_own,
               const std::vector<const RelationRow*>& sources) {
    r.bits = bits;
    r.block_count = RelationRow::blocks_for(bits);
    std::unique_ptr<const uint32_t*[]> table(new const uint32_t*[r.block_count]);
    for (uint32_t b = 0; b < r.block_count; ++b) {
        const uint32_t* w = words + size_t{b} * BW;
        const uint32_t* shared = nullptr;
        if (b < first_own) {
            shared = uniform_block(w);
            for (size_t k = 0; shared == nullptr && k < sources.size(); ++k) {
                const RelationRow* s = sources[k];
                if (b < s->block_count && std::memcmp(s->blocks[b], w, BLOCK_BYTES) == 0)
                    shared = s->blocks[b];
            }
        }
        table[b] = shared;
    }
    uint32_t split = std::min(first_own, r.block_count);
    r.own = store_blocks(table.get(), words, 0, split);
    r.tail = store_blocks(table.get(), words, split, r.block_count);
    r.blocks = std::move(table);
}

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

RelationRow relation_row_from_words(const std::vector<uint32_t>& words, uint32_t bits) {
    std::vector<uint32_t>& padded = scratch_words(RelationRow::blocks_for(bits));
    std::copy(words.begin(), words.begin() + (bits / 32 + 1), padded.begin());
    if ((bits & 31) != 0) padded[bits >> 5] &= (1u << (bits & 31)) - 1;
    else padded[bits >> 5] = 0;
    RelationRow row;
    build_row(row, padded.data(), bits, NO_INDEX, {});
    return row;
}

ConcurrencyRelation::ConcurrencyRelation(const std::vector<UnfoldCondition*>& conditions,
                                         uint32_t row_limit)
    : conditions_(conditions), row_limit_(row_limit), slots_(new std::atomic<RelationRow*>[row_limit]) {
    for (uint32_t i = 0; i < row_limit; ++i) slots_[i].store(nullptr, std::memory_order_relaxed);
}

ConcurrencyRelation::~ConcurrencyRelation() {
    for (uint32_t i = 0; i < row_limit_; ++i) delete slots_[i].load(std::memory_order_relaxed);
}

void ConcurrencyRelation::init_initial_row(uint32_t initial_conditions) {
    std::vector<uint32_t>& words = scratch_words(RelationRow::blocks_for(initial_conditions));
    for (uint32_t i = 0; i < initial_conditions; ++i) words[i >> 5] |= 1u << (i & 31);
    build_row(initial_row_, words.data(), initial_conditions, NO_INDEX, {});
}

void ConcurrencyRelation::begin_batch(uint32_t first_condition, uint32_t batch_size) {
    batch_start_ = first_condition;
    tails_.assign(batch_size, {});
}

void ConcurrencyRelation::compute_row(const UnfoldEvent* e) {
    if (e->postset.empty()) return;
    const uint32_t bits = e->postset.back()->index + 1;
    const uint32_t used_words = bits / 32 + 1;
    std::vector<uint32_t>& r = scratch_words(RelationRow::blocks_for(bits));
    auto set = [&r](uint32_t i) { r[i >> 5] |= 1u << (i & 31); };
    auto clear = [&r](uint32_t i) { r[i >> 5] &= ~(1u << (i & 31)); };
    const UnfoldEvent* g = e->latest_producer;
    const RelationRow* gr = row_of(g);
    std::vector<const RelationRow*> sources{gr};
    // Copy g's row, every bit beyond it set.
    for (uint32_t b = 0; b < gr->block_count; ++b) std::memcpy(&r[size_t{b} * BW], gr->blocks[b], BLOCK_BYTES);
    for (uint32_t i = gr->bits; i < bits && (i & 31) != 0; ++i) set(i);
    for (uint32_t w = (gr->bits + 31) / 32; w < used_words; ++w) r[w] = ~0u;
    uint32_t min_len = bits;
    std::vector<std::pair<uint32_t, const RelationRow*>> pre;
    pre.reserve(e->preset.size());
    for (const UnfoldCondition* c : e->preset) {
        clear(c->index);
        const RelationRow* pk = row_of(c->producer);
        pre.push_back({c->index, pk});
        if (c->producer != g) {
            // r &= pk over pk's length.
            uint32_t full = pk->bits / 32;
            for (uint32_t b = 0; b * BW < full; ++b) {
                const uint32_t* src = pk->blocks[b];
                if (src == ONES_BLOCK) continue;
                uint32_t* dst = &r[size_t{b} * BW];
                uint32_t n = std::min(BW, full - b * BW);
                for (uint32_t k = 0; k < n; ++k) dst[k] &= src[k];
            }
            uint32_t tail = pk->bits & 31;
            if (tail != 0) r[full] &= pk->word(full) | ~((1u << tail) - 1);
            if (std::find(sources.begin(), sources.end(), pk) == sources.end()) sources.push_back(pk);
        }
        min_len = std::min(min_len, pk->bits);
    }
    for (const UnfoldCondition* c : e->postset) clear(c->index);
    if ((bits & 31) != 0) r[bits >> 5] &= (1u << (bits & 31)) - 1;
    else r[bits >> 5] = 0;
    uint32_t older_end = std::min(batch_start_, bits);
    auto published = [this](const UnfoldEvent* h) { return row_of(h); };
    settle_newer_bits(r.data(), min_len, older_end, conditions_, pre, 0, published);
    // The bits older than the batch are final now; the blocks holding the
    // batch's conditions stay the row's own for passes 2 and 3.
    auto row = std::make_unique<RelationRow>();
    build_row(*row, r.data(), bits, batch_start_ >> RelationRow::BLOCK_SHIFT, sources);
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
    tail.resize(r.bits / 32 + 1 - first_word);
    for (uint32_t w = first_word; w <= r.bits / 32; ++w) tail[w - first_word] = r.word(w);
    // Batch rows are read only at conditions older than the batch, which
    // pass 1 settled and pass 3 does not change.
    auto batch_row = [this](const UnfoldEvent* h) { return row_of(h); };
    settle_newer_bits(tail.data(), from, r.bits, conditions_, pre, first_word, batch_row);
}

void ConcurrencyRelation::merge_batch_bits(uint32_t position, const UnfoldEvent* e) {
    if (e->postset.empty()) return;
    RelationRow& r = *own_row(e);
    const uint32_t first_own = batch_start_ >> RelationRow::BLOCK_SHIFT;
    // Only the blocks from first_own on change; they are the row's tail.
    std::vector<uint32_t>& words = scratch_words(r.block_count);
    for (uint32_t b = first_own; b < r.block_count; ++b)
        std::memcpy(&words[size_t{b} * BW], r.blocks[b], BLOCK_BYTES);
    std::vector<uint32_t>& tail = tails_[position];
    if (!tail.empty()) {
        std::copy(tail.begin(), tail.end(), words.begin() + (r.bits / 32 + 1 - tail.size()));
        std::vector<uint32_t>().swap(tail);
    }
    for (const UnfoldCondition* c : e->postset) words[c->index >> 5] |= 1u << (c->index & 31);
    for (uint32_t b = first_own; b < r.block_count; ++b)
        r.blocks[b] = uniform_block(&words[size_t{b} * BW]);
    r.tail = store_blocks(r.blocks.get(), words.data(), first_own, r.block_count);
}
