#pragma once
// Candidate concurrency reductions: for every target transition the sets of
// concurrent source transitions whose new place is safe and agrees with the
// cut-offs of the prefix, then a deadlock check that the place never
// strands an instance of the target.
#include <cstdint>
#include <vector>

#include "boolean/literal_vector.h"
#include "model/prefix.h"
#include "resolve/concurrency_reduction.h"
#include "resolve/maximal_cliques.h"
#include "runtime/options.h"

class SatFormula;

// The valid reductions of every target that occurs in the prefix and is not
// input-bound, sorted by ConcurrencyReduction::less. `options` gives the
// keys of the deadlock checker (the validity check overrides eight). At
// verbosity 5 writes "\nNumber of valid concurrency reductions: N".
std::vector<ConcurrencyReduction> count_valid_reductions(StgPrefix& prefix, const Options& options);

// Per event of a prefix, the transitions (sorted indices) of its local
// configuration, and those of them with an odd number of events there.
class EventPasts {
public:
    explicit EventPasts(const StgPrefix& prefix);

    const std::vector<uint32_t>& past_transitions(const StgEvent* e) const
    {
        return present_[e->index];
    }
    const std::vector<uint32_t>& odd_transitions(const StgEvent* e) const { return odd_[e->index]; }

private:
    std::vector<std::vector<uint32_t>> odd_;
    std::vector<std::vector<uint32_t>> present_;
};

// The reductions with target t, before the validity check, in the order of
// the enumerated cubes. `relation` is the transition concurrency relation;
// `pasts` those of the prefix (made when not given).
std::vector<ConcurrencyReduction> reductions_for_target(StgTransition* t,
                                                        const UndirectedGraph& relation,
                                                        StgPrefix& prefix);
std::vector<ConcurrencyReduction> reductions_for_target(StgTransition* t,
                                                        const UndirectedGraph& relation,
                                                        StgPrefix& prefix, const EventPasts& pasts);

// The parity of the number of instances of t in `events`; appends the
// selection literal (made, frozen, when unset) of every C[k] with an odd
// number of events in the list.
bool configuration_parity_terms(const std::vector<StgEvent*>& events, const StgTransition* t,
                                const std::vector<StgTransition*>& sources, LiteralVector& slots,
                                SatFormula& formula, LiteralVector& out);

// False exactly when e is an event of a source and its local configuration
// (from `pasts`) holds no event of the target.
bool source_follows_target(const std::vector<StgTransition*>& sources, const StgTransition* t,
                           const StgEvent* e, const EventPasts& pasts);

// Removes the records an instance of whose target can be stranded: some
// deadlocked configuration holds it while no source event outside its past
// and future can refill the place. The rest keep their order. Every cut-off
// mark of the prefix is as before afterwards, whatever happens.
void validate_reductions(std::vector<ConcurrencyReduction>& records, StgPrefix& prefix,
                         const Options& options);
