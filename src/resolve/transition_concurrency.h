#pragma once
// Which transitions of the STG can occur concurrently: two transitions are
// adjacent when some event of one and some event of the other are
// concurrent in the prefix (cut-off events included).
#include <memory>

#include "model/prefix.h"
#include "resolve/maximal_cliques.h"

class ConfigurationWalker;

// One vertex per transition (vertex index = transition index, payload the
// transition), adjacency lists sorted by index. At verbosity 3 and above
// writes "\nConcurrency relation: |V|=n |E|=m".
std::unique_ptr<UndirectedGraph> transition_concurrency_relation(StgPrefix& prefix);

// Resets the walker, then marks [e] as included and everything after e as
// excluded: the events left unmarked are those concurrent with e.
void mark_past_and_future(ConfigurationWalker& walker, StgEvent* e);
