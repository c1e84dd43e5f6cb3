#pragma once
// The cost callbacks that -T hands to the Boolean-relation solver; the user
// data is the LogicDecompositionTask.
#include "logic/brel.h"

// Node counts of the functions that are neither constants nor literals.
double* brel_easy_cost(BddManager* manager, const BddHandle* functions, unsigned count, void* task);
// LogicDecompositionTask::brel_solution_cost of the functions.
double* brel_exact_cost(BddManager* manager, const BddHandle* functions, unsigned count,
                        void* task);
