// The node count of a relation's BDD read off its truth table: the nodes at
// a level are the distinct cofactors by the variables above it that depend
// on its variable, a function and its negation counted once; then the
// constant.
#include "logic/brel_table_nodes.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// The stamp of a new numbering; when it wraps around every slot is cleared.
template <typename Slot>
void advance_stamp(uint32_t& stamp, std::vector<Slot>& slots)
{
    if (++stamp == 0) {
        for (Slot& slot : slots)
            slot.stamp = 0;
        stamp = 1;
    }
}

}  // namespace

template <typename Bits>
TableNodeCounter<Bits>::TableNodeCounter(const std::vector<unsigned>& input_levels,
                                         const std::vector<unsigned>& output_levels)
    : k_(static_cast<unsigned>(input_levels.size())),
      n_(static_cast<unsigned>(output_levels.size())),
      all_(bits_all<Bits>(k_))
{
    std::vector<std::pair<unsigned, unsigned>> outputs;  // level, position
    for (unsigned i = 0; i < n_; ++i)
        outputs.emplace_back(output_levels[i], i);
    std::sort(outputs.begin(), outputs.end());
    outputs_on_top_ = k_ == 0 || n_ == 0 || outputs.back().first < input_levels[0];
    // Output vectors in the variable order, the top output the most
    // significant bit; slice bits with input 0 (the top input) the most
    // significant bit.
    by_level_.assign(size_t{1} << n_, 0u);
    for (unsigned q = 0; q < by_level_.size(); ++q)
        for (unsigned rank = 0; rank < n_; ++rank)
            if ((q >> (n_ - 1 - rank)) & 1)
                by_level_[q] |= 1u << outputs[rank].second;
    // Reversing the vertex bits swaps bit j with bit k - 1 - j.
    for (unsigned j = 0; j < k_ / 2; ++j) {
        const unsigned low = j, high = k_ - 1 - j;
        Bits mask = 0;
        for (unsigned x = 0; x < (1u << k_); ++x)
            if (((x >> low) & 1) && !((x >> high) & 1))
                mask |= Bits{1} << x;
        swaps_.emplace_back(mask, (1u << high) - (1u << low));
    }
    // Any order: each variable's position in it, the top one as the most
    // significant bit of a point.
    std::vector<std::pair<unsigned, int>> levels;  // level, input j or ~output i
    for (unsigned j = 0; j < k_; ++j)
        levels.emplace_back(input_levels[j], static_cast<int>(j));
    for (unsigned i = 0; i < n_; ++i)
        levels.emplace_back(output_levels[i], ~static_cast<int>(i));
    std::sort(levels.begin(), levels.end());
    const unsigned total = k_ + n_;
    std::vector<unsigned> bit_of_input(k_), bit_of_output(n_);
    for (unsigned rank = 0; rank < total; ++rank) {
        const int v = levels[rank].second;
        (v >= 0 ? bit_of_input[static_cast<unsigned>(v)]
                : bit_of_output[static_cast<unsigned>(~v)]) = total - 1 - rank;
    }
    level_x_.assign(size_t{1} << k_, 0u);
    level_y_.assign(size_t{1} << n_, 0u);
    for (unsigned x = 0; x < level_x_.size(); ++x)
        for (unsigned j = 0; j < k_; ++j)
            if ((x >> j) & 1)
                level_x_[x] |= 1u << bit_of_input[j];
    for (unsigned y = 0; y < level_y_.size(); ++y)
        for (unsigned i = 0; i < n_; ++i)
            if ((y >> i) & 1)
                level_y_[y] |= 1u << bit_of_output[i];
}

template <typename Bits>
unsigned TableNodeCounter<Bits>::count(const std::vector<Bits>& r) const
{
    if (!outputs_on_top_)
        return count_any_order(r);
    const std::vector<Bits>* tables[1] = {&r};
    unsigned counts[1];
    count_outputs_on_top(tables, 1, counts);
    return counts[0];
}

template <typename Bits>
std::pair<unsigned, unsigned> TableNodeCounter<Bits>::count_both(const std::vector<Bits>& a,
                                                                 const std::vector<Bits>& b) const
{
    if (!outputs_on_top_)
        return {count_any_order(a), count_any_order(b)};
    const std::vector<Bits>* tables[2] = {&a, &b};
    unsigned counts[2];
    count_outputs_on_top(tables, 2, counts);
    return {counts[0], counts[1]};
}

template <typename Bits>
template <typename Key>
void TableNodeCounter<Bits>::Numbering<Key>::start(size_t keys)
{
    size_t used = 16;
    while (used < 2 * keys)
        used *= 2;
    if (slots.size() < used) {
        slots.assign(used, Slot());
        stamp = 0;
    }
    slot_mask = used - 1;
    next_id = 0;
    advance_stamp(stamp, slots);
}

