/*
 * Reports the message of a fail found at the root; one deeper in the tree is not looked for.
 */
#include "veliq/veliq_expansion.h"

#include "runtime/messages.h"
#include "veliq/veliq_passes.h"

bool report_veliq_expansion_fail(const VeliqExpr& root)
{
    if (root.kind() != VELIQ_FAIL)
        return false;
    report_error("failed to expand reachability expression:\n" + veliq_fail_message(root));
    return true;
}
