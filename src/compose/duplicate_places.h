#pragma once
// Final order of the composed STG, its duplicate places and the place-name
// log of -l.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "compose/composition.h"
#include "model/stg_net.h"

// Places and transitions sorted by name (indices renumbered), then every
// arc list sorted by index.
void finalise(StgNet& net);

// The places that have the same preset and postset as a place that stays;
// of each class the one with the fewest tokens stays, on equal counts the
// first by name. In the order found.
std::vector<StgPlace*> find_duplicate_places(StgNet& net);
// The same on a net already finalised.
std::vector<StgPlace*> find_duplicate_places_of_finalised(const StgNet& net);

bool place_arcs_equal(const StgPlace* a, const StgPlace* b);
uint32_t place_arcs_hash(const StgPlace* place);

// Whether the place is one of `sorted_duplicates` (sorted by index).
bool contains_place_by_index(const std::vector<StgPlace*>& sorted_duplicates,
                             const StgPlace* place);

// Line i lists the names of the composed places made from the places of
// component i, the pruned places and the duplicates left out.
void write_place_name_log(FILE* log, const ComponentTables& components,
                          const PlaceCorrespondence& places,
                          const std::vector<StgPlace*>& duplicates);
