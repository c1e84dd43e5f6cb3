// General insertions of the new signal: groups of transitions of the
// support signals that can fire last together in a state sensitive to each
// of them, turned into insertions through the lock relation.
#include <algorithm>
#include <string>

#include "encode/stg_signal_literals.h"
#include "model/signal_chains.h"
#include "resolve/lock_relation.h"
#include "resolve/transformation_text.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/options.h"
#include "synth/decomposition_task_base.h"
#include "synth/gate_literal.h"

// Starts a fresh formula holding one configuration of the model. The formula is renewed before the
// block is set up, because the block's variables are created in it; literals taken from the
// earlier formula must not be used after this call.
ConfigurationVariables& DecompositionTaskBase::reset_first_block()
{
    if (configurations().empty())
        add_configuration_variables();
    renew_formula();
    ConfigurationVariables& block = configurations()[0];
    block.init_for_stg(model(), formula(), options().restrict_branching);
    emit_configuration(block, GROUP_PERMANENT);
    return block;
}

// Returns one value literal per signal, in the order of the given list, so callers can pair the
// two by position.
LiteralVector DecompositionTaskBase::signal_code_literals(const std::vector<Signal*>& signals,
                                                          ConfigurationVariables& block,
                                                          int32_t group)
{
    const SignalChains chains = group_events_into_signal_chains(model());
    LiteralVector out;
    for (const Signal* s : signals) {
        if (s == &new_signal_) {
            // The new signal has no events yet: it holds its initial 0.
            out.push_back(LIT_FALSE);
            continue;
        }
        LiteralVector one;
        encode_signal_chain_values(s->index, s->index + 1, model(), chains, block, group, one);
        out.push_back(one[0]);
    }
    return out;
}

namespace {

struct ModelCollector {
    std::vector<TernaryVector> cubes;
};

// The enumeration passes its context back untyped, so it must be given the address of a
// ModelCollector.
void append_cube(const TernaryVector& cube, void* context)
{
    static_cast<ModelCollector*>(context)->cubes.push_back(cube);
}

}  // namespace

// Turns each group of transitions that can fire last together into insertions through the lock
// relation, computing a group only the first time it is seen. The result is the sorted general
// insertions followed by the shared-place ones.
std::vector<SignalInsertion> DecompositionTaskBase::general_insertions()
{
    // Support-independent, but new with every candidate list as these are;
    // none until the loop offers them.
    const std::vector<SignalInsertion> shared = shared_place_insertions_offered()
                                                    ? shared_place_insertions()
                                                    : std::vector<SignalInsertion>{};
    std::vector<SignalInsertion> result;
    for (std::vector<uint32_t>& ids : last_fired_groups()) {
        std::vector<StgTransition*> set;
        for (uint32_t i : ids)
            set.push_back(model().transitions[i]);
        // The map records which groups have been through the lock relation. A known group takes
        // its insertions from the registered ones, so they still appear in this result.
        if (general_insertion_map_.find(ids) == general_insertion_map_.end()) {
            std::vector<SignalInsertion> found =
                compute_lock_relation(set, lock_underapproximation_graph());
            result.insert(result.end(), found.begin(), found.end());
            // Moving ids empties the group's list, which is why the transition set was built from
            // it beforehand.
            general_insertion_map_.emplace(std::move(ids), true);
        } else {
            const std::vector<SignalInsertion> known = registered_general_insertions(set);
            result.insert(result.end(), known.begin(), known.end());
        }
    }
    std::sort(result.begin(), result.end(), SignalInsertion::less);
    print_verbose(5, [&] {
        std::string text =
            format_message("\n%zu relevant general insertions computed:", result.size());
        for (size_t i = 0; i < result.size(); ++i)
            text += format_message("\n%zu: %s", i, insertion_text(result[i]).c_str());
        return text;
    });
    // Appended after the sort and the message, so the shared insertions stay at the end in their
    // own order and are not in the printed count.
    result.insert(result.end(), shared.begin(), shared.end());
    return result;
}

