#include "unfold/concurrency_relation.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kBw = RelationRow::kBlockWords;
constexpr size_t kBlockBytes = sizeof(uint32_t) * kBw;
alignas(64) const uint32_t kZeroBlock[kBw] = {};
alignas(64) const uint32_t kOnesBlock[kBw] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
                                              ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
static_assert(kBw == 16);
using Block = RelationRow::Block;
constexpr uint32_t kGb = RelationRow::kGroupBlocks;
constexpr uint32_t kGs = RelationRow::kGroupShift;
static_assert(kGb == 16);
Block kZeroGroup[kGb] = {kZeroBlock, kZeroBlock, kZeroBlock, kZeroBlock, kZeroBlock, kZeroBlock,
                         kZeroBlock, kZeroBlock, kZeroBlock, kZeroBlock, kZeroBlock, kZeroBlock,
                         kZeroBlock, kZeroBlock, kZeroBlock, kZeroBlock};
Block ONES_GROUP[kGb] = {kOnesBlock, kOnesBlock, kOnesBlock, kOnesBlock, kOnesBlock, kOnesBlock,
                         kOnesBlock, kOnesBlock, kOnesBlock, kOnesBlock, kOnesBlock, kOnesBlock,
                         kOnesBlock, kOnesBlock, kOnesBlock, kOnesBlock};
// Steps a zero walk may take beyond the set bits it would spare.
constexpr uint64_t kWalkSlack = 64;

// The constant group equal to the group of blocks `e`, or null.
Block* uniform_group(const Block* e)
{
    const Block v = e[0];
    if (v != kZeroBlock && v != kOnesBlock)
        return nullptr;
    for (uint32_t k = 1; k < kGb; ++k)
        if (e[k] != v)
            return nullptr;
    return v == kZeroBlock ? kZeroGroup : ONES_GROUP;
}

const uint32_t* uniform_block(const uint32_t* w)
{
    const uint32_t v = w[0];
    if (v != 0 && v != ~0u)
        return nullptr;
    for (uint32_t k = 1; k < kBw; ++k)
        if (w[k] != v)
            return nullptr;
    return v == 0 ? kZeroBlock : kOnesBlock;
}

// The words of a row under construction, zeroed; one buffer per thread.
std::vector<uint32_t>& scratch_words(uint32_t blocks)
{
    thread_local std::vector<uint32_t> words;
    words.assign(static_cast<size_t>(blocks) * kBw, 0);
    return words;
}

// Stores `words` (zero beyond `bits`) as a row of its own: blocks are
// shared only when uniform.
void build_own_row(RelationRow& r, const uint32_t* words, uint32_t bits)
{
    r.bits = bits;
    r.block_count = RelationRow::blocks_for(bits);
    const uint32_t groups = r.group_count();
    r.own_table.reset(new Block[size_t{groups} * kGb]);
    uint32_t stored = 0;
    for (uint32_t b = 0; b < groups * kGb; ++b) {
        r.own_table[b] = b < r.block_count ? uniform_block(words + size_t{b} * kBw) : kZeroBlock;
        stored += r.own_table[b] == nullptr;
    }
    r.own_blocks.reset(stored == 0 ? nullptr : new uint32_t[size_t{stored} * kBw]);
    uint32_t* next = r.own_blocks.get();
    for (uint32_t b = 0; b < r.block_count; ++b) {
        if (r.own_table[b] != nullptr)
            continue;
        std::memcpy(next, words + size_t{b} * kBw, kBlockBytes);
        r.own_table[b] = next;
        next += kBw;
    }
    r.own_groups.reset(new Block*[groups]);
    for (uint32_t g = 0; g < groups; ++g)
        r.own_groups[g] = &r.own_table[size_t{g} * kGb];
    r.groups = r.own_groups.get();
}

// A row under construction as a block table: an entry points either into
// the thread's word buffer (the block is being changed) or at a block shared
// with another row or a constant. One per thread.
struct RowDraft {
    std::vector<const uint32_t*> table;
    std::vector<uint32_t> words;

