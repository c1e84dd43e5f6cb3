#include <algorithm>
#include <set>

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

bool complete_for_supports(CubeList& sets,
                           const std::function<SupportAnswer(const std::vector<uint32_t>&)>& ask)
{
    // The supports of the sets found so far are those of all the sets once
    // each of them meets every set: a support that two states, alike on
    // it, show to miss one gives that set (their difference shrunk), and
    // one that no such states exist for is a support of the function. A
    // minimal hitting set of a part of the sets that meets them all is a
    // minimal one of all of them, so the smallest come out the same and
    // so does the list cut past one more than the smallest.
    auto meets_every_set = [&](const std::vector<uint32_t>& support) {
        for (const TernaryVector& set : sets.cubes) {
            bool meets = false;
            for (uint32_t t : support)
                meets = meets || set.get(t) == 0;
            if (!meets)
                return false;
        }
        return true;
    };
    std::set<std::vector<uint32_t>> certified;
    bool grown = true;
    while (grown) {
        grown = false;
        const CubeList supports = smallest_supports(sets);
        for (const TernaryVector& cube : supports.cubes) {
            std::vector<uint32_t> support;
            for (uint32_t t = 0; t < cube.variable_count(); ++t)
                if (cube.get(t) == 1)
                    support.push_back(t);
            if (certified.count(support) != 0 || !meets_every_set(support))
                continue;
            switch (ask(support)) {
                case SupportAnswer::kMeetsAll:
                    certified.insert(std::move(support));
                    break;
                case SupportAnswer::kSetAdded:
                    grown = true;
                    break;
                case SupportAnswer::kStopped:
                    return false;
            }
        }
    }
    return true;
}
