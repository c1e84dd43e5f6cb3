// The built-in cost measures of BREL and the default cost handling.
#include <cstdlib>

#include "boolean/bdd_operations.h"
#include "logic/bdd_conversions.h"
#include "logic/brel.h"
#include "runtime/runtime.h"

using namespace kxbdd;

// Puts the value in its own heap cell, which the caller then owns. checked_malloc pairs with the
// free in brel_default_release_cost, so a cost made here has to be released that way and not with
// delete.
double* brel_new_cost(double value)
{
    auto* cost = static_cast<double*>(checked_malloc(sizeof(double)));
    *cost = value;
    return cost;
}

void brel_default_release_cost(double* cost, void* /*user_data*/)
{
    free(cost);
}

// A null cost stands for "no solution yet" and ranks above every number, so the first real cost
// beats an unset bound. The test on a comes first, so two nulls give 1, not 0.
int brel_default_compare_costs(const double* a, const double* b, void* /*user_data*/)
{
    if (!a)
        return 1;
    if (!b)
        return -1;
    if (*a < *b)
        return -1;
    if (*a == *b)
        return 0;
    return 1;
}

namespace {

// An empty handle, an output without a function, counts as zero nodes, so the sums below can run
// over partly filled vectors.
unsigned node_count(const BddHandle& f)
{
    return f.is_empty() ? 0 : bdd_node_count(f);
}

// Factored literal count; an output that is a plain input needs no node.
double* literal_cost(BddManager*, const BddHandle* functions, unsigned count, void*)
{
    double sum = 0.0;
    for (unsigned i = 0; i < count; ++i) {
        const BddHandle& f = functions[i];
        if (f.is_empty() || f.is_constant())
            continue;
        // Only the uncomplemented input matches here; an inverted input goes on to the literal
        // count. Constants have to be gone before this line, since they have no top variable.
        if (f == BddHandle::variable(f.top_index()))
            continue;
        sum += bdd_literal_count(f);
    }
    return brel_new_cost(sum);
}

// Adds the sizes output by output, so a node used by two outputs counts twice; shared_cost counts
// it once.
double* node_cost(BddManager*, const BddHandle* functions, unsigned count, void*)
{
    double sum = 0.0;
    for (unsigned i = 0; i < count; ++i)
        sum += node_count(functions[i]);
    return brel_new_cost(sum);
}

// Every internal node is a multiplexer (2), or a simple gate (1) when one
// cofactor implies the other.
double* gate_cost(BddManager*, const BddHandle* functions, unsigned count, void*)
{
    double sum = 0.0;
    for (unsigned i = 0; i < count; ++i) {
        if (functions[i].is_empty())
            continue;
        for (const BddHandle& node : bdd_nodes(functions[i])) {
            if (node.is_constant())
                continue;
            BddHandle high = node.then_child();
            // The else edge may carry a complement mark, so the negation is applied here to get
            // the real cofactor before the two are compared.
            BddHandle low =
                node.else_is_complemented() ? bdd_not(node.else_child()) : node.else_child();
            // For a AND b the node of a has cofactors b and 0; 0 implies b, so it adds 1. For a
            // XOR b they are b' and b, neither implies the other, and the node adds 2.
            sum += (bdd_leq(high, low) || bdd_leq(low, high)) ? 1.0 : 2.0;
        }
    }
    return brel_new_cost(sum);
}

double* shared_cost(BddManager*, const BddHandle* functions, unsigned count, void*)
{
    std::vector<BddHandle> present;
    for (unsigned i = 0; i < count; ++i)
        if (!functions[i].is_empty())
            present.push_back(functions[i]);
    return brel_new_cost(bdd_sharing_size(present));
}

// Squaring favours balanced outputs: sizes 3 and 5 give 9 + 25 = 34, while 4 and 4 give 32 for the
// same total.
double squared_sizes(const BddHandle* functions, unsigned count)
{
    double sum = 0.0;
    for (unsigned i = 0; i < count; ++i) {
        double size = node_count(functions[i]);
        sum += size * size;
    }
    return sum;
}

double* squared_cost(BddManager*, const BddHandle* functions, unsigned count, void*)
{
    return brel_new_cost(squared_sizes(functions, count));
}

// Each constant output adds one more multiple of the squared sum: a sum of 34 with one constant
// output costs 68. Empty slots are not counted as constants.
double* squared_constant_cost(BddManager*, const BddHandle* functions, unsigned count, void*)
{
    unsigned constants = 0;
    for (unsigned i = 0; i < count; ++i)
        if (!functions[i].is_empty() && functions[i].is_constant())
            ++constants;
    return brel_new_cost(squared_sizes(functions, count) * (1.0 + constants));
}

}  // namespace

// A number outside 0 to 5 gives a null pointer, so the caller has to test the result before
// calling it.
BrelCostFunction brel_builtin_cost(int measure)
{
    switch (measure) {
        case 0:
            return literal_cost;
        case 1:
            return node_cost;
        case 2:
            return gate_cost;
        case 3:
            return shared_cost;
        case 4:
            return squared_cost;
        case 5:
            return squared_constant_cost;
        default:
            return nullptr;
    }
}
