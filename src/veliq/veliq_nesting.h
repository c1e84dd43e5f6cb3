#pragma once
// How deeply a parsed predicate is nested. Left-deep chains of one
// left-associative operator group (`&`, `|`, `^`, `<->`, `+ - \`, `* / %`)
// are expanded, normalised and encoded without recursion per operand, so a
// chain counts as one level; every other parent-child step is a level.
#include <cstdint>
#include <string>

#include "veliq/veliq_expr.h"

// The deepest nesting a predicate may have: far above any written by hand,
// and within what the recursive parts of the expansion and the encoder can
// take on an 8 MiB stack even in a sanitizer build (nested quantifiers, the
// hungriest, need about half of it there).
inline constexpr uint32_t kVeliqMaxNesting = 250;

// The number of levels on the deepest path from the root (the root is
// level 1).
uint32_t veliq_nesting_depth(const VeliqExpr& root);

// "the predicate is nested more than N levels deep"
std::string veliq_nesting_message();

// False, after reporting that message as an error, when `root` is nested
// more than kVeliqMaxNesting levels deep.
bool check_veliq_nesting(const VeliqExpr& root);
