#pragma once
#include "synth/logic_decomposition_task.h"

// The -T task with the state a test sets up or reads directly.
struct OpenDecompositionTask : LogicDecompositionTask {
    using DecompositionTaskBase::variable_signals;
    using LogicDecompositionTask::LogicDecompositionTask;
};
