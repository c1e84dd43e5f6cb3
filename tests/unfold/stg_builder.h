#pragma once
// STGs written as text for the unfolder tests, and independent checks of a
// finished prefix: explicit state search over the net, and the states of
// every configuration of the prefix.
//
// Text: one transition per line, "name: pre places -> post places", and a
// line "marking: places". A name "x+", "x-" or "x~" (optionally with "/n")
// is an edge of output signal x; any other name is a dummy transition.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/stg_net.h"
#include "unfold/prefix_unfolder.h"

namespace unfold_test {

std::unique_ptr<StgNet> build_stg(const std::string& text);

// A reachable state: sorted marked places and the signals flipped an odd
// number of times (by signal index).
using State = std::pair<std::vector<uint32_t>, std::vector<uint32_t>>;

// Every state reachable in the net (which must be safe).
std::set<State> reachable_states(const StgNet& net);

// Every state reachable by a run in which each dummy firing passes one of
// its tokens on to a later firing: the states that kelvix's checks see,
// since they read only configurations whose maximal events are signal
// edges.
std::set<State> visible_states(const StgNet& net);

struct PrefixStates {
    std::set<State> states;      // of every configuration without cut-offs
    std::set<State> all_states;  // of every configuration, cut-offs allowed
    // of every configuration without cut-offs whose maximal events are all
    // signal edges
    std::set<State> visible;
};
PrefixStates prefix_states(const PrefixUnfolder& unfolder);

// State of the local configuration of e (the empty one for null).
State local_state(const PrefixUnfolder& unfolder, const UnfoldEvent* e);

UnfolderOptions options(uint32_t threads, uint32_t conc_rel_size = 40000,
                        uint32_t unoptimized_trees = 0);

// The prefix of the STG as text (format_prefix) after a full run.
std::string unfold_text(const StgNet& net, const UnfolderOptions& o);

}  // namespace unfold_test
