#pragma once
// The per-signal difference of the CSC check and the synthesis task: the
// next-state value of a signal, 0 in the first configuration and 1 in the
// second.
#include <cstdint>

#include "boolean/literal.h"

class StgPrefix;
class CodeConflictProblem;
struct ConfigurationVariables;
struct Signal;

// The next-state literal of the signal in the block, from its slot when it
// answers the polarity, else built in the group from the signal's chains
// and events (dummy events looked through).
Literal encode_signal_literal_in_configuration(const StgPrefix& prefix,
                                               ConfigurationVariables& block, const Signal* signal,
                                               int32_t polarity, int32_t group);
// The same from the task's chains and events, made once per task.
Literal encode_signal_literal_in_configuration(CodeConflictProblem& task,
                                               ConfigurationVariables& block, const Signal* signal,
                                               int32_t polarity, int32_t group);
// For signal current_item of the task: next state false in block 0, true
// in block 1, as unit clauses in the group.
void encode_signal_code_constraints(CodeConflictProblem& task, int32_t group);
