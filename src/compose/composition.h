#pragma once
// Parallel composition of STGs.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "compose/component_tables.h"
#include "compose/composed_stg.h"
#include "model/stg_net.h"

// What becomes of the signals shared by several components' interfaces.
enum CompositionMode {
    COMPOSE_KEEP = 0,
    COMPOSE_TO_INTERNAL = 1,  // -i
    COMPOSE_TO_DUMMY = 2,     // -d
};

// Composes the components in order. With `remove_places` places of the
// components are pruned first (see place_removal.h); the nets themselves
// are left as they are. The place-name log is written
// to `log` when it is not null. Null after a reported error.
std::unique_ptr<StgNet> compose_stgs(const std::vector<StgNet*>& components,
                                     CompositionMode composition_mode, bool allow_shared_outputs,
                                     bool remove_places, bool keep_unused_phases, FILE* log);
// The same on tables; pruning marks their places.
std::unique_ptr<StgNet> compose_stgs(ComponentTables& components, CompositionMode composition_mode,
                                     bool allow_shared_outputs, bool remove_places,
                                     bool keep_unused_phases, FILE* log);
// The same, the composed STG in flat tables.
std::unique_ptr<ComposedStg> compose_into_tables(ComponentTables& components,
                                                 CompositionMode composition_mode,
                                                 bool allow_shared_outputs, bool remove_places,
                                                 bool keep_unused_phases, FILE* log);

// Appends a signal with the name, kind and initial value of `signal`.
Signal* add_signal_copy(StgNet& net, const Signal& signal);

// "unsynchronised signal transition phase: x-" for phase 0 (+), 1 (-), 2 (~).
std::string unsynchronised_phase_message(const std::string& signal_name, unsigned phase);
