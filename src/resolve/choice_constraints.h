#pragma once
// The SAT side of the choice of insertions: gates over selection literals
// and the parity of the chosen new transitions in a configuration.
#include <vector>

#include "boolean/gate.h"
#include "boolean/literal_vector.h"
#include "resolve/candidate_insertions.h"
#include "resolve/resolution_task_base.h"

class SatFormula;

// A gate over the operands, defined in both polarities in the group (and
// logged with the formula's gate log).
Literal define_choice_gate(SatFormula& formula, GateOp op, LiteralVector operands, int32_t group);

// The selection literals of the candidates whose new transition occurs an
// odd number of times in the configuration (list sorted by index, and set).
LiteralVector insertion_parity_literals(ResolutionTaskBase& task,
                                        const std::vector<StgEvent*>& list,
                                        const EventClosure& set);

// The candidate position carried by a vertex of the mutex relation.
uint32_t mutex_vertex_candidate(const SccVertex* v);
