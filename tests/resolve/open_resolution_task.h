#pragma once
#include "resolve/encoding_resolution_task.h"

// The -R task with the state a test sets up or reads directly.
struct OpenResolutionTask : EncodingResolutionTask {
    using EncodingResolutionTask::EncodingResolutionTask;
    using ResolutionTaskBase::applied_insertions;
    using ResolutionTaskBase::applied_reduction_count;
    using ResolutionTaskBase::base_lock_number;
    using ResolutionTaskBase::delay_literals;
    using ResolutionTaskBase::in_min_cost_loop;
    using ResolutionTaskBase::lock_literals;
    using ResolutionTaskBase::logic_cost_bits;
    using ResolutionTaskBase::sum_literals;
};
