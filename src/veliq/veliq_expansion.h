#pragma once
// What the reachability checks do with a parsed predicate before encoding
// it: expand over the model, normalise, and report a fail.
#include "veliq/veliq_environment.h"
#include "veliq/veliq_expr.h"
#include "veliq/veliq_normalise.h"

// Expands `root` in place in an environment over `model` (destroyed before
// returning), then normalises it.
template <class Model>
void expand_and_normalise_veliq_predicate(const Model& model, VeliqExpr& root)
{
    {
        VeliqEnvironment env(model);
        env.expand(root);
    }
    normalise_veliq_predicate(root);
}

// A fail root is reported as "failed to expand reachability expression:"
// with its message on the next line (exit status 2); returns whether it was
// a fail.
bool report_veliq_expansion_fail(const VeliqExpr& root);
