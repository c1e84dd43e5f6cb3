// Operations of the resolution tasks that are not built yet: candidate
// reductions and lock numbers. Each answers as if
// there were nothing to do; each moves to its own file when it is built.
#include "resolve/encoding_resolution_task.h"

std::vector<std::unique_ptr<ResolutionSolution>> ResolutionTaskBase::score_reductions() { return {}; }

// Lock numbers come with the concurrency reductions.
uint32_t ResolutionTaskBase::stg_lock_number() { return 0; }

std::vector<std::unique_ptr<ResolutionSolution>> EncodingResolutionTask::score_reductions()
{
    return ResolutionTaskBase::score_reductions();
}
