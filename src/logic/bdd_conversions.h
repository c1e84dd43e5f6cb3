#pragma once
// Passing functions between BDDs, cubes, covers and expressions.
#include <string>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/cube_list.h"
#include "logic/logic_expr.h"

using kxbdd::BddHandle;

// By the variable index of the top nodes (a constant's is 65535: last).
bool bdd_index_less(const BddHandle& a, const BddHandle& b);

// By the current level of the top variables (a constant's is 65535).
struct bdd_level_less {
    bool operator()(const BddHandle& a, const BddHandle& b) const;
};

// True when f is a single cube, with `literals` (emptied first) set to its
// literals by variable index, a negative one as the complemented projection.
// A constant gives true and no literals.
bool bdd_cube_literals(const BddHandle& f, std::vector<BddHandle>& literals);

// AND of all handles (one for none).
BddHandle bdd_conjunction(const std::vector<BddHandle>& handles);

// Position j of a cube stands for variables[j].
BddHandle cube_to_bdd(const TernaryVector& cube, const std::vector<BddHandle>& variables);
BddHandle cover_to_bdd(const CubeList& cover, const std::vector<BddHandle>& variables);

// support := the support variables of f, ascending; cover := a minimised
// exact cover of f whose position j is support[j], sorted by cube_less.
void bdd_to_min_cover(const BddHandle& f, CubeList& cover, std::vector<BddHandle>& support);

// Factored expression of f over the names "v" + variable index.
LogicExpr bdd_to_expression(const BddHandle& f);
std::string bdd_to_string(const BddHandle& f);
unsigned bdd_literal_count(const BddHandle& f);

// Projections of the variables first .. first + n - 1 (created when new).
std::vector<BddHandle> bdd_variables(unsigned first, unsigned n);
