/*
 * Runs the decomposition task on the prefix and, if it fails with held errors, restores a saved
 * copy of the prefix and runs a second task with shared places offered. Errors of the first task
 * are held back until it is known that no second run succeeds.
 */
#include "synth/decomposition_attempts.h"

#include <utility>
#include <vector>

#include "runtime/exit_status.h"
#include "runtime/messages.h"

DecompositionAttempts::DecompositionAttempts(StgPrefix& prefix, const Options& options,
                                             const CostCoefficients& coefficients,
                                             std::string library_file)
    : prefix_(prefix),
      options_(options),
      coefficients_(coefficients),
      library_file_(std::move(library_file)),
      task_(
          std::make_unique<LogicDecompositionTask>(prefix_, options_, coefficients_, library_file_))
{
}

DecompositionAttempts::~DecompositionAttempts() = default;

bool DecompositionAttempts::run()
{
    if (run_stopped())
        return task_->run();
    // The prefix as the first attempt finds it.
    StgPrefix input;
    // Has to come before the run, which changes prefix_ in place.
    input.copy_from(prefix_);
    task_->hold_undecomposed_failure();
    if (task_->run())
        return true;
    // Kept in a local of its own, as the task holding the messages is destroyed before they are
    // reported.
    const std::vector<std::string> failure = task_->held_failure();
    // A first attempt that offered the shared places before its first
    // insertion has already searched as the second would.
    if (!failure.empty() && !run_stopped() && !task_->shared_places_offered_on_input()) {
        // The old task works on prefix_, so it goes before the prefix is replaced under it.
        task_.reset();
        prefix_ = std::move(input);
        task_ = std::make_unique<LogicDecompositionTask>(
            prefix_, options_, coefficients_, library_file_,
            LogicDecompositionTask::LibraryWarnings::kGiven);
        task_->offer_shared_places_from_start();
        task_->hold_undecomposed_failure();
        // With no shared place insertion to offer, a second run is not made and tried_again_ stays
        // false.
        if (!run_stopped() && !task_->shared_place_insertions().empty()) {
            tried_again_ = true;
            if (task_->run())
                return true;
        }
    }
    // These are the first attempt's messages, even when the second one has failed too.
    for (const std::string& message : failure)
        report_error(message);
    return false;
}
