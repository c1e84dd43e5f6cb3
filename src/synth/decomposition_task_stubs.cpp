// Operations of the -T task base that are not built yet; each answers as if
// there were nothing to do and moves to its own file when it is built.
#include "synth/decomposition_task_base.h"

bool DecompositionTaskBase::run() { return false; }
void DecompositionTaskBase::emit_constraints(int32_t group) { ResolutionTaskBase::emit_constraints(group); }
CubeList DecompositionTaskBase::trigger_cover_cubes() { return CubeList(static_cast<uint32_t>(useful_insertions.size())); }
void DecompositionTaskBase::logic_complexity() {}
void DecompositionTaskBase::unlock_number() {}
void DecompositionTaskBase::compute_expected_implementation() {}
void DecompositionTaskBase::collect_concurrent_signals() {}
