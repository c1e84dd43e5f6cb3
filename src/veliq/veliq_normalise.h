#pragma once
// Normal form of an expanded predicate: negations pushed down to atoms and
// variables, nested AND/OR/XOR/set lists flattened, negated XOR operands
// cancelled in pairs, lets of variables and negations substituted.
#include "veliq/veliq_expr.h"

// Rewrites `root` in place; a fail or a Boolean constant is left alone.
void normalise_veliq_predicate(VeliqExpr& root);
