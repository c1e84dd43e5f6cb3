#include "resolve/apply_reduction.h"

#include "resolve/implicit_places.h"
#include "resolve/resolution_task_base.h"
#include "resolve/reunfold.h"
#include "resolve/step_clock.h"
#include "runtime/exit_status.h"

void apply_concurrency_reduction(ResolutionTaskBase& task, const ConcurrencyReduction& reduction)
{
    bool consistent;
    {
        StepClock clock(STEP_REUNFOLD);
        consistent = reunfold_after_concurrency_reduction(reduction, task.model);
    }
    task.clear_candidate_caches();
    task.forget_prefix_signal_caches();
    ++task.applied_reduction_count;
    if (consistent && !run_stopped())
        remove_implicit_places(task.model);
}
