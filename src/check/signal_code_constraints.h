#pragma once
// The per-signal difference of the CSC check and the synthesis task: the
// next-state value of a signal, 0 in the first configuration and 1 in the
// second.
#include <cstdint>

#include "boolean/literal.h"

class StgPrefix;
class CodeConflictProblem;
class SatFormula;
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
// For signal current_item of the task: next state false in the first
// block, true in the second, as unit clauses of the task's formula in the
// group; the literals from the task's chains and events.
void encode_signal_code_constraints(CodeConflictProblem& task, SatFormula& formula,
                                    ConfigurationVariables& first_block,
                                    ConfigurationVariables& second_block, int32_t group);
