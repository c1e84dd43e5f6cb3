/*
 * Stores a cube as bit pairs packed sixteen to a word, in memory that each vector owns alone. The
 * pair is 00 for 0, 10 for 1 and 01 for open, high bit first. Single values go through set and
 * get, which don't check the index, while covers compares whole words. A vector of no variables
 * has null words.
 */
#include "boolean/ternary_vector.h"

#include <cstdlib>
#include <cstring>

#include "runtime/runtime.h"

namespace {

uint32_t* allocate_words(uint32_t bit_count)
{
    // The extra word means that 16 variables, exactly 32 bits, take two words; word_count must
    // follow the same formula, as copying relies on it.
    size_t bytes = size_t{bit_count / 32 + 1} * sizeof(uint32_t);
    auto* words = static_cast<uint32_t*>(checked_malloc(bytes));
    memset(words, 0, bytes);
    return words;
}

}  // namespace

TernaryVector::TernaryVector(uint32_t variable_count) : bit_count_(2 * variable_count)
{
    if (variable_count)
        words_ = allocate_words(bit_count_);
}

TernaryVector::TernaryVector(const TernaryVector& other) : bit_count_(other.bit_count_)
{
    if (other.words_) {
        words_ = allocate_words(bit_count_);
        memcpy(words_, other.words_, size_t{other.word_count()} * sizeof(uint32_t));
    }
}

TernaryVector::TernaryVector(TernaryVector&& other) noexcept
    : words_(other.words_), bit_count_(other.bit_count_)
{
    other.words_ = nullptr;
    other.bit_count_ = 0;
}

TernaryVector& TernaryVector::operator=(const TernaryVector& other)
{
    if (this != &other) {
        // The copy is finished before the move assignment frees the old words.
        TernaryVector copy(other);
        *this = static_cast<TernaryVector&&>(copy);
    }
    return *this;
}

TernaryVector& TernaryVector::operator=(TernaryVector&& other) noexcept
{
    if (this != &other) {
        free(words_);
        words_ = other.words_;
        bit_count_ = other.bit_count_;
        // The source becomes a vector of no variables, so its destructor doesn't free the words
        // again.
        other.words_ = nullptr;
        other.bit_count_ = 0;
    }
    return *this;
}

TernaryVector::~TernaryVector()
{
    free(words_);
}

void TernaryVector::set(uint32_t i, uint32_t value)
{
    if (value > 2)
        return;
    uint32_t bit = 2 * i;
    // The bit number is even, so a pair never straddles two words. Variable 17 has bit 34, which
    // is word 1, shift 2; value 1 sets 8 there and value 2 sets 4.
    uint32_t& word = words_[bit / 32];
    uint32_t shift = bit % 32;
    word &= ~(3u << shift);
    if (value == 1)
        word |= 2u << shift;
    else if (value == 2)
        word |= 1u << shift;
}

uint32_t TernaryVector::get(uint32_t i) const
{
    uint32_t bit = 2 * i;
    uint32_t pair = (words_[bit / 32] >> (bit % 32)) & 3u;
    if (pair & 1u)
        return 2;
    return pair >> 1;
}

bool TernaryVector::covers(const TernaryVector& other) const
{
    // A word at a time: per pair the low bit marks a don't-care and the
    // high bit, without it, the value; a pair of exactly the don't-care
    // pattern accepts anything.
    constexpr uint32_t kPairs = 0x55555555u;
    for (uint32_t w = 0; 32 * w < bit_count_; ++w) {
        const uint32_t left = bit_count_ - 32 * w;
        // Masks off pairs past the last variable; 4 bits left give 15, then 5 after kPairs. The
        // test for 32 avoids a shift by the full word width, which is undefined.
        const uint32_t valid = (left >= 32 ? ~0u : (1u << left) - 1) & kPairs;
        const uint32_t a = words_[w];
        const uint32_t b = other.words_[w];
        const uint32_t a_low = a & kPairs;
        const uint32_t a_high = (a >> 1) & kPairs;
        const uint32_t b_low = b & kPairs;
        const uint32_t b_high = (b >> 1) & kPairs;
        const uint32_t any = a_low & ~a_high;
        const uint32_t differ = (a_low ^ b_low) | ((a_high & ~a_low) ^ (b_high & ~b_low));
        // For cube (2,1) against (0,1), the words 9 and 8 differ only in pair 0, which is open
        // here, so it covers; the other way round pair 0 is fixed and the answer is false. The
        // sizes aren't compared, so other needs at least as many variables.
        if ((differ & ~any & valid) != 0)
            return false;
    }
    return true;
}

bool TernaryVector::operator==(const TernaryVector& other) const
{
    if (bit_count_ != other.bit_count_)
        return false;
    for (uint32_t i = 0; i < variable_count(); ++i)
        if (get(i) != other.get(i))
            return false;
    return true;
}
