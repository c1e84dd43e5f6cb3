#pragma once
// Evaluators of the expansion, by group of kinds. Each rewrites `e`, the
// node the environment is evaluating.
#include "veliq/veliq_environment.h"
#include "veliq/veliq_expr.h"

// Variables, let, set literals and the five binders.
void veliq_evaluate_binding(VeliqEnvironment& env, VeliqExpr& e);
// Kinds 36, 37 and 46 to 69.
void veliq_evaluate_operator(VeliqEnvironment& env, VeliqExpr& e);
// Kinds 10 to 35 and 38 to 45, over the environment's model.
void veliq_evaluate_model_node(VeliqEnvironment& env, VeliqExpr& e);

// Sorts a set by veliq_value_less and removes duplicates.
void veliq_make_set(std::vector<VeliqExpr>& values);
