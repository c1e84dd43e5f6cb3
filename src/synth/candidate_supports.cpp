#include <algorithm>

#include "logic/cover_operations.h"
#include "runtime/exit_status.h"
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

CubeList SynthesisTask::candidate_supports(const CubeList& difference_sets)
{
    if (difference_sets.cubes.empty())
        return CubeList(model().dummies_begin, true);
    CubeList supports = unate_cover_complement(difference_sets);
    if (run_stopped())
        return CubeList(difference_sets.variable_count);
    std::sort(supports.cubes.begin(), supports.cubes.end(), support_less);
    if (!supports.cubes.empty()) {
        const uint32_t k = specified_positions(supports.cubes.front());
        while (specified_positions(supports.cubes.back()) > k + 1)
            supports.cubes.pop_back();
    }
    supports.variable_count = difference_sets.variable_count;
    return supports;
}