    void reset(uint32_t blocks)
    {
        table.assign(size_t{RelationRow::groups_for(blocks)} * kGb, kZeroBlock);
        if (words.size() < size_t{blocks} * kBw)
            words.resize(size_t{blocks} * kBw);
    }
    bool changing(uint32_t b) const { return table[b] == &words[size_t{b} * kBw]; }
    uint32_t* change(uint32_t b)
    {
        uint32_t* w = &words[size_t{b} * kBw];
        if (table[b] != w) {
            std::memcpy(w, table[b], kBlockBytes);
            table[b] = w;
        }
        return w;
    }
    uint32_t word(uint32_t w) const { return table[w / kBw][w & (kBw - 1)]; }
    void clear_bit(uint32_t i)
    {
        change(i >> RelationRow::kBlockShift)[(i >> 5) & (kBw - 1)] &= ~(1u << (i & 31));
    }
    // Words [from, to) all ones.
    void fill_words(uint32_t from, uint32_t to)
    {
        for (uint32_t w = from; w < to;) {
            uint32_t b = w / kBw, block_end = (b + 1) * kBw;
            if (w == b * kBw && block_end <= to) {
                table[b] = kOnesBlock;
            } else {
                uint32_t* dst = change(b);
                for (uint32_t k = w; k < std::min(block_end, to); ++k)
                    dst[k - b * kBw] = ~0u;
            }
            w = block_end;
        }
    }
    // This row &= src over src's first `words` words.
    void and_words(const RelationRow& src, uint32_t words)
    {
        for (uint32_t b = 0; b * kBw < words; ++b) {
            const uint32_t* s = src.block(b);
            const uint32_t* cur = table[b];
            if (s == kOnesBlock || cur == kZeroBlock || s == cur)
                continue;
            uint32_t n = std::min(kBw, words - b * kBw);
            if (n == kBw) {
                if (s == kZeroBlock) {
                    table[b] = kZeroBlock;
                    continue;
                }
                if (cur == kOnesBlock) {
                    table[b] = s;
                    continue;
                }
            }
            uint32_t* dst = change(b);
            for (uint32_t k = 0; k < n; ++k)
                dst[k] &= s[k];
        }
    }
};

RowDraft& row_draft(uint32_t blocks)
{
    thread_local RowDraft draft;
    draft.reset(blocks);
    return draft;
}

// Clears bit i of `r` for every set bit i in [from, to) whose condition's
// producer h has, in its row, a clear bit at some preset condition of e
// whose producer's row does not cover i. The range is cut where a preset
// row ends: within a piece the same preset conditions are uncovered, so the
// verdict depends on h alone, and the conditions of one producer are
// consecutive, so h's verdict is reused for all of them.
// `read(w)` gives word w of the row, `clear_bit(i)` clears bit i.
template <class Read, class Clear, class RowOf>
void settle_newer_bits(Read read, Clear clear_bit, uint32_t from, uint32_t to,
                       const std::vector<UnfoldCondition*>& conditions,
                       const std::vector<std::pair<uint32_t, const RelationRow*>>& pre,
                       RowOf row_of)
{
    if (from >= to)
        return;
    // Lists reused by the thread's calls.
    thread_local std::vector<uint32_t> cuts, uncovered;
    cuts.assign(1, to);
    for (const auto& pk : pre)
        if (pk.second->bits > from && pk.second->bits < to)
            cuts.push_back(pk.second->bits);
    std::sort(cuts.begin(), cuts.end());
    uint32_t start = from;
    for (uint32_t end : cuts) {
        if (end <= start)
            continue;
        uncovered.clear();
        for (const auto& pk : pre)
            if (start >= pk.second->bits)
                uncovered.push_back(pk.first);
        if (!uncovered.empty()) {
            const UnfoldEvent* last_h = nullptr;
            uint32_t last_end = 0;  // last_h's conditions end here
            bool last_clear = false;
            for (uint32_t w = start >> 5; w <= (end - 1) >> 5; ++w) {
                uint32_t word = read(w);
                if (w == (start >> 5))
                    word &= ~((1u << (start & 31)) - 1);
                while (word != 0) {
                    uint32_t i = (w << 5) | static_cast<uint32_t>(__builtin_ctz(word));
                    word &= word - 1;
                    if (i >= end)
                        break;
                    if (last_h == nullptr || i > last_end) {
                        const UnfoldEvent* h = conditions[i]->producer;
                        const RelationRow* hr = row_of(h);
                        last_clear = false;
                        for (uint32_t c : uncovered)
                            if (!hr->test(c)) {
                                last_clear = true;
                                break;
                            }
                        last_h = h;
                        last_end = h->postset.back()->index;
                    }
                    if (last_clear)
                        clear_bit(i);
                }
            }
        }
        start = end;
    }
}

