#pragma once
// The minimal difference sets of a signal function from the codes of the
// reachable states on its two sides, held as BDDs: two states alike on a
// set of signals exist exactly when the two code sets, projected onto that
// set, meet. Gives the sets the candidate supports need, as the solver's
// search for them does, without a solve per question.
#include <cstdint>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/cube_list.h"

class SymbolicDifferenceSearch {
public:
    // `first` and `second` are the codes of the two sides over the manager
    // variables `variables` (one per non-dummy signal, in signal order);
    // `alike` marks the signals on which every pair agrees (the triggers).
    SymbolicDifferenceSearch(kxbdd::BddHandle first, kxbdd::BddHandle second,
                             std::vector<unsigned> variables, std::vector<bool> alike);

    // Minimal difference sets (cubes of 0 at their signals) whose smallest
    // supports are those of all of them; one empty set when two codes of the
    // two sides are alike on every signal; no set when a side is empty.
    CubeList run_for_supports();

private:
    // Whether two codes, one of each side, agree on every signal of `alike`
    // (the fixed ones included); with `difference`, the signals on which
    // some such pair differs.
    bool pair_alike_on(const std::vector<bool>& alike, std::vector<uint32_t>* difference) const;
    // The difference of a pair alike on `alike`, made minimal: one signal
    // after the other is dropped while a pair alike outside the rest exists.
    std::vector<uint32_t> minimal_difference(const std::vector<bool>& alike) const;

    kxbdd::BddHandle first_;
    kxbdd::BddHandle second_;
    std::vector<unsigned> variables_;
    std::vector<bool> fixed_;
};
