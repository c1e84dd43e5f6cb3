#pragma once
// Sanity checks of a loaded STG on its places and transitions. The error
// checks return true when they pass; the warning checks only report.
#include <vector>

#include "model/stg_net.h"

// Indices equal positions; every arc joins nodes of this net and is recorded
// on both of its ends equally often. Reports the first violation.
bool check_net_structure(const StgNet& net);

// Every place holds fewer than 2 tokens.
bool check_initial_marking_safe(const std::vector<StgPlace*>& places);

// No transition has an empty preset.
bool check_empty_presets(const std::vector<StgTransition*>& transitions);

void check_empty_postsets(const std::vector<StgTransition*>& transitions);
// Transitions whose preset is contained in their postset.
void check_unbounded_transitions(const std::vector<StgTransition*>& transitions);
void check_isolated_places(const std::vector<StgPlace*>& places);
void check_unmarked_sourceless_places(const std::vector<StgPlace*>& places);