// Marks and lists of one zero walk; one per thread.
struct ZeroWalk {
    std::vector<uint32_t> stamp;  // == now: condition reached in this walk
    uint32_t now = 0;
    std::vector<uint32_t> stack;
    std::vector<uint32_t> found;
};

ZeroWalk& zero_walk(size_t conditions)
{
    thread_local ZeroWalk walk;
    if (walk.stamp.size() < conditions)
        walk.stamp.resize(conditions, 0);
    return walk;
}

// Set bits of words[0..n). Without a popcount instruction in the build
// std::popcount is a library call per word; where the processor has one, a
// copy of the loop built for it is chosen when the program starts (by a
// pointer: a resolver run before the sanitizers' start-up would crash them).
uint64_t count_ones_plain(const uint32_t* words, uint32_t n)
{
    uint64_t c = 0;
    for (uint32_t k = 0; k < n; ++k)
        c += static_cast<uint32_t>(std::popcount(words[k]));
    return c;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) uint64_t count_ones_popcnt(const uint32_t* words, uint32_t n)
{
    uint64_t c = 0;
    for (uint32_t k = 0; k < n; ++k)
        c += static_cast<uint32_t>(__builtin_popcount(words[k]));
    return c;
}

using CountOnes = uint64_t (*)(const uint32_t*, uint32_t);
CountOnes pick_count_ones()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? count_ones_popcnt : count_ones_plain;
}
const CountOnes count_ones = pick_count_ones();
#else
uint64_t count_ones(const uint32_t* words, uint32_t n)
{
    return count_ones_plain(words, n);
}
#endif

// Set bits in [from, to) of a row given by blocks, `block(b)` giving the 16
// words of block b (possibly a shared constant).
template <class Block>
uint64_t ones_between(Block block, uint32_t from, uint32_t to)
{
    uint64_t n = 0;
    const uint32_t first = from >> 5, last = (to - 1) >> 5;
    for (uint32_t b = first / kBw; b <= last / kBw; ++b) {
        const uint32_t* p = block(b);
        const uint32_t lo = std::max(first, b * kBw), hi = std::min(last, b * kBw + kBw - 1);
        if (p == kZeroBlock)
            continue;
        n += p == kOnesBlock ? uint64_t{hi - lo + 1} * 32
                             : count_ones(p + (lo - b * kBw), hi - lo + 1);
        // The bits of the edge words outside the range.
        uint32_t outside[2];
        uint32_t edges = 0;
        if (lo == first && (from & 31) != 0)
            outside[edges++] = p[lo - b * kBw] & ((1u << (from & 31)) - 1);
        if (hi == last && (to & 31) != 0)
            outside[edges++] = p[hi - b * kBw] & ~((1u << (to & 31)) - 1);
        if (edges != 0)
            n -= count_ones(outside, edges);
    }
    return n;
}

// Clear bits of row r below `end`, counted until past `limit`.
uint64_t zeros_below(const RelationRow& r, uint32_t end, uint64_t limit)
{
    uint64_t n = 0;
    for (uint32_t b = 0; b * (kBw * 32) < end && n <= limit; ++b) {
        const uint32_t* block = r.block(b);
        if (block == kOnesBlock)
            continue;
        const uint32_t base = b * kBw * 32;
        const uint32_t covered = std::min(kBw * 32, end - base);
        if (block == kZeroBlock) {
            n += covered;
            continue;
        }
        const uint32_t words = (covered + 31) / 32;
        uint64_t ones = count_ones(block, words);
        if ((covered & 31) != 0) {
            const uint32_t beyond = block[words - 1] & ~((1u << (covered & 31)) - 1);
            ones -= count_ones(&beyond, 1);
        }
        n += covered - ones;
    }
    return n;
}