template <typename Bits>
template <typename Key>
uint32_t TableNodeCounter<Bits>::Numbering<Key>::number_of(Key key, bool& fresh)
{
    size_t at = (bits_hash(key) >> 24) & slot_mask;
    while (slots[at].stamp == stamp) {
        if (slots[at].key == key) {
            fresh = false;
            return slots[at].id;
        }
        at = (at + 1) & slot_mask;
    }
    slots[at] = Slot{key, next_id, stamp};
    fresh = true;
    return next_id++;
}

template <typename Bits>
void TableNodeCounter<Bits>::DirectNumbering::start()
{
    next_id = 0;
    advance_stamp(stamp, slots);
}

template <typename Bits>
uint32_t TableNodeCounter<Bits>::DirectNumbering::number_of(size_t key, bool& fresh)
{
    Slot& slot = slots[key];
    fresh = slot.stamp != stamp;
    if (fresh)
        slot = Slot{next_id++, stamp};
    return slot.id;
}

template <typename Bits>
uint32_t TableNodeCounter<Bits>::number_pairs(uint32_t* ids, uint8_t* flips, size_t size,
                                              uint32_t distinct, unsigned& count) const
{
    // The empty block below is 0, and so is the empty pair: most blocks of
    // a restricted relation are empty.
    bool fresh = false;
    const bool direct = 2 * size_t{distinct} * distinct <= DirectNumbering::kSlots;
    if (direct) {
        direct_.start();
        direct_.number_of(0, fresh);
    } else {
        narrow_.start(size);
        narrow_.number_of(0, fresh);
    }
    for (size_t q = 0; q < size; ++q) {
        const uint32_t low = ids[2 * q], high = ids[2 * q + 1];
        const uint8_t other = flips[2 * q + 1] ^ flips[2 * q];
        flips[q] = flips[2 * q];
        if ((low | high | other) == 0) {
            ids[q] = 0;
            continue;
        }
        ids[q] = direct ? direct_.number_of((size_t{low} * distinct + high) * 2 + other, fresh)
                        : narrow_.number_of((uint64_t{low} << 32) | (uint64_t{high} << 1) | other,
                                            fresh);
        if (fresh && (low != high || other))
            ++count;
    }
    return direct ? direct_.next_id : narrow_.next_id;
}

template <typename Bits>
Bits TableNodeCounter<Bits>::reversed(Bits v) const
{
    for (const auto& [mask, shift] : swaps_) {
        const Bits t = ((v >> shift) ^ v) & mask;
        v ^= t ^ (t << shift);
    }
    return v;
}

// The count when every output lies above every input: the levels of the
// outputs split the vector of slices, those of the inputs each slice. The
// slices of all relations are numbered together, and so are the blocks of
// each input level, each block knowing the relations it is a cofactor of.
template <typename Bits>
void TableNodeCounter<Bits>::count_outputs_on_top(const std::vector<Bits>* const* tables,
                                                  unsigned count, unsigned* counts) const
{
    const size_t vectors = size_t{1} << n_;
    // Every block of slices, from single slices up, as the number of its
    // class under complement among the blocks of its size and whether it is
    // that class's complement (exactly when its first bit is set). A block
    // is a node where its halves differ.
    std::vector<uint32_t>& ids = ids_;
    std::vector<uint8_t>& flips = flips_;
    std::vector<Bits>& blocks = blocks_;
    std::vector<uint8_t>& owners = owners_;
    ids.resize(count * vectors);
    flips.resize(count * vectors);
    blocks.clear();
    owners.clear();
    wide_.start(count * vectors);
    bool fresh = false;
    // The empty slice is 0 (see number_pairs); it is no node at any level.
    wide_.number_of(Bits{0}, fresh);
    blocks.push_back(Bits{0});
    owners.push_back(static_cast<uint8_t>((1u << count) - 1u));
    for (unsigned t = 0; t < count; ++t) {
        const std::vector<Bits>& r = *tables[t];
        for (size_t q = 0; q < vectors; ++q) {
            const Bits slice = r[by_level_[q]];
            const size_t at = t * vectors + q;
            if (!slice) {
                flips[at] = 0;
                ids[at] = 0;
                continue;
            }
            flips[at] = static_cast<uint8_t>(static_cast<bool>(slice & 1));
            const Bits key = flips[at] ? ~slice & all_ : slice;
            ids[at] = wide_.number_of(key, fresh);
            if (fresh) {
                blocks.push_back(key);
                owners.push_back(0);
            }
            owners[ids[at]] |= static_cast<uint8_t>(1u << t);
        }
    }
    const uint32_t slices = wide_.next_id;
    for (unsigned t = 0; t < count; ++t) {
        counts[t] = 1;
        uint32_t distinct = slices;
        for (size_t size = vectors / 2; size >= 1; size /= 2) {
            distinct =
                number_pairs(&ids[t * vectors], &flips[t * vectors], size, distinct, counts[t]);
        }
    }
    // The inputs: the distinct slices up to complement, their bits reversed
    // so that the cofactors by the top inputs are contiguous; at each level
    // the distinct blocks, nodes of their relations where their halves
    // differ, and their halves the blocks of the level below. Blocks of a
    // word or less are numbered as words.
    for (Bits& v : blocks)
        v = reversed(v);
    unsigned size = 1u << k_;
    for (; size > 64; size /= 2)
        split_blocks(blocks, halves_, wide_, size, count, counts);
    std::vector<uint64_t>& words = narrow_blocks_;
    words.clear();
    for (const Bits& block : blocks)
        words.push_back(bits_low_word(block));
    for (; size > 1; size /= 2)
        split_blocks(words, narrow_halves_, narrow_, size, count, counts);
}

