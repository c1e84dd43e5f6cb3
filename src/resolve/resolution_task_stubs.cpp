// Operations of the resolution tasks that are not built yet: the
// resolution loop. Each answers as if there were nothing to do; each moves
// to its own file when it is built.
#include "resolve/encoding_resolution_task.h"

bool ResolutionTaskBase::min_cost_search() { return false; }

bool EncodingResolutionTask::min_cost_search() { return ResolutionTaskBase::min_cost_search(); }

void ResolutionTaskBase::reset_step() {}

void report_suggestion(SatProblem&) {}
