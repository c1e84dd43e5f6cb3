// The per-signal decomposition driver and the choice of the decomposition
// to apply next.
#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/progress_line.h"
#include "runtime/verbosity.h"
#include "synth/logic_decomposition_task.h"
#include "synth/synthesis_solution.h"

// The hash set detects duplicates, and the vector keeps the candidates in order of insertion and
// reachable by position.
DecompositionSet::DecompositionSet(const GateLibrary& library)
    : library_(&library), members_(8, DecompositionHasher{&library})
{
}

bool DecompositionSet::insert(Decomposition d)
{
    if (members_.count(d))
        return false;
    members_.insert(d);
    // A new candidate goes to the end, so right after a successful insert its position is size() -
    // 1.
    order_.push_back(std::move(d));
    return true;
}

void DecompositionSet::clear()
{
    order_.clear();
    members_ =
        std::unordered_set<Decomposition, DecompositionHasher>(8, DecompositionHasher{library_});
}

Decomposition& LogicDecompositionTask::slot_of(const Signal* signal)
{
    // Slots start at the first output: with outputs_begin at 5, signal 7 has slot 2. An index
    // outside the slots makes at() throw.
    return decompositions_.at(signal->index - model().outputs_begin);
}

const SynthesisSolution& LogicDecompositionTask::cg_solution_of(const Signal* signal) const
{
    return static_cast<const SynthesisSolution&>(
        *cg_solutions_.items.at(signal->index - model().outputs_begin));
}

void LogicDecompositionTask::decompose_signal(const Signal* signal)
{
    const size_t i = signal->index - model().outputs_begin;
    // A filled slot is a result from an earlier call and is reused. A signal left without a
    // decomposition stays UNINITIALISED and is therefore worked out again on the next call.
    if (decompositions_.at(i).kind != UNINITIALISED)
        return;
    progress_status("decomposing " + signal->name);
    const SynthesisSolution& cg = cg_solution_of(signal);
    gate_match_decomposition(cg);
    // A direct gate match makes the other methods unnecessary. Of those, collapsing comes last
    // because it builds on the candidates the others have put in the set.
    if (candidate_set_.empty()) {
        if (c_element_match_.gate && standard_c_solutions_ready(i))
            monotonic_decomposition(
                static_cast<const SynthesisSolution&>(*set_solutions_.items[i]),
                static_cast<const SynthesisSolution&>(*reset_solutions_.items[i]), cg);
        algebraic_decomposition(cg);
        boolean_decomposition(cg);
        collapsing_decomposition();
    }

    std::vector<Decomposition> useful;
    useful.reserve(candidate_set_.size());
    for (const Decomposition& candidate : candidate_set_.items()) {
        // The set's items are const, so evaluation fills in a copy.
        Decomposition copy(candidate);
        evaluate_decomposition(copy);
        if (copy.useful)
            useful.push_back(std::move(copy));
        else
            print_verbose(5, [&] {
                return "\n\nDeleting useless decomposition:\n\n" + decomposition_to_string(copy);
            });
    }
    candidate_set_.clear();
    // Being stable, the sort keeps candidates of equal cost in the order they were found, so the
    // one picked doesn't vary.
    std::stable_sort(useful.begin(), useful.end(), cost_less);

    print_verbose(3, [&] {
        std::string text = "\n\nUseful decompositions for " + signal->name + ":";
        for (const Decomposition& d : useful)
            text += "\n\n" + decomposition_to_string(d);
        return text;
    });
    // Moves the cheapest one out, so the listing above has to be made first.
    Decomposition best = useful.empty() ? Decomposition() : std::move(useful.front());
    print_verbose(2, [&] {
        const std::string rule(52, '$');
        const std::string verdict =
            best.kind != UNINITIALISED
                ? "\nBest decomposition for " + signal->name + "\n" + decomposition_to_string(best)
                : "\nNo decomposition for " + signal->name;
        return "\n\n\n\n\n" + rule + verdict + "\n" + rule;
    });
    decompositions_[i] = std::move(best);
}

// Returns at most one decomposition, as a pointer into decompositions_, so it must not be used
// once its slot is reassigned. Signals are decomposed on the way, and only as far as the choice
// needs.
std::vector<Decomposition*> LogicDecompositionTask::choose_decomposition()
{
    std::vector<const Signal*> signals;
    std::vector<uint64_t> costs;
    for (uint32_t k = model().outputs_begin; k < model().dummies_begin; ++k) {
        signals.push_back(model().signals[k]);
        costs.push_back(cg_solution_of(model().signals[k]).total_cost());
    }
    // Costliest signals first. The same permutation is applied to both vectors, so signals[k] and
    // costs[k] stay a pair.
    const std::vector<uint32_t> order =
        sorted_index_permutation(costs, [](uint64_t a, uint64_t b) { return a > b; });
    apply_permutation(signals, order);
    apply_permutation(costs, order);

    Decomposition* best = nullptr;
    uint64_t best_cost = 0;
    for (size_t k = 0; k < signals.size(); ++k) {
        // Costs only fall from here on, so no later signal can beat an implementable choice of
        // strictly higher cost, and the rest needn't be decomposed. With a best cost of 12, a
        // signal at 12 is still compared, while one at 9 ends the loop.
        if (best && best->chosen && best->chosen->is_implementable() && best_cost > costs[k])
            break;
        decompose_signal(signals[k]);
        Decomposition& d = slot_of(signals[k]);
        if (d.kind == UNINITIALISED || d.directly_implementable)
            continue;
        // A candidate whose sub-functions are all trivial leaves nothing to insert. A COLLAPSED
        // one is not skipped for that reason.
        bool trivial = d.kind != COLLAPSED;
        for (const SubFunction& s : d.subfunctions)
            if (!s.is_trivial())
                trivial = false;
        if (trivial || !d.chosen)
            continue;
        if (!best) {
            best = &d;
            best_cost = costs[k];
            continue;
        }
        // Criteria apply in order, each deciding only when those before it tie. An implementable
        // choice at cost 5 replaces one at 20 that is not implementable. Between two of the same
        // standing the costlier signal stays, and at equal cost a non-local one is preferred, then
        // fewer extra acknowledgements, then the lower total cost.
        bool better = false;
        const SubFunction& c = *d.chosen;
        const SubFunction& b = *best->chosen;
        if (c.is_implementable() != b.is_implementable())
            better = c.is_implementable();
        else if (costs[k] != best_cost)
            better = costs[k] > best_cost;
        else if (d.is_local() != best->is_local())
            better = !d.is_local();
        else if (c.extra_acknowledgements != b.extra_acknowledgements)
            better = c.extra_acknowledgements < b.extra_acknowledgements;
        else
            better = d.total_cost < best->total_cost;
        if (better) {
            best = &d;
            best_cost = costs[k];
        }
    }
    // Empty when each signal looked at was undecomposed, directly implementable, trivial or
    // without a chosen sub-function.
    if (!best)
        return {};
    return {best};
}
