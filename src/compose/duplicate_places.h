#pragma once
// Final order of the composed STG, its duplicate places and the place-name
// log of -l.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "compose/component_tables.h"
#include "compose/composed_stg.h"
#include "formats/name_order.h"
#include "model/stg_net.h"

// Places and transitions sorted by name (indices renumbered), then every
// arc list sorted by index.
void finalise(StgNet& net);

bool place_arcs_equal(const StgPlace* a, const StgPlace* b);
uint32_t place_arcs_hash(const StgPlace* place);

// The same on the flat form; returns each place's new index by old index.
std::vector<uint32_t> finalise(ComposedStg& net);
// The places of a finalised net that have the same preset and postset as a
// place that stays; of each class the one with the fewest tokens stays, on
// equal counts the first by name. By index, in the order found.
std::vector<uint32_t> find_duplicate_places(const ComposedStg& net);
// Deletes the listed places with their arcs; the others keep their order.
// Returns each place's new index by old index, kNoIndex for a removed one.
std::vector<uint32_t> remove_places(ComposedStg& net, const std::vector<uint32_t>& places);

// Line i lists the names of the composed places made from the places of
// component i: places[p] is the composed place of component place p, or
// kNoIndex when it was pruned or removed as a duplicate.
void write_place_name_log(FILE* log, const ComponentTables& components,
                          const std::vector<uint32_t>& places, const ComposedStg& net);
