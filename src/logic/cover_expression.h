#pragma once
// Covers as sum-of-products texts and as factored expressions.
#include <string>
#include <vector>

#include "boolean/cube_list.h"
#include "logic/logic_expr.h"
#include "sis/network.h"

// " a c' + b": every cube a blank and its literals (name, "'" for 0) in
// position order, cubes joined by " +"; " 1" for the all-don't-care cube,
// "0" for the empty cover. Without names, position j is "x" + j.
std::string cover_to_sop_text(const CubeList& cover,
                              const std::vector<std::string>* names = nullptr);

// The factored expression of the cover's function (of its complement when
// negated); literal names as in cover_to_sop_text. The names are never
// parsed: any text may be a name.
LogicExpr cover_to_expression(const CubeList& cover,
                              const std::vector<std::string>* names = nullptr,
                              bool negated = false);

// One node of a factored form of the node, negated when asked.
LogicExpr factored_form_to_expr(const SisNode* node, const FactorNode* form, bool negated);

// The last node of internal type in the network's node list, or null.
SisNode* network_last_internal_node(const SisNetwork& network);
