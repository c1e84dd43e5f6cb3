#pragma once
// Algebraic factoring of sums of products into factored forms.

#include "sis/network.h"

// Factors the node's sum of products and attaches the form to the node
// (replacing an earlier one). Deterministic.
void factor(SisNode* node);
// The node's factored form, or null before factor.
const FactorNode* node_factored_form(const SisNode* node);
// Factored form of a cover directly; leaf indices are variable positions.
FactorPtr factor_cover(const SetFamily& cover);
// Number of leaves of a factored form.
int factor_num_literal(const FactorNode& form);
// Factored literal count of a node (factors it first when it has no form).
int node_factored_literal_count(SisNode* node);
