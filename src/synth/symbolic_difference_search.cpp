#include "synth/symbolic_difference_search.h"

#include <algorithm>
#include <utility>

#include "boolean/bdd_operations.h"
#include "synth/candidate_supports.h"

using kxbdd::BddHandle;

SymbolicDifferenceSearch::SymbolicDifferenceSearch(BddHandle first, BddHandle second,
                                                   std::vector<unsigned> variables,
                                                   std::vector<bool> alike)
    : first_(std::move(first)),
      second_(std::move(second)),
      variables_(std::move(variables)),
      fixed_(std::move(alike))
{
}

namespace {

// Past this many signals left free, a question makes the first side's
// projection.
constexpr uint32_t kFewFree = 32;

uint8_t cube_value(const kxbdd::BddCube& cube, unsigned v)
{
    return v < cube.size() ? cube[v] : 2;
}

// The cube of the literals (variable, value), made from the last variable
// up so that each literal goes on top.
BddHandle literal_cube(std::vector<std::pair<unsigned, bool>> literals)
{
    std::sort(literals.begin(), literals.end());
    BddHandle cube = BddHandle::constant(true);
    for (auto it = literals.rbegin(); it != literals.rend(); ++it) {
        const BddHandle x = BddHandle::variable(it->first);
        cube = kxbdd::bdd_and(it->second ? x : kxbdd::bdd_not(x), cube);
    }
    return cube;
}

}  // namespace

bool SymbolicDifferenceSearch::pair_alike_on(const std::vector<bool>& alike,
                                             std::vector<uint32_t>* difference) const
{
    const uint32_t n = static_cast<uint32_t>(variables_.size());
    std::vector<std::pair<unsigned, bool>> free_literals;
    for (uint32_t i = 0; i < n; ++i)
        if (!alike[i] && !fixed_[i])
            free_literals.emplace_back(variables_[i], true);
    const uint32_t free_count = static_cast<uint32_t>(free_literals.size());
    const BddHandle free = literal_cube(std::move(free_literals));
    // Codes of the two sides alike on the signals kept: the first's
    // projection meets the second. The projection onto few signals is
    // small and made; onto most, the walk over both sides makes nothing.
    // The walk's model gives the values of the signals kept.
    kxbdd::BddCube shared, one;
    kxbdd::BddCube* witness = difference ? &shared : nullptr;
    const bool met = free_count > kFewFree
                         ? kxbdd::bdd_exist_meets(kxbdd::bdd_exist_abstract(first_, free),
                                                  BddHandle::constant(true), second_, witness)
                         : kxbdd::bdd_exist_meets(first_, free, second_, witness);
    if (!met)
        return false;
    if (difference == nullptr)
        return true;
    // A code of the first side with those values on the alike signals, and
    // the code of the second nearest to it: one signal after the other
    // takes the first's value where the second side allows it.
    std::vector<std::pair<unsigned, bool>> kept_values;
    for (uint32_t i = 0; i < n; ++i)
        if (alike[i] || fixed_[i])
            kept_values.emplace_back(variables_[i], cube_value(shared, variables_[i]) == 1);
    const BddHandle fixed_values = literal_cube(std::move(kept_values));
    kxbdd::bdd_first_cube(kxbdd::bdd_and(first_, fixed_values), one);
    BddHandle near = kxbdd::bdd_and(second_, fixed_values);
    difference->clear();
    for (uint32_t i = 0; i < n; ++i) {
        if (alike[i] || fixed_[i])
            continue;
        const BddHandle x = BddHandle::variable(variables_[i]);
        const bool a = cube_value(one, variables_[i]) == 1;
        const BddHandle same = kxbdd::bdd_and(near, a ? x : kxbdd::bdd_not(x));
        if (same.is_zero())
            difference->push_back(i);
        else
            near = same;
    }
    return true;
}

std::vector<uint32_t> SymbolicDifferenceSearch::minimal_difference(
    const std::vector<bool>& alike) const
{
    std::vector<uint32_t> difference;
    pair_alike_on(alike, &difference);
    // Each signal dropped in turn: a pair alike outside the rest gives a
    // difference inside it. A signal that could not go cannot go from a
    // part either (fewer pairs are alike outside less), so one turn each
    // leaves a difference of which no signal can go: no pair's difference
    // lies inside it.
    const uint32_t n = static_cast<uint32_t>(variables_.size());
    std::vector<uint32_t> smaller;
    for (size_t k = 0; k < difference.size();) {
        std::vector<bool> outside(n, true);
        for (size_t j = 0; j < difference.size(); ++j)
            if (j != k)
                outside[difference[j]] = false;
        if (pair_alike_on(outside, &smaller))
            difference.swap(smaller);  // holds the k kept before
        else
            ++k;
    }
    return difference;
}

CubeList SymbolicDifferenceSearch::run_for_supports()
{
    const uint32_t n = static_cast<uint32_t>(variables_.size());
    CubeList sets(n);
    const std::vector<bool> none(n, false);
    if (!pair_alike_on(none, nullptr))
        return sets;
    // A set is added unless it is empty: two codes alike on every signal,
    // a conflict, whatever else was found.
    auto add = [&](const std::vector<uint32_t>& difference) {
        TernaryVector cube(n);
        for (uint32_t t = 0; t < n; ++t)
            cube.set(t, 2);
        if (difference.empty()) {
            sets.cubes.assign(1, cube);
            return false;
        }
        for (uint32_t t : difference)
            cube.set(t, 0);
        sets.cubes.push_back(std::move(cube));
        return true;
    };
    if (!add(minimal_difference(none)))
        return sets;
    complete_for_supports(sets, [&](const std::vector<uint32_t>& support) {
        std::vector<bool> alike(n, false);
        for (uint32_t t : support)
            alike[t] = true;
        if (!pair_alike_on(alike, nullptr))
            return SupportAnswer::kMeetsAll;
        return add(minimal_difference(alike)) ? SupportAnswer::kSetAdded : SupportAnswer::kStopped;
    });
    return sets;
}
