/*
 * Holds the parts of the deadlock check that do not depend on the checker's template base, and
 * builds the two prefix checkers. DeadlockCheckerBase passes its options through deadlock_options
 * before its own base sees them, then counts the cut-off events for the warning.
 */
#include "check/deadlock_checker.h"

#include "check/result_output.h"
#include "runtime/messages.h"
#include "runtime/options.h"

// Works on its own copy, so the caller's options keep their dummy settings.
Options deadlock_options(Options options)
{
    options.no_max_dummies = false;
    options.enable_via_dummies = false;
    return options;
}

void warn_if_no_cutoffs(uint32_t cutoff_count)
{
    // A single cut-off event is enough to suppress the warning.
    if (cutoff_count == 0)
        report_warning(
            "the prefix has no cut-off events; if they were discarded by the unfolder then false deadlocks could "
            "have been introduced");
}

std::unique_ptr<PnPrefixDeadlockChecker> construct_pn_prefix_deadlock_checker(PnPrefix& prefix,
                                                                              Options options)
{
    return std::make_unique<PnPrefixDeadlockChecker>(prefix, std::move(options));
}

std::unique_ptr<StgDeadlockChecker> construct_stg_deadlock_checker(StgPrefix& prefix,
                                                                   Options options)
{
    return std::make_unique<StgDeadlockChecker>(prefix, std::move(options));
}

void report_deadlock_verdict(SatProblem& task, const std::string& output_file_name)
{
    write_check_result(task, output_file_name, kDeadlockFoundText, kDeadlockNoneText);
}
