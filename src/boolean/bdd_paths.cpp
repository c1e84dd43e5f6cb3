// Cubes of the paths of a BDD: enumeration, the first path, a shortest one
// and the cheapest by weighted variables.
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/bdd_internal.h"
#include "boolean/bdd_manager.h"
#include "boolean/bdd_operations.h"

namespace kxbdd {
namespace {

void require(const BddHandle& f)
{
    if (f.is_empty())
        report_invalid_bdd_argument();
}

// The one cube is shared by the whole walk: an entry is 0 or 1 while its variable lies on the
// current path and goes back to 2 on the way out. Variables that a path skips therefore stay free
// in the copy pushed at the constant one.
void collect_paths(int node, BddCube& cube, std::vector<BddCube>& out)
{
    if (node == 0)
        return;
    if (node == 1) {
        out.push_back(cube);
        return;
    }
    size_t index = level_variable(node_level(node));
    cube[index] = 0;
    collect_paths(node_low(node), cube, out);
    cube[index] = 1;
    collect_paths(node_high(node), cube, out);
    cube[index] = 2;
}

constexpr unsigned kNoPath = std::numeric_limits<unsigned>::max();

// Literal count of a shortest path to the constant one below each node.
class ShortestPaths {
public:
    // Works bottom-up with one cached result per node, so a node reached along several paths is
    // computed once.
    unsigned length(int node)
    {
        if (node == 0)
            return kNoPath;
        if (node == 1)
            return 0;
        auto found = cache_.find(node);
        if (found != cache_.end())
            return found->second;
        unsigned best = std::min(length(node_high(node)), length(node_low(node)));
        // The test keeps kNoPath from wrapping around to 0 when 1 is added, which would make a
        // dead end look like the shortest path.
        unsigned result = best == kNoPath ? kNoPath : best + 1;
        cache_.emplace(node, result);
        return result;
    }

private:
    std::unordered_map<int, unsigned> cache_;
};

}  // namespace

std::vector<BddCube> bdd_path_cubes(const BddHandle& f)
{
    require(f);
    std::vector<BddCube> cubes;
    BddCube cube(bdd_variable_count(), 2);
    collect_paths(f.node(), cube, cubes);
    return cubes;
}

bool bdd_first_cube(const BddHandle& f, BddCube& cube)
{
    require(f);
    cube.assign(bdd_variable_count(), 2);
    if (f.is_zero())
        return false;
    // Without complement edges every node but zero reaches the one.
    int node = f.node();
    while (node > 1) {
        size_t index = level_variable(node_level(node));
        // Taking the else edge unless it leads to zero gives the same cube that collect_paths
        // would push first.
        bool low = node_low(node) != 0;
        cube[index] = low ? 0 : 1;
        node = low ? node_low(node) : node_high(node);
    }
    return true;
}

BddCheapestPaths::BddCheapestPaths(std::vector<bool> weighted) : weighted_(std::move(weighted)) {}

unsigned BddCheapestPaths::cost(const BddHandle& f)
{
    require(f);
    // The cached costs are keyed by node number, so a number must not pass to another function
    // while its cost is kept. Constants have fixed numbers and need no holding.
    if (!f.is_constant())
        held_.push_back(f);
    return node_cost(f.node());
}

unsigned BddCheapestPaths::node_cost(int node)
{
    if (node == 0)
        return kBddNoPath;
    if (node == 1)
        return 0;
    if (const auto found = costs_.find(node); found != costs_.end())
        return found->second;
    const unsigned index = level_variable(node_level(node));
    const unsigned weight = index < weighted_.size() && weighted_[index] ? 1 : 0;
    const unsigned high = node_cost(node_high(node));
    const unsigned low = node_cost(node_low(node));
    // Adding a weight of 1 to kBddNoPath would wrap to 0 and win the minimum, hence the separate
    // case. With high 2, weight 1 and low 4 the result is min(3, 4) = 3.
    const unsigned result = high == kBddNoPath ? low : std::min(high + weight, low);
    costs_.emplace(node, result);
    return result;
}

BddHandle bdd_largest_cube(const BddHandle& f, unsigned* length)
{
    require(f);
    if (length)
        *length = 0;
    if (f.is_zero())
        return f;
    ShortestPaths paths;
    if (length)
        *length = paths.length(f.node());
    std::vector<BddHandle> literals;
    int node = f.node();
    // f is not zero here, and a branch to zero has length kNoPath, so the walk follows the other
    // branch and ends at the constant one.
    while (node > 1) {
        BddHandle x = BddHandle::variable(level_variable(node_level(node)));
        if (paths.length(node_high(node)) <= paths.length(node_low(node))) {
            literals.push_back(x);
            node = node_high(node);
        } else {
            literals.push_back(bdd_not(x));
            node = node_low(node);
        }
    }
    BddHandle cube = BddHandle::constant(true);
    // The literals were gathered from the top level down. Conjoining them from the last to the
    // first puts each new variable above the cube built so far, so a step adds a node on top
    // instead of rebuilding the cube.
    for (auto it = literals.rbegin(); it != literals.rend(); ++it)
        cube = bdd_and(*it, cube);
    return cube;
}

}  // namespace kxbdd
