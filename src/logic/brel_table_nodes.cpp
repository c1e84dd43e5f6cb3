// The node count of a relation's BDD read off its truth table: the nodes at
// a level are the distinct cofactors by the variables above it that depend
// on its variable, a function and its negation counted once; then the
// constant.
#include "logic/brel_table_nodes.h"

#include <algorithm>
#include <bit>
#include <utility>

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
    reversed_.assign(size_t{1} << k_, 0u);
    for (unsigned x = 0; x < reversed_.size(); ++x)
        for (unsigned j = 0; j < k_; ++j)
            if ((x >> j) & 1)
                reversed_[x] |= 1u << (k_ - 1 - j);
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
    return outputs_on_top_ ? count_outputs_on_top(r) : count_any_order(r);
}

template <typename Bits>
void TableNodeCounter<Bits>::start_numbering(size_t keys) const
{
    size_t slots = 16;
    while (slots < 2 * keys)
        slots *= 2;
    if (slot_keys_.size() < slots) {
        slot_keys_.assign(slots, 0u);
        slot_ids_.assign(slots, 0u);
        slot_stamps_.assign(slots, 0u);
        stamp_ = 0;
    }
    slot_mask_ = slot_keys_.size() - 1;
    next_id_ = 0;
    if (++stamp_ == 0) {
        std::fill(slot_stamps_.begin(), slot_stamps_.end(), 0u);
        stamp_ = 1;
    }
}

template <typename Bits>
uint32_t TableNodeCounter<Bits>::number_of(Bits key, bool& fresh) const
{
    size_t slot = (bits_hash(key) >> 24) & slot_mask_;
    while (slot_stamps_[slot] == stamp_) {
        if (slot_keys_[slot] == key) {
            fresh = false;
            return slot_ids_[slot];
        }
        slot = (slot + 1) & slot_mask_;
    }
    slot_stamps_[slot] = stamp_;
    slot_keys_[slot] = key;
    slot_ids_[slot] = next_id_;
    fresh = true;
    return next_id_++;
}

// The count when every output lies above every input: the levels of
// the outputs split the vector of slices, those of the inputs each slice.
template <typename Bits>
unsigned TableNodeCounter<Bits>::count_outputs_on_top(const std::vector<Bits>& r) const
{
    const size_t vectors = size_t{1} << n_;
    // Every block of slices, from single slices up, as the number of its
    // class under complement among the blocks of its size and whether it is
    // that class's complement (exactly when its first bit is set). A block
    // is a node where its halves differ.
    std::vector<uint32_t>& ids = ids_;
    std::vector<uint8_t>& flips = flips_;
    std::vector<Bits>& blocks = blocks_;
    ids.resize(vectors);
    flips.resize(vectors);
    blocks.clear();
    start_numbering(vectors);
    bool fresh = false;
    for (size_t q = 0; q < vectors; ++q) {
        const Bits slice = r[by_level_[q]];
        flips[q] = slice & 1;
        const Bits key = flips[q] ? ~slice & all_ : slice;
        ids[q] = number_of(key, fresh);
        if (fresh)
            blocks.push_back(key);
    }
    unsigned count = 1;
    for (size_t size = vectors / 2; size >= 1; size /= 2) {
        start_numbering(size);
        for (size_t q = 0; q < size; ++q) {
            const uint32_t low = ids[2 * q], high = ids[2 * q + 1];
            const uint8_t flip = flips[2 * q], other = flips[2 * q + 1] ^ flip;
            ids[q] = number_of(
                static_cast<Bits>((uint64_t{low} << 32) | (uint64_t{high} << 1) | other), fresh);
            flips[q] = flip;
            if (fresh && (low != high || other))
                ++count;
        }
    }
    // The inputs: the distinct slices up to complement, their bits reversed
    // so that the cofactors by the top inputs are contiguous; at each level
    // the distinct blocks, nodes where their halves differ, and their halves
    // the blocks of the level below.
    for (Bits& v : blocks) {
        Bits w = 0;
        for (Bits bits = v; bits; bits &= bits - 1)
            w |= Bits{1} << reversed_[bits_countr_zero(bits)];
        v = w;
    }
    std::vector<Bits>& halves = halves_;
    for (unsigned size = 1u << k_; size > 1; size /= 2) {
        const unsigned half = size / 2;
        const Bits half_mask = (Bits{1} << half) - 1;
        halves.clear();
        start_numbering(2 * blocks.size());
        for (Bits block : blocks) {
            const Bits parts[2] = {block & half_mask, block >> half};
            if (parts[0] != parts[1])
                ++count;
            for (Bits part : parts) {
                if (part & 1)
                    part = ~part & half_mask;
                number_of(part, fresh);
                if (fresh)
                    halves.push_back(part);
            }
        }
        blocks.swap(halves);
    }
    return count;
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