// What settle_newer_bits does, found from the other side: for each preset
// condition p of e, the conditions newer than p's producer's row that are
// not co with p are those made by an event consuming p or a condition not co
// with p (a zero of p's row, or a newer one found so far), so they are
// reached forward from p through consumers. Their bits in [from, to) are
// cleared. Cheap where rows are mostly ones; gives up, changing nothing,
// once the walk has cost more than `budget` steps.
template <class Read, class Clear>
bool clear_by_zero_walk(Read read, Clear clear_bit, uint32_t from, uint32_t to,
                        const std::vector<UnfoldCondition*>& conditions,
                        const std::vector<std::pair<uint32_t, const RelationRow*>>& pre,
                        uint64_t budget)
{
    if (from >= to)
        return true;
    // Each zero of a preset row starts a step of the walk.
    uint64_t work = 0;
    for (const auto& pk : pre)
        if (pk.second->bits < to &&
            (work += 1 + zeros_below(*pk.second, pk.second->bits, budget)) > budget)
            return false;
    work = 0;
    // Marks are kept only for the conditions a walk may reach.
    uint32_t base = to;
    for (const auto& pk : pre)
        base = std::min(base, pk.second->bits);
    ZeroWalk& z = zero_walk(to - base);
    z.found.clear();
    for (const auto& [p, pr] : pre) {
        const uint32_t lo = pr->bits;
        if (lo >= to)
            continue;
        const uint32_t keep_from = std::max(from, lo);
        if (++z.now == 0) {
            std::fill(z.stamp.begin(), z.stamp.end(), 0);
            z.now = 1;
        }
        z.stack.clear();
        // The conditions in [lo, to) made by consumers of x.
        auto visit = [&](uint32_t x) {
            for (const UnfoldEvent* h : conditions[x]->consumers) {
                ++work;
                for (const UnfoldCondition* c : h->postset) {
                    const uint32_t i = c->index;
                    if (i < lo || i >= to || z.stamp[i - base] == z.now)
                        continue;
                    z.stamp[i - base] = z.now;
                    z.stack.push_back(i);
                    if (i >= keep_from)
                        z.found.push_back(i);
                    ++work;
                }
            }
            return work <= budget;
        };
        if (!visit(p))
            return false;
        for (uint32_t b = 0; b * (kBw * 32) < lo; ++b) {
            const uint32_t* block = pr->block(b);
            ++work;
            if (block == kOnesBlock)
                continue;
            for (uint32_t k = 0; k < kBw; ++k) {
                const uint32_t base = (b * kBw + k) * 32;
                if (base >= lo)
                    break;
                uint32_t zeros = ~block[k];
                if (lo - base < 32)
                    zeros &= (1u << (lo - base)) - 1;
                while (zeros != 0) {
                    const uint32_t q = base | static_cast<uint32_t>(__builtin_ctz(zeros));
                    zeros &= zeros - 1;
                    if (!visit(q))
                        return false;
                }
            }
        }
        while (!z.stack.empty()) {
            const uint32_t x = z.stack.back();
            z.stack.pop_back();
            if (!visit(x))
                return false;
        }
    }
    for (uint32_t i : z.found)
        if ((read(i >> 5) >> (i & 31)) & 1u)
            clear_bit(i);
    return true;
}

}  // namespace

RelationRow relation_row_from_words(const std::vector<uint32_t>& words, uint32_t bits)
{
    std::vector<uint32_t>& padded = scratch_words(RelationRow::blocks_for(bits));
    std::copy(words.begin(), words.begin() + (bits / 32 + 1), padded.begin());
    if ((bits & 31) != 0)
        padded[bits >> 5] &= (1u << (bits & 31)) - 1;
    else
        padded[bits >> 5] = 0;
    RelationRow row;
    build_own_row(row, padded.data(), bits);
    return row;
}

ConcurrencyRelation::ConcurrencyRelation(const std::vector<UnfoldCondition*>& conditions,
                                         uint32_t row_limit)
    : conditions_(conditions),
      row_limit_(row_limit),
      slots_(new std::atomic<RelationRow*>[row_limit])
{
    for (uint32_t i = 0; i < row_limit; ++i)
        slots_[i].store(nullptr, std::memory_order_relaxed);
}