template <typename Bits>
template <typename Word>
void TableNodeCounter<Bits>::split_blocks(std::vector<Word>& blocks, std::vector<Word>& halves,
                                          Numbering<Word>& numbering, unsigned size, unsigned count,
                                          unsigned* counts) const
{
    const unsigned half = size / 2;
    const Word half_mask = (Word{1} << half) - 1;
    std::vector<uint8_t>& owners = owners_;
    std::vector<uint8_t>& half_owners = half_owners_;
    halves.clear();
    half_owners.clear();
    numbering.start(2 * blocks.size());
    bool fresh = false;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const Word parts[2] = {blocks[b] & half_mask, blocks[b] >> half};
        if (parts[0] != parts[1])
            for (unsigned t = 0; t < count; ++t)
                counts[t] += (owners[b] >> t) & 1u;
        for (Word part : parts) {
            if (part & 1)
                part = ~part & half_mask;
            const uint32_t id = numbering.number_of(part, fresh);
            if (fresh) {
                halves.push_back(part);
                half_owners.push_back(0);
            }
            half_owners[id] |= owners[b];
        }
    }
    blocks.swap(halves);
    owners.swap(half_owners);
}

template <typename Bits>
unsigned TableNodeCounter<Bits>::count_any_order(const std::vector<Bits>& r) const
{
    const unsigned total = k_ + n_;
    const size_t points = size_t{1} << total;
    std::vector<uint64_t> bits((points + 63) / 64, 0u);
    for (unsigned y = 0; y < r.size(); ++y)
        for (Bits slice = r[y]; slice; slice &= slice - 1) {
            const unsigned q = level_y_[y] | level_x_[bits_countr_zero(slice)];
            bits[q / 64] |= uint64_t{1} << (q % 64);
        }
    auto bit = [&](size_t q) { return (bits[q / 64] >> (q % 64)) & 1; };
    unsigned count = 1;
    for (unsigned level = 0; level < total; ++level) {
        const size_t size = points >> level;  // the block of one cofactor
        const size_t half = size / 2;
        if (size <= 64) {
            std::vector<uint64_t> seen;
            const uint64_t mask = size == 64 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
            const uint64_t half_mask = (uint64_t{1} << half) - 1;
            for (size_t start = 0; start < points; start += size) {
                uint64_t block = (bits[start / 64] >> (start % 64)) & mask;
                if ((block & half_mask) == (block >> half))
                    continue;
                if (block & 1)
                    block = ~block & mask;
                seen.push_back(block);
            }
            std::sort(seen.begin(), seen.end());
            count += static_cast<unsigned>(std::unique(seen.begin(), seen.end()) - seen.begin());
            continue;
        }
        const size_t words = size / 64;
        std::vector<std::vector<uint64_t>> seen;
        for (size_t start = 0; start < points; start += size) {
            const uint64_t* w = &bits[start / 64];
            if (std::equal(w, w + words / 2, w + words / 2))
                continue;
            std::vector<uint64_t> block(w, w + words);
            if (bit(start))
                for (uint64_t& b : block)
                    b = ~b;
            seen.push_back(std::move(block));
        }
        std::sort(seen.begin(), seen.end());
        count += static_cast<unsigned>(std::unique(seen.begin(), seen.end()) - seen.begin());
    }
    return count;
}

template class TableNodeCounter<uint64_t>;
template class TableNodeCounter<BrelWideBits>;
template class TableNodeCounter<BrelWord256>;
