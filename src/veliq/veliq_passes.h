#pragma once
// The two passes that the expansion runs on every node before evaluating
// it: expanding the eager children, and turning the node into a fail when
// one of them failed.
#include <functional>
#include <string>

#include "veliq/veliq_expr.h"

// Calls `f` on each eager child of `node`, in order.
void veliq_pre_expand_children(VeliqExpr& node, const std::function<void(VeliqExpr&)>& f);

// Replaces `node` by a fail when one of its eager children is a fail.
void veliq_propagate_fail(VeliqExpr& node);

// The message of a fail value.
const std::string& veliq_fail_message(const VeliqExpr& fail);

// "Non-static fail: " followed by the printed fail.
VeliqExpr veliq_non_static_fail(const VeliqExpr& fail);