ConcurrencyRelation::~ConcurrencyRelation()
{
    // The rows and their tables are in storage_.
    for (uint32_t i = 0; i < row_limit_; ++i) {
        RelationRow* r = slots_[i].load(std::memory_order_relaxed);
        if (r != nullptr)
            r->~RelationRow();
    }
}

void ConcurrencyRelation::init_initial_row(uint32_t initial_conditions)
{
    std::vector<uint32_t>& words = scratch_words(RelationRow::blocks_for(initial_conditions));
    for (uint32_t i = 0; i < initial_conditions; ++i)
        words[i >> 5] |= 1u << (i & 31);
    build_own_row(initial_row_, words.data(), initial_conditions);
}

void ConcurrencyRelation::begin_batch(uint32_t first_condition, uint32_t batch_size)
{
    batch_start_ = first_condition;
    side_.assign(size_t{batch_size} * kBw, 0);
}

uint64_t ConcurrencyRelation::walk_budget(uint64_t ones) const
{
    switch (settling_) {
        case Settling::kTestOnes:
            return 0;
        case Settling::kWalkZeros:
            return UINT64_MAX;
        default:
            return ones + kWalkSlack;
    }
}

void ConcurrencyRelation::compute_row(const UnfoldEvent* e)
{
    if (e->postset.empty())
        return;
    const uint32_t bits = e->postset.back()->index + 1;
    const uint32_t used_words = bits / 32 + 1;
    const uint32_t block_count = RelationRow::blocks_for(bits);
    RowDraft& r = row_draft(block_count);
    const UnfoldEvent* g = e->latest_producer;
    const RelationRow* gr = row_of(g);
    thread_local std::vector<const RelationRow*> sources;
    sources.assign(1, gr);
    // g's row, every bit beyond it set.
    for (uint32_t b = 0; b < std::min(gr->block_count, block_count); ++b)
        r.table[b] = gr->block(b);
    const uint32_t first_full = (gr->bits + 31) / 32;
    if (gr->bits < bits && (gr->bits & 31) != 0) {
        uint32_t* dst = r.change(gr->bits >> RelationRow::kBlockShift);
        uint32_t upto = std::min(bits, first_full * 32);
        for (uint32_t i = gr->bits; i < upto; ++i)
            dst[(i >> 5) & (kBw - 1)] |= 1u << (i & 31);
    }
    if (first_full < used_words)
        r.fill_words(first_full, used_words);
    uint32_t min_len = bits;
    thread_local std::vector<std::pair<uint32_t, const RelationRow*>> pre;
    pre.clear();
    for (const UnfoldCondition* c : e->preset) {
        r.clear_bit(c->index);
        const RelationRow* pk = row_of(c->producer);
        pre.push_back({c->index, pk});
        if (c->producer != g) {
            // r &= pk over pk's length.
            uint32_t full = pk->bits / 32;
            r.and_words(*pk, full);
            uint32_t tail = pk->bits & 31;
            if (tail != 0) {
                uint32_t keep = pk->word(full) | ~((1u << tail) - 1);
                if ((r.word(full) & ~keep) != 0)
                    r.change(full / kBw)[full & (kBw - 1)] &= keep;
            }
            if (std::find(sources.begin(), sources.end(), pk) == sources.end())
                sources.push_back(pk);
        }
        min_len = std::min(min_len, pk->bits);
    }
    for (const UnfoldCondition* c : e->postset)
        r.clear_bit(c->index);
    {
        // Nothing beyond `bits`; the last block holds e's postset.
        uint32_t* last = r.change(block_count - 1);
        uint32_t w = (bits >> 5) & (kBw - 1);
        last[w] &= (bits & 31) != 0 ? (1u << (bits & 31)) - 1 : 0u;
        for (uint32_t k = w + 1; k < kBw; ++k)
            last[k] = 0;
    }
    uint32_t older_end = std::min(batch_start_, bits);
    if (min_len < older_end) {
        auto read = [&r](uint32_t w) { return r.word(w); };
        auto clear = [&r](uint32_t i) { r.clear_bit(i); };
        auto published = [this](const UnfoldEvent* h) { return row_of(h); };
        auto block = [&r](uint32_t b) { return r.table[b]; };
        uint64_t budget = walk_budget(
            settling_ == Settling::kCheaper ? ones_between(block, min_len, older_end) : 0);
        if (budget == 0 ||
            !clear_by_zero_walk(read, clear, min_len, older_end, conditions_, pre, budget))
            settle_newer_bits(read, clear, min_len, older_end, conditions_, pre, published);
    }
    // The bits older than the batch are final now. A changed older block is
    // shared when uniform or equal to the same block of a source row. The
    // block holding the batch's first condition stays the row's own for
    // passes 2 and 3; the blocks after it hold only batch bits, all ones but
    // e's postset so far, and are stored by pass 2.
    const uint32_t first_own = std::min(batch_start_ >> RelationRow::kBlockShift, block_count);
    uint32_t stored = 0;
    for (uint32_t b = 0; b < block_count; ++b) {
        if (b > first_own) {
            r.table[b] = kOnesBlock;
            continue;
        }
        if (b == first_own) {
            r.change(b);
            ++stored;
            continue;
        }
        if (!r.changing(b))
            continue;
        const uint32_t* w = r.table[b];
        const uint32_t* shared = uniform_block(w);
        for (size_t k = 0; shared == nullptr && k < sources.size(); ++k) {
            const RelationRow* s = sources[k];
            if (b < s->block_count && std::memcmp(s->block(b), w, kBlockBytes) == 0)
                shared = s->block(b);
        }
        if (shared != nullptr) {
            r.table[b] = shared;
        } else {
            ++stored;
        }
    }
    RelationRow* row = new (storage_.allocate(sizeof(RelationRow))) RelationRow;
    row->bits = bits;
    row->block_count = block_count;
    uint32_t* next = static_cast<uint32_t*>(storage_.allocate(kBlockBytes * stored));
    for (uint32_t b = 0; b < block_count; ++b) {
        if (!r.changing(b))
            continue;
        std::memcpy(next, r.table[b], kBlockBytes);
        r.table[b] = next;
        next += kBw;
    }
    // Groups before the one holding first_own are shared when uniform or
    // equal to a source's; that one is the row's own (passes 2 and 3 fill
    // it), the later ones are filled by pass 2.
    const uint32_t group_count = RelationRow::groups_for(block_count);
    const uint32_t own_group = first_own >> kGs;
    Block** groups = static_cast<Block**>(storage_.allocate(sizeof(Block*) * group_count));
    for (uint32_t g = 0; g < group_count; ++g) {
        if (g > own_group) {
            groups[g] = ONES_GROUP;
            continue;
        }
        const Block* entries = &r.table[size_t{g} * kGb];
        if (g < own_group) {
            Block* shared = uniform_group(entries);
            for (size_t k = 0; shared == nullptr && k < sources.size(); ++k) {
                const RelationRow* s = sources[k];
                if (g < s->group_count() && std::equal(entries, entries + kGb, s->groups[g]))
                    shared = s->groups[g];
            }
            if (shared != nullptr) {
                groups[g] = shared;
                continue;
            }
        }
        Block* own = static_cast<Block*>(storage_.allocate(sizeof(Block) * kGb));
        std::copy(entries, entries + kGb, own);
        groups[g] = own;
    }
    row->groups = groups;
    slots_[e->index].store(row, std::memory_order_release);
}

