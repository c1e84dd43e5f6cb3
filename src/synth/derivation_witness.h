#pragma once
// What a signal's complex-gate derivation rests on, so that a later version
// of the STG can keep it without deriving it again.
//
// The -T loop changes the STG only by inserting new signals, each of whose
// transitions waits for some events and delays others: every firing
// sequence of the old STG stays possible (the new transitions fire at once
// when enabled) and nothing else becomes possible on the old signals. So
// the reachable markings, their codes and the enabled transitions of the
// old signals stay as they were, every state gaining values of the new
// signals. A signal none of whose events waits for a new transition (its
// triggers are the same) keeps its next-state value in every state, hence
// the same regions on every support of old signals.
//
// Its candidate supports stay the same too when each difference set that
// the derivation found is still shown by two states that agree on every
// other signal, the new ones included: the smallest supports of those sets
// were each checked to be supports, so no support of at most k + 1
// signals (k the smallest size) can use a new signal, and those without
// one are the old supports. The equations then come from the same ON and
// OFF codes; only where the codes came from the reachable-state set is
// their order the same as a fresh derivation gives (the solver's
// enumeration follows its history), so only such derivations are kept.
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/synthesis_solution.h"

struct Signal;

struct DerivationWitness {
    const Signal* signal = nullptr;
    // The triggers the derivation forced into every support.
    std::vector<const Signal*> triggers;
    // The difference sets its supports were found from.
    std::vector<std::vector<const Signal*>> difference_sets;
    // The ON and OFF codes it collected, which count towards the switch to
    // the reachable-state set.
    uint64_t codes = 0;
    // Every support's codes came from the reachable-state set.
    bool from_reachable_set = false;
};

// A derivation offered to the synthesis of a later version of the STG.
struct EarlierDerivation {
    std::unique_ptr<SynthesisSolution> solution;
    DerivationWitness witness;
};
