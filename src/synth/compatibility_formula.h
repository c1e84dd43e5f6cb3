#pragma once
// The formula of the compatibility tests of candidate insertions for one
// STG and one support: its configuration (events outside the support count
// as dummy) and the support signals' values there, encoded once for the
// tests of every sub-function over that support. What the tests of one
// sub-function add goes in groups deleted after them.
#include <cstdint>

#include "boolean/literal.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "runtime/solver_kind.h"

struct CompatibilityFormula {
    CompatibilityFormula(SolverKind solver, bool restrict_branching)
        : formula(solver, restrict_branching, false)
    {
    }
    CompatibilityFormula(const CompatibilityFormula&) = delete;
    CompatibilityFormula& operator=(const CompatibilityFormula&) = delete;

    SatFormula formula;
    ConfigurationVariables block;
    // The support signals' values, in the support's order.
    LiteralVector codes;
    // The variables of the configuration and the values.
    uint32_t base_variables = 0;
};
