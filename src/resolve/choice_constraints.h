#pragma once
// The SAT side of the choice of insertions: the parity of the chosen new
// transitions in a configuration, and the constraint passes of one step.
#include <utility>
#include <vector>

#include "boolean/gate.h"
#include "boolean/literal_vector.h"
#include "resolve/candidate_insertions.h"
#include "resolve/encoding_resolution_task.h"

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

// At most one of the two candidates of every mutex edge, in the group.
void emit_mutex_cover(ResolutionTaskBase& task, int32_t group);
// Every new transition changes the new signal in one direction.
void emit_sign_consistency(ResolutionTaskBase& task, int32_t group);
// The new signal has one value at a cut-off and at its correspondents.
void emit_cutoff_consistency(ResolutionTaskBase& task, int32_t group);

// The touched literal a and the resolved literal r of one core; an
// irreducible CSC core is warned about and makes the step unsatisfiable.
std::pair<Literal, Literal> encode_core_literals(EncodingResolutionTask& task,
                                                 const ConflictCore& core, int32_t group);
// Fills the per-core literals and asserts that some core is resolved.
void emit_core_constraints(EncodingResolutionTask& task, int32_t group);
