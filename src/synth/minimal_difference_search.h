#pragma once
// The minimal sets of signals on which two states of a signal function's
// two-configuration formula differ: each model's difference is shrunk while
// a smaller one exists, so that few models are needed.
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/cube_list.h"
#include "boolean/literal_slot.h"
#include "boolean/literal_vector.h"
#include "model/prefix.h"

class NeighbourhoodRefuter;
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
    ~MinimalDifferenceSearch();

    // The sets of the function of `signal` with those triggers; one empty
    // set on a conflict; an empty list once the run stopped. With
    // `share_events`, the signal alone is first tried with the same events
    // of every other signal in both configurations.
    CubeList run(uint32_t signal, const std::vector<Signal*>& triggers,
                 const std::vector<std::vector<StgEvent*>>& signal_events, bool share_events);

    // Only as many of those sets as the candidate supports need: a part of
    // them whose smallest supports (smallest_supports) are those of all of
    // them, each support checked by a solve; the same conflict and stop.
    CubeList run_for_supports(uint32_t signal, const std::vector<Signal*>& triggers,
                              const std::vector<std::vector<StgEvent*>>& signal_events,
                              bool share_events);

    // Whether each set is still shown by two states of the function that
    // agree on every signal outside it (for no sets: whether no two states
    // differ at all); a set holding a trigger is not. False once the run
    // stopped.
    bool shows_each(uint32_t signal, const std::vector<Signal*>& triggers,
                    const std::vector<std::vector<StgEvent*>>& signal_events, const CubeList& sets);

private:
    void begin_run(uint32_t signal, const std::vector<Signal*>& triggers,
                   const std::vector<std::vector<StgEvent*>>& signal_events, bool share_events);
    // The last model's difference, made minimal, into the list; false on a
    // conflict (the list then holds the one empty set) or once the run
    // stopped.
    bool file_model_difference(CubeList& result);
    bool solve_equal_on(const std::vector<uint32_t>& support);
    void model_difference(std::vector<uint32_t>& difference) const;
    LiteralVector some_equal(const std::vector<uint32_t>& set) const;
    bool refuted(const std::vector<uint32_t>& tried, uint32_t last_radius);
    bool solve(const std::vector<uint32_t>& tried, size_t trial_clauses, bool near);
    bool solve_equal_outside(LiteralVector clause, std::vector<uint32_t>& found, bool near);
    bool solve_sharing_other_events(std::vector<uint32_t>& found);
    void try_signal_alone(bool share_events);
    bool shrink_difference();
    void add_difference(CubeList& result);

    SatFormula& formula_;
    DifferenceLiterals literals_;
    uint32_t near_proof_variables_;

    // The state of one run.
    uint32_t signal_ = 0;
    const std::vector<std::vector<StgEvent*>>* signal_events_ = nullptr;
    // Signals of the function, including the triggers.
    uint32_t n_ = 0;
    bool share_events_ = false;
    // The signal alone is still to be tried.
    bool try_alone_ = false;
    bool near_proofs_ = false;
    // Made from the formula before the first set is blocked; the blocking
    // clauses since then, and the trial's, are given to it apart.
    std::unique_ptr<NeighbourhoodRefuter> refuter_;
    std::vector<LiteralVector> added_;
    // The signals whose literals seed the neighbourhood: the function's
    // own, its triggers' and those of every set blocked or tried.
    std::vector<uint8_t> seed_signal_;
    std::vector<uint32_t> seeds_;
    // The last model's difference, a smaller one found, and the signals a
    // trial leaves free.
    std::vector<uint32_t> difference_;
    std::vector<uint32_t> smaller_;
    std::vector<bool> inside_;
};
