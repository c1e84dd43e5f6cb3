/*
 * Builds the deadlock checkers for merged processes; the caller owns the returned checker, and the
 * process is passed by reference, not handed over.
 */
#include "check/merged_deadlock_checker.h"

std::unique_ptr<PnMergedDeadlockChecker> construct_pn_merged_deadlock_checker(
    PnMergedProcess& process, Options options)
{
    return std::make_unique<PnMergedDeadlockChecker>(process, std::move(options));
}

std::unique_ptr<StgMergedDeadlockChecker> construct_stg_merged_deadlock_checker(
    StgMergedProcess& process, Options options)
{
    return std::make_unique<StgMergedDeadlockChecker>(process, std::move(options));
}
