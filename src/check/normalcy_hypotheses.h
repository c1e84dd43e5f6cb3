#pragma once
// Normalcy type hypotheses of the output and internal signals of an STG
// prefix, guessed from the signs of the triggers of their events, and the
// violations that the guesses show without SAT.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/prefix.h"

// One event of a signal: its local configuration and its triggers (the
// non-dummy events that directly enable it, dummies looked through), both
// sorted by event index.
struct NormalcyExample {
    std::vector<StgEvent*> local_configuration;
    std::vector<StgEvent*> triggers;
};

// Keyed by signal index, so that iteration follows signal order.
using NormalcyExampleMap = std::map<uint32_t, NormalcyExample>;

enum NormalcyEarlyKind : int32_t {
    NORMALCY_NO_EARLY_VIOLATION = 0,
    NORMALCY_MIXED_TRIGGERS = 1,
    NORMALCY_CONTRADICTIOUS_HYPOTHESES = 2,
};

struct NormalcyHypotheses {
    // Signals with an event whose triggers differ in sign.
    NormalcyExampleMap mixed_examples;
    // Triggers all of the event's sign: evidence for p-normalcy.
    NormalcyExampleMap same_sign_examples;
    // Triggers all of the other sign: evidence for n-normalcy.
    NormalcyExampleMap opposite_sign_examples;
    int32_t early_kind = NORMALCY_NO_EARLY_VIOLATION;
    const Signal* violating_signal = nullptr;
};

// The triggers of e: `collect_enabling_sets` through dummy events.
std::vector<StgEvent*> normalcy_triggers(StgEvent* e);

// Fills the three maps, early_kind and violating_signal. A signal without
// any triggered event is reported as an error (status 2).
void compute_normalcy_hypotheses(const StgPrefix& prefix, NormalcyHypotheses& hypotheses);

std::string no_normalcy_hypothesis_message(const std::string& signal_name);
