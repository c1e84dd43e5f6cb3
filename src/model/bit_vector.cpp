/*
 * Works on index sets a word at a time and masks the last, partly filled word. Since the array has
 * a word at index bit_count / 32 for every length, multiples of 32 need no special case.
 */
#include "model/bit_vector.h"

#include <algorithm>
#include <bit>

namespace {

// Mask of the bits below position `bits` within its word.
uint32_t low_mask(uint32_t bits)
{
    // 35 gives 7; a multiple of 32 gives 0, so no bit of that word counts.
    return (1u << (bits & 31)) - 1u;
}

}  // namespace

uint32_t BitVector::count() const
{
    uint32_t n = 0;
    for (uint32_t w : words)
        n += static_cast<uint32_t>(std::popcount(w));
    return n;
}

bool BitVector::all_ones() const
{
    const uint32_t full = bit_count / 32;
    for (uint32_t i = 0; i < full; ++i)
        if (words[i] != 0xFFFFFFFFu)
            return false;
    const uint32_t mask = low_mask(bit_count);
    return (words[full] & mask) == mask;
}

int BitVector::compare(const BitVector& a, const BitVector& b)
{
    if (a.bit_count != b.bit_count)
        return a.bit_count < b.bit_count ? -1 : 1;
    for (size_t i = 0; i < a.words.size(); ++i) {
        // The lowest set bit of diff decides: 6 and 12 differ in 10, whose lowest bit is 2; 6 has
        // it, so 6 is greater.
        const uint32_t diff = a.words[i] ^ b.words[i];
        if (diff != 0)
            return (a.words[i] & (diff & -diff)) ? 1 : -1;
    }
    return 0;
}

void BitVector::and_assign(BitVector& a, const BitVector& b)
{
    const uint32_t full = b.bit_count / 32;
    for (uint32_t i = 0; i < full; ++i)
        a.words[i] &= b.words[i];
    // The inverted mask keeps a's bits from b.bit_count upwards, where b holds zeros.
    a.words[full] &= b.words[full] | ~low_mask(b.bit_count);
}

void BitVector::assign_pad_ones(BitVector& a, const BitVector& b)
{
    const uint32_t full = b.bit_count / 32;
    std::copy(b.words.begin(), b.words.begin() + full, a.words.begin());
    std::fill(a.words.begin() + full, a.words.end(), 0xFFFFFFFFu);
    a.words[full] = (b.words[full] & low_mask(b.bit_count)) | ~low_mask(b.bit_count);
    // The fill also set bits past a's end; they must return to 0, or count and compare would see
    // them.
    a.words.back() &= low_mask(a.bit_count);
}
