// Applying a chosen concurrency reduction to the task's STG and prefix.
#include "resolve/implicit_places.h"
#include "resolve/resolution_task_base.h"
#include "resolve/reunfold.h"
#include "resolve/step_clock.h"
#include "runtime/exit_status.h"

void ResolutionTaskBase::apply_concurrency_reduction(const ConcurrencyReduction& reduction)
{
    bool consistent;
    {
        StepClock clock(step_times(), STEP_REUNFOLD);
        consistent = reunfold_after_concurrency_reduction(reduction, mutable_model());
    }
    clear_candidate_caches();
    forget_prefix_signal_caches();
    ++applied_reduction_count_;
    // Caches are cleared and the reduction is counted whatever the outcome; implicit places are
    // removed only if the new unfolding is consistent and the run has not been stopped.
    if (consistent && !run_stopped())
        remove_implicit_places(mutable_model());
}
