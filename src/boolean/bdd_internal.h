#pragma once
// Shared by the .cpp files of the BDD layer only.
#include <cstdint>

#include "boolean/bdd_handle.h"

namespace kxbdd {

// Records an invalid-argument error and ends the process as report_bdd_error.
[[noreturn]] void report_invalid_bdd_argument();

// Complement mark of a manager node: its value with every variable at 1 is 0.
bool node_is_complemented(int node);

// The node is a conjunction of literals (the constant one included).
bool node_is_cube(int node);

// Raw view of manager nodes for the recursive operations. The children of a
// node stay alive while the node is referenced.
unsigned node_level(int node);  // kBddConstantIndex for a constant
int node_low(int node);
// Variable index at a level (the identity while no reordering is enabled).
unsigned level_variable(unsigned level);
int node_high(int node);
// The node at `level` for the variable there: ite(variable, high, low).
BddHandle make_bdd_node(unsigned level, const BddHandle& high, const BddHandle& low);
// Cofactor of f by the variable at `level` when f's top variable is there,
// else f itself (f does not depend on it from above).
BddHandle top_cofactor(const BddHandle& f, unsigned level, bool value);

// Key of a pair of nodes for per-call caches.
inline uint64_t node_pair_key(int a, int b)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

}  // namespace kxbdd
