// The logic-complexity term: per output and internal signal, and for the
// new signal, the number of triggering signals left after the chosen
// insertions (or 2 to that power with pwr_of_2).
#include <algorithm>
#include <map>
#include <utility>

#include "boolean/bit_vector_encoder.h"
#include "boolean/sat_formula.h"
#include "model/stg_transition_utils.h"
#include "resolve/candidate_insertions.h"
#include "resolve/choice_constraints.h"
#include "resolve/cost_terms.h"
#include "resolve/resolution_task_base.h"
#include "runtime/options.h"

namespace {

// Looks only at the last element, which is enough because callers append candidate positions in
// ascending order; a repeat can only be the latest one.
void append_once(std::vector<uint32_t>& list, uint32_t position)
{
    if (list.empty() || list.back() != position)
        list.push_back(position);
}

bool produces_local_signal(const StgTransition* t)
{
    return t->signal->kind == SIGNAL_OUTPUT || t->signal->kind == SIGNAL_INTERNAL;
}

}  // namespace

// Gathers, per signal, the candidates with a transition of it on their source or target side, and,
// per pair of signals, which candidates break each trigger between their transitions. Results hold
// positions in `candidates`, the same numbering candidate_literal takes.
TriggerAnalysis ResolutionTaskBase::list_insertions(const std::vector<SignalInsertion*>& candidates)
{
    const StgNet& net = model();
    TriggerAnalysis analysis;
    analysis.new_signal_trigger_candidates.resize(net.signals.size());
    analysis.new_signal_target_candidates.resize(net.signals.size());

    // Trigger pairs of transitions (u, t), by transition indices.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> pairs;
    for (const StgTransition* t : net.transitions) {
        if (!produces_local_signal(t))
            continue;
        // Dummies are replaced by their predecessors, so a trigger is credited to a transition
        // before the dummy. A new pair starts with an empty list, meaning that no candidate breaks
        // it yet.
        std::vector<StgTransition*> triggers = preset_of_preset(t);
        replace_dummy_transitions_by_predecessors(triggers);
        for (const StgTransition* u : triggers)
            pairs.try_emplace({u->index, t->index});
    }

    for (uint32_t p = 0; p < candidates.size(); ++p) {
        const SignalInsertion& c = *candidates[p];
        const std::vector<StgTransition*> sources = insertion_source_side(c);
        const std::vector<StgTransition*> targets = insertion_target_side(c);
        for (const StgTransition* a : sources)
            append_once(analysis.new_signal_trigger_candidates[a->signal->index], p);
        for (const StgTransition* b : targets)
            append_once(analysis.new_signal_target_candidates[b->signal->index], p);
        // Concurrent candidates still count for the new signal's own triggers and targets above,
        // but break no existing pair.
        if (c.kind == INSERT_CONCURRENT)
            continue;
        for (const StgTransition* a : sources)
            for (const StgTransition* b : targets) {
                // Uses find so that a source and target that are no trigger pair do not create
                // one.
                auto it = pairs.find({a->index, b->index});
                if (it != pairs.end())
                    append_once(it->second, p);
            }
    }

    // Group by signal pair.
    std::map<std::pair<uint32_t, uint32_t>, size_t> group_of;
    for (auto& [key, breaking] : pairs) {
        Signal* s_u = net.transitions[key.first]->signal;
        Signal* s_t = net.transitions[key.second]->signal;
        // The map keeps an index into groups, not a pointer, because push_back may move the
        // groups.
        auto [it, added] = group_of.try_emplace({s_u->index, s_t->index}, analysis.groups.size());
        if (added)
            analysis.groups.push_back(TriggerGroup{s_u, s_t, {}});
        TriggerGroup& group = analysis.groups[it->second];
        // A single empty entry marks a trigger that always survives. Breaking lists {3}, {} and
        // {5} give [{3}], then [{}], and the last list is ignored.
        if (group.entries.size() == 1 && group.entries[0].empty())
            continue;  // a trigger that nothing breaks
        if (breaking.empty())
            group.entries.assign(1, {});
        else
            group.entries.push_back(std::move(breaking));
    }
    return analysis;
}

namespace {

// True when at least one of the listed candidates is chosen.
Literal or_of_candidates(ResolutionTaskBase& task, SatFormula& formula,
                         const std::vector<uint32_t>& positions)
{
    LiteralVector operands;
    for (uint32_t p : positions)
        operands.push_back(task.candidate_literal(p));
    return define_choice_gate(formula, GATE_OR, operands, GROUP_PERMANENT);
}

// The count of true literals, or its one-hot decoding over 0..n (read as a
// binary number: 2 to the power of the count); the same as weighted
// literals in pairs.
LiteralVector trigger_count(BitVectorEncoder& encoder, const LiteralVector& triggers,
                            bool power_of_two, WeightedLiterals& pairs)
{
    LiteralVector count = encoder.count_true(triggers, GROUP_PERMANENT, POLARITY_BOTH);
    // Weight 1 per trigger makes the weighted sum equal the count, so the pairs need no counter
    // bits.
    if (!power_of_two) {
        for (Literal l : triggers)
            pairs.push_back({1, l});
        return count;
    }
    LiteralVector one_hot = encoder.decode(count, triggers.size(), GROUP_PERMANENT);
    // Literal j stands for a count of j and weighs 2 to the power j: three true triggers select
    // one_hot[3], of weight 8. From j = 62 on the weight is pinned to the largest 64-bit value.
    for (uint32_t j = 0; j < one_hot.size(); ++j)
        pairs.push_back({j < 62 ? uint64_t{1} << j : UINT64_MAX, one_hot[j]});
    return one_hot;
}

}  // namespace

