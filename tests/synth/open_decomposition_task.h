#pragma once
#include "synth/logic_decomposition_task.h"

// The -T task with the state a test sets up or reads directly.
struct OpenDecompositionTask : LogicDecompositionTask {
    using DecompositionTaskBase::variable_signals;
    using LogicDecompositionTask::and2_match;
    using LogicDecompositionTask::base_gates;
    using LogicDecompositionTask::boolean_decomposition_cache;
    using LogicDecompositionTask::c_element_match;
    using LogicDecompositionTask::candidate_set;
    using LogicDecompositionTask::current_expression;
    using LogicDecompositionTask::current_gate_name;
    using LogicDecompositionTask::current_literal_count;
    using LogicDecompositionTask::current_signal;
    using LogicDecompositionTask::gate_functions;
    using LogicDecompositionTask::gate_symmetries;
    using LogicDecompositionTask::library_gates;
    using LogicDecompositionTask::LogicDecompositionTask;
    using LogicDecompositionTask::matcher;
    using LogicDecompositionTask::or2_match;
};
