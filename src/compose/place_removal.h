#pragma once
// Removal of places from an STG, and the pre-pass of -p that prunes the
// places feeding only shared, injectively labelled inputs.
#include <string>
#include <unordered_set>
#include <vector>

#include "compose/component_tables.h"
#include "model/stg_net.h"

// Deletes the listed places (any order, no place twice) with their arcs;
// the remaining places keep their order and are renumbered.
void remove_places(StgNet& net, const std::vector<StgPlace*>& places);

// Removes from every component the places whose preset holds no dummy
// transition and whose postset holds only transitions of shared inputs
// (inputs that are outputs of some component) labelled injectively.
void prune_shared_input_places(const std::vector<StgNet*>& components,
                               const std::unordered_set<std::string>& output_names);
// The same on tables: the places are marked pruned.
void prune_shared_input_places(ComponentTables& tables,
                               const std::unordered_set<std::string>& output_names);
