#pragma once
// The minimal sets of signals on which two states of a signal function's
// two-configuration formula differ: each model's difference is shrunk while
// a smaller one exists, so that few models are needed.
#include <cstdint>
#include <vector>

#include "boolean/cube_list.h"
#include "boolean/literal_slot.h"
#include "boolean/literal_vector.h"
#include "model/prefix.h"

class SatFormula;

// What the search reads of the encoded function, per non-dummy signal: the
// literal that forces equal values in C1 and C2 (unset for a trigger), and
// the value literals in C1 and C2; and the event slots of both blocks.
struct DifferenceLiterals {
    const LiteralVector& equality;
    const LiteralVector& first_values;
    const LiteralVector& second_values;
    const std::vector<LiteralSlot>& first_events;
    const std::vector<LiteralSlot>& second_events;
};

class MinimalDifferenceSearch {
public:
    // A formula of fewer variables is solved whole: its neighbourhoods
    // would be most of it.
    static constexpr uint32_t kNearProofVariables = 4096;

    // Its blocking clauses go to the formula's first group, its trials to
    // the third.
    MinimalDifferenceSearch(SatFormula& formula, const DifferenceLiterals& literals,
                            uint32_t near_proof_variables = kNearProofVariables);

    // The sets of the function of `signal` with those triggers; one empty
    // set on a conflict; an empty list once the run stopped. With
    // `share_events`, the signal alone is first tried with the same events
    // of every other signal in both configurations.
    CubeList run(uint32_t signal, const std::vector<Signal*>& triggers,
                 const std::vector<std::vector<StgEvent*>>& signal_events, bool share_events);

private:
    SatFormula& formula_;
    DifferenceLiterals literals_;
    uint32_t near_proof_variables_;
};
