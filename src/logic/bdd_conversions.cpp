/*
 * Converts between BDDs, ternary cubes, cube covers and factored expressions. Towards BDDs, cubes
 * become conjunctions of literals and covers become disjunctions of those. In the other direction
 * the paths of a BDD are collected as cubes, minimised against their complement and factored, and
 * both the text form and the literal count are built on that result. Cube positions are tied to
 * variables only by the vector passed or returned alongside, so the two must be kept together.
 */
#include "logic/bdd_conversions.h"

#include <algorithm>

#include "boolean/bdd_operations.h"
#include "logic/cover_expression.h"
#include "logic/cover_operations.h"
#include "logic/cube_text.h"

using namespace kxbdd;

// The polarity of a literal plays no part: x and its complement compare as equivalent.
bool bdd_index_less(const BddHandle& a, const BddHandle& b)
{
    return a.top_index() < b.top_index();
}

bool bdd_level_less::operator()(const BddHandle& a, const BddHandle& b) const
{
    return a.top_level() < b.top_level();
}

bool bdd_cube_literals(const BddHandle& f, std::vector<BddHandle>& literals)
{
    literals.clear();
    BddHandle current = f;
    // A non-constant node of a cube has exactly one zero cofactor, and the walk follows the other.
    // For x2 AND NOT x5 with x2 on top, it stores x2, goes on with NOT x5, stores that and stops
    // at one. The constant zero also skips the loop, so callers must tell it from one themselves.
    while (!current.is_constant()) {
        BddHandle x = BddHandle::variable(current.top_index());
        BddHandle then_child = bdd_cofactor(current, x);
        BddHandle else_child = bdd_cofactor(current, bdd_not(x));
        if (!then_child.is_zero() && !else_child.is_zero()) {
            literals.clear();
            return false;
        }
        if (then_child.is_zero()) {
            literals.push_back(bdd_not(x));
            current = else_child;
        } else {
            literals.push_back(x);
            current = then_child;
        }
    }
    // The walk meets variables by level, which need not agree with their index order.
    std::sort(literals.begin(), literals.end(), bdd_index_less);
    return true;
}

BddHandle bdd_conjunction(const std::vector<BddHandle>& handles)
{
    BddHandle result = BddHandle::constant(true);
    for (const BddHandle& h : handles)
        result = bdd_and(result, h);
    return result;
}

BddHandle cube_to_bdd(const TernaryVector& cube, const std::vector<BddHandle>& variables)
{
    BddHandle result = BddHandle::constant(true);
    // Counts down without letting the unsigned j wrap in the body; a cube of width 0 gives one.
    // With variables in BDD order, each literal is added above those already joined.
    for (uint32_t j = cube.variable_count(); j-- > 0;) {
        uint32_t v = cube.get(j);
        // Value 2 leaves the variable free. Such positions are skipped before at(j), which throws
        // when a literal has no matching variable.
        if (v == 2)
            continue;
        const BddHandle& x = variables.at(j);
        result = bdd_and(result, v == 1 ? x : bdd_not(x));
    }
    return result;
}

BddHandle cover_to_bdd(const CubeList& cover, const std::vector<BddHandle>& variables)
{
    require_uniform_width(cover);
    // Needed before work.back(), which is undefined on an empty vector.
    if (cover.cubes.empty())
        return BddHandle::constant(false);
    // Pairwise, level by level, in queue order.
    std::vector<BddHandle> work;
    // n cubes need n - 1 sums, so 2n - 1 entries fit without reallocation.
    work.reserve(2 * cover.cubes.size());
    for (const TernaryVector& cube : cover.cubes)
        work.push_back(cube_to_bdd(cube, variables));
    // Sums join the end of the queue. For cubes a to e the steps are a+b, c+d, e+(a+b), then (c+d)
    // with that. Used entries are emptied so they stop holding their nodes.
    for (size_t i = 1; i < work.size(); i += 2) {
        BddHandle sum = bdd_or(work[i - 1], work[i]);
        work[i - 1] = BddHandle();
        work[i] = BddHandle();
        work.push_back(std::move(sum));
    }
    return work.back();
}

void bdd_to_min_cover(const BddHandle& f, CubeList& cover, std::vector<BddHandle>& support)
{
    support = f.support_variables();
    uint32_t n = static_cast<uint32_t>(support.size());
    if (f.is_constant()) {
        // A constant has no support, so the width is 0 and the flag alone tells one from zero.
        cover = CubeList(0, f.is_one());
        return;
    }
    cover = CubeList(n);
    std::vector<unsigned> indices = f.support_indices();
    for (const BddCube& path : bdd_path_cubes(f)) {
        TernaryVector cube(n);
        // Paths are indexed by variable, cubes by support position: with support indices 2 and 5,
        // position 0 takes path[2] and position 1 takes path[5].
        for (uint32_t j = 0; j < n; ++j)
            cube.set(j, path[indices[j]]);
        cover.cubes.push_back(std::move(cube));
    }
    // The off-set is the full complement, leaving no don't-cares, so minimising cannot change the
    // function.
    CubeList off = cover_complement(cover);
    cover = cover_minimise(cover, off);
}

LogicExpr bdd_to_expression(const BddHandle& f)
{
    CubeList cover;
    std::vector<BddHandle> support;
    bdd_to_min_cover(f, cover, support);
    std::vector<std::string> names;
    for (const BddHandle& x : support)
        names.push_back(std::string("v").append(std::to_string(x.top_index())));
    return cover_to_expression(cover, &names, false);
}

std::string bdd_to_string(const BddHandle& f)
{
    return expr_to_equation(bdd_to_expression(f));
}

unsigned bdd_literal_count(const BddHandle& f)
{
    // Counts literals of the factored form, not BDD nodes, and repeats the whole minimisation on
    // each call.
    return expr_literal_count(bdd_to_expression(f));
}

std::vector<BddHandle> bdd_variables(unsigned first, unsigned n)
{
    std::vector<BddHandle> variables;
    variables.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        variables.push_back(BddHandle::variable(first + i));
    return variables;
}
