// Irredundant sums of products inside an interval lower <= f <= upper, by
// the classic recursion: the cubes that need the top variable's literal are
// found in each cofactor, the rest in the part that both cofactors share.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "boolean/bdd_internal.h"
#include "boolean/bdd_manager.h"
#include "boolean/bdd_operations.h"

namespace kxbdd {
namespace {

struct CubeLiteral {
    unsigned level;
    bool value;
};
using Cube = std::vector<CubeLiteral>;

struct IsopResult {
    BddHandle function;
    std::shared_ptr<const std::vector<Cube>> cubes;  // only when asked for
};

// run returns a function between lower and upper as a disjunction of cubes. It needs lower <=
// upper, which isop checks once and each recursive interval preserves.
class Isop {
public:
    explicit Isop(bool with_cubes) : with_cubes_(with_cubes) {}

    IsopResult run(const BddHandle& lower, const BddHandle& upper)
    {
        // Nothing has to be covered, so there are no cubes; with upper at one, a single cube
        // without literals covers everything. Past both tests neither bound is constant, so the
        // level below belongs to a real variable.
        if (lower.is_zero())
            return IsopResult{lower, cubes_of({})};
        if (upper.is_one())
            return IsopResult{upper, cubes_of({Cube{}})};
        uint64_t key = node_pair_key(lower.node(), upper.node());
        auto found = cache_.find(key);
        if (found != cache_.end())
            return found->second;
        unsigned level = std::min(node_level(lower.node()), node_level(upper.node()));
        BddHandle l1 = top_cofactor(lower, level, true), l0 = top_cofactor(lower, level, false);
        BddHandle u1 = top_cofactor(upper, level, true), u0 = top_cofactor(upper, level, false);
        // Minterms that only a cube with the literal can cover.
        IsopResult r0 = run(bdd_and_not(l0, u1), u0);
        IsopResult r1 = run(bdd_and_not(l1, u0), u1);
        // What r0 and r1 leave uncovered. A minterm of l0 outside u1 is already in r0, and
        // likewise for l1, so the remainder fits under both u0 and u1 and needs no literal. For
        // lower = upper = x0 OR x1, r0 is empty, r1 yields the cube x0, and rest is x1, giving the
        // cubes x0 and x1.
        BddHandle rest = bdd_or(bdd_and_not(l0, r0.function), bdd_and_not(l1, r1.function));
        IsopResult shared = run(rest, bdd_and(u0, u1));
        IsopResult result;
        result.function = bdd_or(make_bdd_node(level, r1.function, r0.function), shared.function);
        if (with_cubes_) {
            std::vector<Cube> cubes;
            for (const auto& [part, value] : {std::pair{&r0, false}, std::pair{&r1, true}}) {
                // Each cube is copied because the list may be shared with other results. The
                // literal goes in front, so a cube's literals run in ascending level.
                for (Cube cube : *part->cubes) {
                    cube.insert(cube.begin(), CubeLiteral{level, value});
                    cubes.push_back(std::move(cube));
                }
            }
            cubes.insert(cubes.end(), shared.cubes->begin(), shared.cubes->end());
            result.cubes = cubes_of(std::move(cubes));
        }
        cache_.emplace(key, result);
        return result;
    }

private:
    std::shared_ptr<const std::vector<Cube>> cubes_of(std::vector<Cube> cubes)
    {
        if (!with_cubes_)
            return nullptr;
        return std::make_shared<const std::vector<Cube>>(std::move(cubes));
    }

    bool with_cubes_;
    std::unordered_map<uint64_t, IsopResult> cache_;
};

IsopResult isop(const BddHandle& lower, const BddHandle& upper, bool with_cubes)
{
    if (lower.is_empty() || upper.is_empty() || !bdd_leq(lower, upper))
        report_invalid_bdd_argument();
    return Isop(with_cubes).run(lower, upper);
}

}  // namespace

BddHandle bdd_isop(const BddHandle& lower, const BddHandle& upper)
{
    return isop(lower, upper, false).function;
}

std::vector<BddCube> bdd_isop_cubes(const BddHandle& lower, const BddHandle& upper)
{
    IsopResult result = isop(lower, upper, true);
    unsigned count = bdd_variable_count();
    std::vector<BddCube> cubes;
    for (const Cube& cube : *result.cubes) {
        // A value is 0 or 1 for a literal and 2 for an absent variable. Positions are variable
        // indices, hence the translation from levels.
        BddCube values(count, 2);
        for (const CubeLiteral& literal : cube)
            values[static_cast<size_t>(level_variable(literal.level))] = literal.value ? 1 : 0;
        cubes.push_back(std::move(values));
    }
    return cubes;
}

std::string bdd_cover_text(const BddHandle& lower, const BddHandle& upper)
{
    // With two variables in index order, x0 OR x1 gives the lines "1- 1" and "-1 1". The constant
    // zero has no cubes and gives an empty text.
    std::string text;
    for (const BddCube& cube : bdd_isop_cubes(lower, upper)) {
        for (uint8_t value : cube)
            text += value == 0 ? '0' : value == 1 ? '1' : '-';
        text += " 1\n";
    }
    return text;
}

void bdd_print_cover(FILE* stream, const BddHandle& f)
{
    // Equal bounds leave f as the only function in the interval, so the cover is exact.
    std::string text = bdd_cover_text(f, f);
    fputs(text.c_str(), stream);
    fflush(stream);
}

}  // namespace kxbdd