// Finds the sets of two or more support transitions that can be maximal together in a
// configuration where the subfunction is sensitive to each of their signals. Every model of the
// formula, projected on one literal per transition, gives one candidate set. Groups kept for the
// same subfunction are returned at once if the caller and kept_answers() allow it, and
// general_groups_kept_ records that.
InsertionQuestionMemo::TransitionGroups DecompositionTaskBase::last_fired_groups(bool kept_ones)
{
    general_groups_kept_ = false;
    if (const InsertionQuestionMemo::TransitionGroups* kept =
            question_memo_.last_fired_groups(subfunction_);
        kept != nullptr && kept_ones && kept_answers()) {
        general_groups_kept_ = true;
        return *kept;
    }
    ConfigurationVariables& block = reset_first_block();
    LiteralVector codes = signal_code_literals(support_signals_, block, GROUP_PERMANENT);
    LiteralVector derivatives = support_derivative_literals(codes, GROUP_PERMANENT);
    std::vector<LiteralVector> maximal_in(model().transitions.size());
    for (StgEvent* e : model().events) {
        if (e->cutoff.is_cutoff())
            continue;
        const Signal* s = e->transition->signal;
        // The binary search needs support_signals_ sorted by signal_support_less. The position
        // found also selects the signal's derivative below.
        auto it = std::lower_bound(support_signals_.begin(), support_signals_.end(), s,
                                   signal_support_less);
        if (it == support_signals_.end() || *it != s)
            continue;
        LiteralVector operands;
        // The gate built from these operands is true if the event is in the configuration and none
        // of its direct followers is, which makes the event maximal.
        operands.push_back(block.slot_variable_literal(e));
        std::vector<StgEvent*> followers;
        for (const StgCondition* c : e->postset)
            for (StgEvent* f : c->consumers)
                followers.push_back(f);
        // An event that consumes two conditions of the postset is collected twice. Sorting brings
        // the copies together for unique() and fixes the operand order by event index.
        std::sort(followers.begin(), followers.end(),
                  [](const StgEvent* a, const StgEvent* b) { return a->index < b->index; });
        followers.erase(std::unique(followers.begin(), followers.end()), followers.end());
        for (StgEvent* f : followers)
            operands.push_back(block.slot_variable_literal(f).negated());
        Literal m = define_gate(formula(), GATE_AND, operands, GROUP_PERMANENT);
        Literal d = derivatives[static_cast<size_t>(it - support_signals_.begin())];
        // If the event is maximal, the derivative by its signal must be true, so states that are
        // insensitive to a last-fired support signal are excluded.
        LiteralVector clause{m.negated(), d};
        formula().add_normalised_clause(clause, GROUP_PERMANENT);
        // Several events can be occurrences of one transition, so their literals are gathered by
        // transition.
        maximal_in[e->transition->index].push_back(m);
    }
    std::vector<StgTransition*> transitions;
    LiteralVector h;
    // A transition counts as last fired if at least one of its events is maximal. The two lists
    // grow together, so position i of a model refers to transitions[i]; transitions without a
    // usable event are left out.
    for (StgTransition* t : model().transitions)
        if (maximal_in[t->index].size() > 0) {
            transitions.push_back(t);
            h.push_back(define_gate(formula(), GATE_OR, maximal_in[t->index], GROUP_PERMANENT));
        }
    ModelCollector collector;
    // With no candidate transition there is nothing to project on, and the result stays empty.
    if (h.size() > 0)
        formula().enumerate_models(h, formula().blocking_group(), append_cube, &collector,
                                   ~uint32_t{0});
    InsertionQuestionMemo::TransitionGroups groups;
    for (const TernaryVector& cube : collector.cubes) {
        std::vector<uint32_t> ids;
        // Only a definite 1 adds a transition. Over transitions 4, 7 and 9 the model 101 gives the
        // group {4, 9}, while 010 leaves one transition and is dropped below.
        for (uint32_t i = 0; i < transitions.size(); ++i)
            if (cube.get(i) == 1)
                ids.push_back(transitions[i]->index);
        if (ids.size() >= 2)
            groups.push_back(std::move(ids));
    }
    // A stopped enumeration may have missed groups.
    if (!run_stopped())
        question_memo_.set_last_fired_groups(subfunction_, groups);
    return groups;
}
