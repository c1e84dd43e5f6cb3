/*
 * Checks the bit vector and the small-integer stack against tables of cases written as strings of
 * 0 and 1. bits() builds a vector from such a string and text() reads it back, so a row shows the
 * operands and the expected result directly. Lengths cluster around 32 and 64, where a word fills
 * up. After an in-place operation expect_clean_tail looks past the end as well, since text() stops
 * at bit_count and would not show stray bits there.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/bit_vector.h"
#include "model/stack_set.h"

namespace {

// Bits written left to right, bit 0 first.
BitVector bits(const std::string& text)
{
    BitVector v(static_cast<uint32_t>(text.size()));
    for (uint32_t i = 0; i < text.size(); ++i)
        if (text[i] == '1')
            v.set(i);
    return v;
}

std::string text(const BitVector& v)
{
    std::string out;
    for (uint32_t i = 0; i < v.bit_count; ++i)
        out += v.test(i) ? '1' : '0';
    return out;
}

// The bits at bit_count and above must stay 0.
void expect_clean_tail(const BitVector& v)
{
    // For 33 bits this expects 2 words, and the loop then looks at bits 33 to 63. The size is
    // asserted first because the loop takes its bound from it.
    ASSERT_EQ(v.words.size(), v.bit_count / 32 + 1);
    for (uint32_t i = v.bit_count; i < 32 * v.words.size(); ++i)
        EXPECT_FALSE(v.test(i)) << i;
}

TEST(BitVector, WordsAlwaysHaveOneSpare)
{
    // At a multiple of 32 the last word holds no bit of the vector: 32 bits take 2 words, and 0
    // bits still take 1.
    for (uint32_t n : {0u, 1u, 31u, 32u, 33u, 64u})
        EXPECT_EQ(BitVector(n).words.size(), n / 32 + 1);
}

TEST(BitVector, CountAndAllOnes)
{
    const struct {
        std::string bits;
        uint32_t count;
        bool all_ones;
    } cases[] = {{"", 0, true},
                 {"0", 0, false},
                 {"1", 1, true},
                 {std::string(32, '1'), 32, true},
                 {std::string(33, '1'), 33, true},
                 {std::string(32, '1') + "0", 32, false},
                 {"0" + std::string(40, '1'), 40, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(bits(c.bits).count(), c.count) << c.bits;
        EXPECT_EQ(bits(c.bits).all_ones(), c.all_ones) << c.bits;
    }
}

TEST(BitVector, CompareByLengthThenLowestDifferingBit)
{
    // Bit 0 decides before bit 1, so "1000" is greater than "0100". Length decides before any bit:
    // "1" is less than "00".
    const struct {
        std::string a, b;
        int expected;
    } cases[] = {{"1000", "0100", 1},
                 {"0100", "1000", -1},
                 {"0110", "0110", 0},
                 {"", "", 0},
                 {"1", "00", -1},
                 {"111", "11", 1},
                 {std::string(40, '0') + "1", std::string(41, '0'), 1},
                 {std::string(33, '0') + "10", std::string(33, '0') + "01", 1},
                 {"0" + std::string(39, '1'), "1" + std::string(39, '0'), -1}};
    for (const auto& c : cases)
        EXPECT_EQ(BitVector::compare(bits(c.a), bits(c.b)), c.expected) << c.a << " " << c.b;
}

TEST(BitVector, AndAssignOverTheShorterLength)
{
    // Bits of a beyond the length of b keep their value: 111111 with 0101 gives 0101 followed by
    // the old 11.
    const struct {
        std::string a, b, expected;
    } cases[] = {
        {"1111", "1010", "1010"},
        {"111111", "0101", "010111"},
        {std::string(40, '1'), std::string(33, '0'), std::string(33, '0') + std::string(7, '1')},
        {std::string(64, '1'), std::string(32, '0'), std::string(32, '0') + std::string(32, '1')}};
    for (const auto& c : cases) {
        BitVector a = bits(c.a);
        BitVector::and_assign(a, bits(c.b));
        EXPECT_EQ(text(a), c.expected);
        expect_clean_tail(a);
    }
}

TEST(BitVector, AssignPadOnes)
{
    // The result keeps the length of a, and places that b does not reach become 1 whatever a held:
    // "0000" with an empty b gives "1111".
    const struct {
        std::string a, b, expected;
    } cases[] = {
        {std::string(40, '0'), std::string(33, '0'), std::string(33, '0') + std::string(7, '1')},
        {"0000", "", "1111"},
        {"1111", "01", "0111"},
        {std::string(64, '0'), std::string(32, '0'), std::string(32, '0') + std::string(32, '1')},
        {std::string(32, '1'), std::string(32, '0'), std::string(32, '0')},
        {std::string(70, '1'), "0" + std::string(35, '1'), "0" + std::string(69, '1')}};
    for (const auto& c : cases) {
        BitVector a = bits(c.a);
        BitVector::assign_pad_ones(a, bits(c.b));
        EXPECT_EQ(text(a), c.expected);
        expect_clean_tail(a);
    }
}

TEST(StackSet, PushesEachValueOnceAndClearsByItsEntries)
{
    StackSet s(5);
    EXPECT_EQ(s.member_bit_count, 6u);
    EXPECT_TRUE(s.push(5));  // n itself fits in the membership bits
    EXPECT_TRUE(s.push(0));
    EXPECT_FALSE(s.push(5));
    EXPECT_TRUE(s.contains(0) && s.contains(5) && !s.contains(3));
    EXPECT_EQ(s.size, 2u);
    // Pop returns the latest entry, 0, and must also drop its membership bit, while 5 stays a
    // member.
    EXPECT_EQ(s.pop(), 0u);
    EXPECT_FALSE(s.contains(0));
    EXPECT_TRUE(s.push(3));
    s.clear();
    EXPECT_TRUE(s.empty());
    for (uint32_t x = 0; x <= 5; ++x)
        EXPECT_FALSE(s.contains(x));
}

}  // namespace
