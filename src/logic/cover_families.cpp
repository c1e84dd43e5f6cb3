/*
 * Translates covers between two packed encodings: value codes in 32-bit cube words and pairs of
 * allowed-value bits in 64-bit family words. The forward direction converts a whole cube word at a
 * time, the backward one goes variable by variable. Both build a new object and leave the source
 * as it was.
 */
#include "logic/cover_families.h"

#include <vector>

#include "logic/cube_text.h"

FamilyPtr cover_to_espresso(const CubeList& cover)
{
    require_uniform_width(cover);
    const uint32_t n = cover.variable_count;
    FamilyPtr family = sf_new(static_cast<int>(cover.size()), static_cast<int>(2 * n));
    // Sixteen variables per cube word (bit 2i don't care, bit 2i+1 one),
    // thirty-two per family word (bit 2i value 0 allowed, bit 2i+1 value 1).
    constexpr uint32_t kPairs = 0x55555555u;
    std::vector<uint64_t> set(family->word_count());
    for (const TernaryVector& cube : cover.cubes) {
        for (uint32_t first = 0; first < n; first += 16) {
            const uint32_t left = n - first;
            // Cuts off pairs past the last variable: with 3 left the shift gives 0x3f and the mask
            // 0x15. The test for 16 also avoids an undefined shift by 32.
            const uint32_t valid = left >= 16 ? kPairs : ((1u << (2 * left)) - 1) & kPairs;
            const uint32_t t = cube.words()[first / 16];
            const uint32_t dc = t & kPairs, one = (t >> 1) & kPairs;
            // Pair by pair, upper bit first, 00 (zero) becomes 01, 10 (one) stays 10, and 01
            // (don't care) becomes 11.
            const uint64_t bits = ((dc | ~one) & valid) | (((dc | one) & valid) << 1);
            uint64_t& word = set[first / 32];
            // The buffer is reused for every cube, so the low half assigns, which wipes the
            // previous cube's word, and the high half is added after it.
            if (first % 32 == 0)
                word = bits;
            else
                word |= bits << 32;
        }
        family->add_words(set.data());
    }
    return family;
}

CubeList espresso_to_cover(const SetFamily& family)
{
    uint32_t n = static_cast<uint32_t>(family.variables());
    CubeList cover(n);
    cover.cubes.reserve(static_cast<size_t>(family.count()));
    TernaryVector scratch(n);
    for (int k = 0; k < family.count(); ++k) {
        for (uint32_t i = 0; i < n; ++i) {
            int code = family.value(k, static_cast<int>(i));
            scratch.set(i, code == SIS_VALUE_0 ? 0 : code == SIS_VALUE_1 ? 1 : 2);
        }
        cover.cubes.push_back(TernaryVector::copy(scratch));
    }
    return cover;
}