// Builds one trigger count per output and internal signal plus one for the new signal, then adds
// them into logic_bits. The trigger literals must be complete for each signal before its count is
// encoded.
void ResolutionTaskBase::build_logic_cost()
{
    const StgNet& net = model();
    const std::vector<SignalInsertion*> candidates = candidate_insertions();
    const TriggerAnalysis analysis = list_insertions(candidates);
    const bool power_of_two = options().pwr_of_2;
    BitVectorEncoder encoder(formula());
    // trigger_count appends to this list, so pairs from an earlier build would otherwise be
    // counted again.
    cost_terms_.logic_pairs.clear();

    // The new signal triggers v / is triggered by v: one literal each.
    auto or_per_signal = [&](const std::vector<std::vector<uint32_t>>& lists, uint32_t begin,
                             uint32_t end) {
        // Signals outside the range or without candidates keep the constant false, which the
        // implication step below recognises and skips.
        std::vector<Literal> out(net.signals.size(), LIT_FALSE);
        for (uint32_t v = begin; v < end; ++v)
            if (!lists[v].empty())
                out[v] = or_of_candidates(*this, formula(), lists[v]);
        return out;
    };
    const std::vector<Literal> triggered_by =
        or_per_signal(analysis.new_signal_trigger_candidates, 0, net.signals.size());
    const std::vector<Literal> triggering =
        or_per_signal(analysis.new_signal_target_candidates, net.outputs_begin, net.dummies_begin);

    cost_terms_.trigger_implications.clear();
    std::vector<LiteralVector> triggers(net.signals.size());
    for (const TriggerGroup& group : analysis.groups) {
        // The trigger survives unless every pair of its transitions is
        // broken by a chosen candidate.
        LiteralVector survivors;
        // A pair survives while none of its candidates is chosen. With entries {2} and {5},
        // choosing candidate 2 alone leaves the second pair, so the signal still triggers;
        // choosing both removes it.
        for (const std::vector<uint32_t>& entry : group.entries) {
            LiteralVector unchosen;
            for (uint32_t p : entry)
                unchosen.push_back(candidate_literal(p).negated());
            survivors.push_back(define_choice_gate(formula(), GATE_AND, unchosen, GROUP_PERMANENT));
        }
        const Literal p = define_choice_gate(formula(), GATE_OR, survivors, GROUP_PERMANENT);
        if (p == LIT_FALSE)
            continue;
        // One literal per signal pair, so a source signal counts once for its target however many
        // transition pairs connect them.
        triggers[group.target->index].push_back(p);
        // A candidate that breaks a pair has the source's transition before
        // the new one and the target's after it.
        if (!p.is_constant())
            for (Literal broken_by :
                 {triggered_by[group.source->index], triggering[group.target->index]})
                if (!broken_by.is_constant())
                    cost_terms_.trigger_implications.push_back({p, broken_by});
    }

    std::vector<LiteralVector> summands;
    for (uint32_t s = net.outputs_begin; s < net.dummies_begin; ++s) {
        // The new signal is one more trigger of s when a chosen candidate has a transition of s on
        // its target side. Without such candidates the literal is constant false and is left out.
        if (!analysis.new_signal_target_candidates[s].empty())
            triggers[s].push_back(triggering[s]);
        summands.push_back(
            trigger_count(encoder, triggers[s], power_of_two, cost_terms_.logic_pairs));
    }
    // The new signal's own triggers, one literal per signal, so several transitions of one signal
    // count once.
    LiteralVector new_signal_triggers;
    for (uint32_t v = 0; v < net.signals.size(); ++v)
        if (!analysis.new_signal_trigger_candidates[v].empty())
            new_signal_triggers.push_back(triggered_by[v]);
    summands.push_back(
        trigger_count(encoder, new_signal_triggers, power_of_two, cost_terms_.logic_pairs));
    // The implications are recorded in either case and become clauses only under this flag. The
    // loop takes copies, which leaves the recorded list unchanged.
    if (add_implied_clauses_)
        for (LiteralVector clause : cost_terms_.trigger_implications)
            formula().add_normalised_clause(clause, GROUP_PERMANENT);

    // With counts 2 and 1 the total is 3, or 4 + 2 = 6 with pwr_of_2, where each one-hot list is
    // read as a binary number.
    cost_terms_.logic_bits = encoder.add_numbers(summands, GROUP_PERMANENT, POLARITY_BOTH);
}
