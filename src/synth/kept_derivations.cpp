// Complex-gate derivations kept from an earlier version of the STG where
// their witnesses still hold (derivation_witness.h).
#include <algorithm>
#include <cassert>
#include <utility>

#include "synth/synthesis_task.h"

// Each kept derivation is keyed by its witness's signal, and entries offered earlier but not used
// are dropped first.
void SynthesisTask::offer_earlier_derivations(std::vector<EarlierDerivation> earlier)
{
    earlier_.clear();
    for (EarlierDerivation& d : earlier)
        if (d.solution && d.witness.signal)
            earlier_.emplace(d.witness.signal, std::move(d));
}

// The caller passes the value collected_codes_ had before the derivation, so the difference is
// this derivation's own count.
DerivationWitness SynthesisTask::witness_of_derivation(uint64_t codes_before) const
{
    DerivationWitness w;
    w.signal = model().signals[current_signal_];
    const std::vector<Signal*>& triggers = current_triggers();
    w.triggers.assign(triggers.begin(), triggers.end());
    for (const TernaryVector& set : last_difference_sets_.cubes) {
        std::vector<const Signal*> signals;
        // A 0 marks a member of the difference set. Members are stored as signals, not positions,
        // because inserted signals can shift the indices.
        for (uint32_t t = 0; t < set.variable_count(); ++t)
            if (set.get(t) == 0)
                signals.push_back(model().signals[t]);
        w.difference_sets.push_back(std::move(signals));
    }
    w.codes = collected_codes_ - codes_before;
    w.from_reachable_set = codes_from_set_;
    return w;
}

std::unique_ptr<SynthesisSolution> SynthesisTask::standing_earlier_solution()
{
    auto it = earlier_.find(model().signals[current_signal_]);
    if (it == earlier_.end())
        return nullptr;
    // The entry leaves the map before it is tested, so one that fails a check is gone and the null
    // result stands for a fresh derivation.
    EarlierDerivation earlier = std::move(it->second);
    earlier_.erase(it);
    const DerivationWitness& w = earlier.witness;
    if (!w.from_reachable_set)
        return nullptr;
    // No event of the signal waits for a new signal.
    const std::vector<Signal*>& triggers = current_triggers();
    if (!std::equal(triggers.begin(), triggers.end(), w.triggers.begin(), w.triggers.end()))
        return nullptr;
    // A fresh derivation would take its codes from the set as well.
    if (reachable_codes() == nullptr)
        return nullptr;
    // The sets are rebuilt over the present signals. With n = 5, a set of the signals now at 1 and
    // 3 becomes 2 0 2 0 2, and a signal inserted since stays at 2.
    const uint32_t n = model().dummies_begin;
    CubeList sets(n);
    for (const std::vector<const Signal*>& signals : w.difference_sets) {
        TernaryVector cube(n);
        for (uint32_t t = 0; t < n; ++t)
            cube.set(t, 2);
        for (const Signal* s : signals) {
            // Signals are never taken out of the STG.
            assert(s->index < n && model().signals[s->index] == s);
            cube.set(s->index, 0);
        }
        sets.cubes.push_back(std::move(cube));
    }
    if (!difference_sets_shown(sets))
        return nullptr;
    // The old count is added as if the derivation had run, and the witness moves on so that it can
    // be offered again.
    collected_codes_ += w.codes;
    ++kept_derivations_;
    witnesses_.push_back(std::move(earlier.witness));
    return std::move(earlier.solution);
}
