#pragma once
// VELIQ text of an expression, with as few parentheses as precedence and
// associativity allow, so that a parsed predicate prints back into text that
// parses into an equal tree (strings are written without escapes).
#include <string>

#include "veliq/veliq_expr.h"

enum VeliqAssociativity : uint8_t {
    VELIQ_ASSOC_NONE,
    VELIQ_ASSOC_LEFT,
    VELIQ_ASSOC_RIGHT,
};

// Print precedence (higher binds tighter, 88 to 100) and associativity.
int veliq_print_precedence(VeliqExprKind kind);
VeliqAssociativity veliq_print_associativity(VeliqExprKind kind);

// Never fails; works without recursion on deep trees.
std::string veliq_expr_to_string(const VeliqExpr& e);
