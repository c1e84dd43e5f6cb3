// The algebraic and collapsing decompositions: no candidates yet.
#include "synth/logic_decomposition_task.h"

void LogicDecompositionTask::algebraic_decomposition(const SynthesisSolution&) {}

void LogicDecompositionTask::collapsing_decomposition() {}
