/*
 * Decides whether a finished resolution still holds when the states after dummies are visible. If
 * the dummy cut-offs of the given prefix leave its checks reliable, the answer is an immediate
 * true. Otherwise the STG is unfolded again, passed through check_stg and searched for a CSC
 * conflict, and a failure at one of these stages makes the answer false.
 */
#include "resolve/dummy_state_check.h"

#include <memory>

#include "check/conflict_core.h"
#include "check/csc_checker.h"
#include "model/stg_check.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "unfold/dummy_chain_unfolding.h"
#include "unfold/prefix_unfolder.h"

namespace {

// The CSC check of a prefix whose STG the resolution task has reported on.
class ResolvedCscChecker : public CscChecker {
public:
    ResolvedCscChecker(StgPrefix& prefix, const Options& resolved)
        : CscChecker(prefix, resolved, Unreported{})
    {
    }
};

}  // namespace

bool resolution_holds_after_dummies(const StgPrefix& prefix, const Options& options)
{
    if (!dummy_cutoffs_make_checks_unreliable(prefix))
        return true;
    StgPrefix fresh;
    bool shown = false;
    {
        const UnfolderOptions o = reunfolding_options();
        PrefixUnfolder unfolder(prefix, o);
        unfolder.run();
        // A null result means that no second unfolding replaces the first, so the first one is
        // judged.
        std::unique_ptr<PrefixUnfolder> again = unfold_keeping_dummy_chains(unfolder, o);
        PrefixUnfolder& used = again ? *again : unfolder;
        shown = !used.hides_states_after_dummies();
        // The prefix is moved out here because both unfolders are destroyed at the end of this
        // block.
        if (shown)
            fresh = used.take_prefix();
    }
    if (raise_exit_status(0) >= STATUS_ERROR)
        return false;
    if (!shown) {
        report_warning(
            "the STG could not be checked for CSC conflicts on a prefix that keeps the "
            "states after dummies: that prefix grows past four times the events of this one");
        return false;
    }
    if (!check_stg(fresh))
        return false;
    Options resolved = options;
    // A single conflict is enough to refute the resolution, so the search is limited to one
    // solution.
    resolved.all_solutions = 1;
    resolved.min_cost = 0;
    ResolvedCscChecker checker(fresh, resolved);
    checker.run();
    // An empty solution list after a failed search would prove nothing, so the status is tested
    // first.
    if (raise_exit_status(0) >= STATUS_ERROR)
        return false;
    if (!checker.solutions().items.empty()) {
        report_warning(
            "the STG has a CSC conflict in a state after dummies that the cut-offs of this "
            "prefix hid");
        return false;
    }
    return true;
}
