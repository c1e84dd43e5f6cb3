#pragma once
// The memos of the truth-table exploration: results per pair of table words
// and per vector of a fixed number of words, in open slots probed linearly
// (the exploration asks them some hundred million times, nearly always for
// a key they hold).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "logic/brel_table_bits.h"

// Spreads a hash over the slot index: the top bits of a multiplicative hash.
inline size_t memo_slot(size_t hash, unsigned shift)
{
    return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> shift);
}

// Words by pairs of words.
template <typename Bits>
class PairMemo {
public:
    PairMemo() { slots_.resize(size_t{1} << (64 - shift_)); }

    const Bits* find(Bits a, Bits b) const
    {
        const size_t mask = slots_.size() - 1;
        for (size_t at = slot_of(a, b);; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (!slot.used)
                return nullptr;
            if (slot.a == a && slot.b == b)
                return &slot.value;
        }
    }
    // The pair must not be held yet.
    void insert(Bits a, Bits b, Bits value)
    {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        place(Slot{a, b, value, true});
        ++used_;
    }

private:
    struct Slot {
        Bits a{0}, b{0}, value{0};
        bool used = false;
    };
    size_t slot_of(Bits a, Bits b) const
    {
        return memo_slot(bits_hash(a) * 1000003u ^ bits_hash(b), shift_);
    }
    void place(const Slot& s)
    {
        const size_t mask = slots_.size() - 1;
        size_t at = slot_of(s.a, s.b);
        while (slots_[at].used)
            at = (at + 1) & mask;
        slots_[at] = s;
    }
    void grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        --shift_;
        slots_.resize(size_t{1} << (64 - shift_));
        for (const Slot& s : old)
            if (s.used)
                place(s);
    }

    unsigned shift_ = 64 - 10;
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// Vectors of `width` words by vectors of `width` words, each kept once in
// one array.
template <typename Bits>
class VectorMemo {
public:
    explicit VectorMemo(unsigned width) : width_(width)
    {
        index_.resize(size_t{1} << (64 - shift_));
    }

    // The value kept for the key (width words), or null.
    const Bits* find(const Bits* key) const
    {
        const size_t hash = hash_of(key);
        const size_t mask = index_.size() - 1;
        for (size_t at = memo_slot(hash, shift_);; at = (at + 1) & mask) {
            const uint32_t entry = index_[at];
            if (entry == 0)
                return nullptr;
            const Bits* kept = &words_[(entry - 1) * size_t{2} * width_];
            if (equal(kept, key))
                return kept + width_;
        }
    }
    // The key must not be held yet.
    void insert(const Bits* key, const Bits* value)
    {
        if (2 * (entries_ + 1) > index_.size())
            grow();
        words_.insert(words_.end(), key, key + width_);
        words_.insert(words_.end(), value, value + width_);
        ++entries_;
        place(static_cast<uint32_t>(entries_));
    }

private:
    size_t hash_of(const Bits* key) const
    {
        size_t h = width_;
        for (unsigned i = 0; i < width_; ++i)
            h = h * 1000003u ^ bits_hash(key[i]);
        return h;
    }
    bool equal(const Bits* a, const Bits* b) const
    {
        for (unsigned i = 0; i < width_; ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }
    void place(uint32_t entry)
    {
        const size_t mask = index_.size() - 1;
        size_t at = memo_slot(hash_of(&words_[(entry - 1) * size_t{2} * width_]), shift_);
        while (index_[at] != 0)
            at = (at + 1) & mask;
        index_[at] = entry;
    }
    void grow()
    {
        --shift_;
        index_.assign(size_t{1} << (64 - shift_), 0u);
        for (uint32_t entry = 1; entry <= entries_; ++entry)
            place(entry);
    }

    unsigned width_;
    unsigned shift_ = 64 - 8;
    std::vector<uint32_t> index_;  // entry number + 1, 0 for an open slot
    std::vector<Bits> words_;      // per entry its key, then its value
    size_t entries_ = 0;
};
