#include <algorithm>

#include "logic/hitting_sets.h"
#include "synth/candidate_supports.h"
#include "synth/synthesis_task.h"

namespace {

uint32_t specified_positions(const TernaryVector& cube)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < cube.variable_count(); ++i)
        if (cube.get(i) != 2)
            ++count;
    return count;
}

// Three-way bit-vector comparison: at the lowest differing bit the vector
// with the bit set is the greater.
int compare_bits(const TernaryVector& a, const TernaryVector& b)
{
    if (a.bit_count() != b.bit_count())
        return a.bit_count() < b.bit_count() ? -1 : 1;
    for (uint32_t w = 0; w < a.word_count(); ++w) {
        const uint32_t x = a.words()[w] ^ b.words()[w];
        if (x != 0)
            return (a.words()[w] & (x & (~x + 1))) != 0 ? 1 : -1;
    }
    return 0;
}

}  // namespace

bool support_less(const TernaryVector& a, const TernaryVector& b)
{
    const uint32_t na = specified_positions(a);
    const uint32_t nb = specified_positions(b);
    if (na != nb)
        return na < nb;
    return compare_bits(a, b) < 0;
}

CubeList smallest_supports(const CubeList& difference_sets)
{
    // Every minimal hitting set of the difference sets is a support; only
    // those of at most one signal more than the smallest are kept.
    CubeList supports = small_minimal_hitting_sets(difference_sets, 1);
    std::sort(supports.cubes.begin(), supports.cubes.end(), support_less);
    return supports;
}

CubeList SynthesisTask::candidate_supports(const CubeList& difference_sets)
{
    if (difference_sets.cubes.empty())
        return CubeList(model().dummies_begin, true);
    return smallest_supports(difference_sets);
}