void ConcurrencyRelation::settle_batch_bits(uint32_t position, const UnfoldEvent* e)
{
    if (e->postset.empty())
        return;
    RelationRow& r = *own_row(e);
    if ((batch_start_ >> RelationRow::kBlockShift) >= r.block_count)
        return;  // not of this batch
    // The row's words from its block holding batch_start_ on: that block as
    // pass 1 stored it, the later ones all ones but e's postset, nothing
    // beyond r.bits. Other items read this row only below batch_start_, in
    // blocks up to first_own, whose stored contents stay as they are until
    // pass 3; the later blocks are this item's alone.
    const uint32_t first_own = batch_start_ >> RelationRow::kBlockShift;
    const uint32_t base_word = first_own * kBw;
    const uint32_t span = (r.block_count - first_own) * kBw;
    thread_local std::vector<uint32_t> scratch;
    if (scratch.size() < span)
        scratch.resize(span);
    uint32_t* words = scratch.data();
    std::memcpy(words, r.block(first_own), kBlockBytes);
    std::fill(words + kBw, words + span, ~0u);
    for (const UnfoldCondition* c : e->postset)
        words[(c->index >> 5) - base_word] &= ~(1u << (c->index & 31));
    {
        uint32_t w = (r.bits >> 5) - base_word;
        words[w] &= (r.bits & 31) != 0 ? (1u << (r.bits & 31)) - 1 : 0u;
        std::fill(words + w + 1, words + span, 0u);
    }
    uint32_t from = batch_start_;
    uint32_t min_len = r.bits;
    thread_local std::vector<std::pair<uint32_t, const RelationRow*>> pre;
    pre.clear();
    for (const UnfoldCondition* c : e->preset) {
        const RelationRow* pk = row_of(c->producer);
        pre.push_back({c->index, pk});
        min_len = std::min(min_len, pk->bits);
    }
    from = std::max(from, min_len);
    if (from < r.bits) {
        // Batch rows are read only at conditions older than the batch, which
        // pass 1 settled and pass 3 does not change.
        auto batch_row = [this](const UnfoldEvent* h) { return row_of(h); };
        auto read = [words, base_word](uint32_t w) { return words[w - base_word]; };
        auto clear = [words, base_word](uint32_t i) {
            words[(i >> 5) - base_word] &= ~(1u << (i & 31));
        };
        auto block = [words, first_own](uint32_t b) -> const uint32_t* {
            return words + (b - first_own) * kBw;
        };
        uint64_t budget =
            walk_budget(settling_ == Settling::kCheaper ? ones_between(block, from, r.bits) : 0);
        if (budget == 0 || !clear_by_zero_walk(read, clear, from, r.bits, conditions_, pre, budget))
            settle_newer_bits(read, clear, from, r.bits, conditions_, pre, batch_row);
    }
    for (const UnfoldCondition* c : e->postset)
        words[(c->index >> 5) - base_word] |= 1u << (c->index & 31);
    std::memcpy(&side_[size_t{position} * kBw], words, kBlockBytes);
    // The blocks after first_own: into the rest of the row's own group
    // holding it, then into groups of their own unless uniform.
    Block** groups = const_cast<Block**>(r.groups);
    const uint32_t own_group = first_own >> kGs;
    for (uint32_t g = own_group; g < r.group_count(); ++g) {
        Block entries[kGb];
        for (uint32_t k = 0; k < kGb; ++k) {
            const uint32_t b = g * kGb + k;
            if (b <= first_own || b >= r.block_count) {
                entries[k] = kZeroBlock;
                continue;
            }
            const uint32_t* w = words + (b - first_own) * kBw;
            const uint32_t* shared = uniform_block(w);
            if (shared == nullptr) {
                uint32_t* block = static_cast<uint32_t*>(storage_.allocate(kBlockBytes));
                std::memcpy(block, w, kBlockBytes);
                shared = block;
            }
            entries[k] = shared;
        }
        if (g == own_group) {
            for (uint32_t k = (first_own & (kGb - 1)) + 1; k < kGb; ++k)
                groups[g][k] = entries[k];
            continue;
        }
        Block* group = uniform_group(entries);
        if (group == nullptr) {
            group = static_cast<Block*>(storage_.allocate(sizeof(Block) * kGb));
            std::copy(entries, entries + kGb, group);
        }
        groups[g] = group;
    }
}

void ConcurrencyRelation::merge_batch_bits(uint32_t position, const UnfoldEvent* e)
{
    if (e->postset.empty())
        return;
    RelationRow& r = *own_row(e);
    // compute_row stored the block holding batch_start_ for this row alone,
    // so it is changed in place.
    const uint32_t b = batch_start_ >> RelationRow::kBlockShift;
    if (b >= r.block_count)
        return;  // not of this batch
    Block* group = const_cast<Block*>(r.groups[b >> kGs]);
    const uint32_t* side = &side_[size_t{position} * kBw];
    const uint32_t* u = uniform_block(side);
    if (u != nullptr) {
        group[b & (kGb - 1)] = u;
    } else {
        std::memcpy(const_cast<uint32_t*>(group[b & (kGb - 1)]), side, kBlockBytes);
    }
}
