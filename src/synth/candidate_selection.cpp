// The candidate selection of the -T task base: the useful candidate
// insertions for the current sub-function, all their valid combinations
// (at most 1000) and the cost terms that rank them.
#include <algorithm>

#include "model/configuration_walker.h"
#include "model/stg_transition_utils.h"
#include "resolve/instance_events.h"
#include "runtime/exit_status.h"
#include "runtime/options.h"
#include "synth/decomposition_task_base.h"

namespace {

void mark_excluded(ConfigurationWalker& walker, StgEvent* e)
{
    // A mark already set, whether from the past or from an earlier exclusion, is kept.
    if (walker.event_marks[e->index] != 0)
        return;
    // The negative level tells excluded events from those of the past; pushing the postset then
    // lets exclude_future carry the exclusion onward.
    walker.event_marks[e->index] = static_cast<int16_t>(-static_cast<int32_t>(walker.level()));
    walker.push_conditions(e->postset);
    walker.exclude_future();
}

}  // namespace

// Keeps one signal list per candidate, at the candidate's index. Lists already present are trusted
// by position, so only candidates beyond them are computed; select_insertions must cut the lists
// when positions shift.
void DecompositionTaskBase::collect_concurrent_signals()
{
    const std::vector<SignalInsertion*>& candidates = candidate_insertions();
    if (candidate_concurrent_signals_.size() >= candidates.size())
        return;
    ConfigurationWalker walker(model());
    for (size_t k = candidate_concurrent_signals_.size(); k < candidates.size(); ++k) {
        // Shared by all instances of the candidate, so the list is their union without repeats.
        std::vector<bool> seen(model().signals.size(), false);
        std::vector<Signal*> entry;
        for (const InsertionInstance& instance : insertion_instances(*candidates[k])) {
            walker.reset();
            std::vector<StgEvent*> sources = insertion_source_events(instance);
            walker.push_events(sources.data(), sources.data() + sources.size());
            // The past is closed before the targets are excluded, so mark_excluded leaves events
            // of the past alone. Events still marked 0 afterwards are neither before nor after the
            // insertion, hence concurrent with it.
            walker.close_past();
            for (StgEvent* e : insertion_target_events(instance, model()))
                mark_excluded(walker, e);
            for (StgEvent* e : insertion_extra_nodes(instance))
                mark_excluded(walker, e);
            for (const StgEvent* e : model().events) {
                if (walker.event_marks[e->index] != 0)
                    continue;
                Signal* s = e->transition->signal;
                if ((s->kind == SIGNAL_OUTPUT || s->kind == SIGNAL_INTERNAL) && !seen[s->index]) {
                    seen[s->index] = true;
                    entry.push_back(s);
                }
            }
        }
        std::sort(entry.begin(), entry.end(), signal_support_less);
        candidate_concurrent_signals_.push_back(std::move(entry));
    }
}

InsertionSets DecompositionTaskBase::select_insertions()
{
    const CandidateCache& cache = candidate_cache();
    general_groups_kept_ = false;
    // Candidates computed for another sub-function are updated rather than rebuilt: the trailing
    // ones are dropped and the general ones for the new sub-function merged in.
    if (cache.computed() && !candidates_subfunction_.is_empty() &&
        !(candidates_subfunction_ == subfunction_)) {
        drop_trailing_candidates();
        // A copy, because the merge changes the list that it is compared with.
        const std::vector<SignalInsertion*> before = cache.all();
        merge_candidates(general_insertions());
        const std::vector<SignalInsertion*>& list = cache.all();
        // The concurrent-signal lists follow the candidates by index: keep
        // those whose candidate kept its position.
        size_t same = 0;
        while (same < before.size() && same < list.size() && before[same] == list[same])
            ++same;
        // If A, B, C becomes A, X, B, C, only the first list survives, and those of X, B and C are
        // computed again.
        if (candidate_concurrent_signals_.size() > same)
            candidate_concurrent_signals_.resize(same);
    }
    candidates_subfunction_ = subfunction_;
    collect_concurrent_signals();
    compute_useful_insertions();
    // Leaves before the view is switched, so there is nothing to restore.
    if (cache.useful().empty())
        return {};
    const std::vector<SignalInsertion*>& candidates = candidate_insertions();
    if (!candidates.empty())
        insertion_instances(*candidates.front());
    // The solve numbers the useful candidates alone.
    show_candidates(CandidateCache::View::kUseful);
    build_mutex_relation();
    // The sets do not depend on the target's function but through the
    // answers to exclude: with none, a question about another function
    // with the same sub-function, target and candidates has found them.
    const InsertionCacheEntry* entry =
        find_cache_entry(subfunction_, target_signal_, target_function_);
    // An entry with solutions means some answers are excluded, so the sets then belong to this
    // target function alone and the memo is neither read nor written.
    const bool nothing_excluded = entry == nullptr || entry->solutions.empty();
    const InsertionQuestionMemo::Sets* kept =
        nothing_excluded && kept_answers()
            ? question_memo_.insertion_sets(subfunction_, target_signal_, local_only_,
                                            cache.useful())
            : nullptr;
    InsertionSets sets;
    if (kept != nullptr) {
        // Cloned because the caller owns the returned sets while the memo keeps its own.
        for (const auto& s : *kept)
            sets.push_back(s->clone());
        // The formula as the search leaves it.
        renew_formula();
    } else {
        // Every candidate set up to the limit, without -f's cost terms.
        sets = enumerate_insertion_sets(kInsertionSetLimit);
        // Ranked before they are stored, since the path that reuses kept sets does not rank them.
        if (!sets.empty())
            rank_insertion_sets(sets);
        // A stopped run may have cut the enumeration short, and an incomplete answer must not be
        // kept for later questions.
        if (nothing_excluded && !run_stopped())
            question_memo_.set_insertion_sets(subfunction_, target_signal_, local_only_,
                                              cache.useful(), sets);
    }
    // Applied to kept and fresh sets alike, after the memo has been filled.
    if (!sets.empty())
        compute_expected_implementation(sets);
    // Undoes the switch to the useful view; a return added between the two calls would leave the
    // numbering restricted.
    show_candidates(CandidateCache::View::kAll);
    return sets;
}

void DecompositionTaskBase::rank_insertion_sets(const InsertionSets& sets)
{
    // Stays empty when delay has no weight, so every delay term becomes 0. Otherwise it must be
    // sorted by SignalInsertion::less for the binary search below.
    std::vector<SignalInsertion*> delaying;
    if (coefficients().coeff_delay != 0)
        collect_candidate_literals(delaying);
    for (const std::unique_ptr<SubfunctionInsertion>& r : sets) {
        uint64_t delay = 0;
        for (const SignalInsertion& x : r->insertions())
            delay += std::binary_search(delaying.begin(), delaying.end(), &x,
                                        [](const SignalInsertion* a, const SignalInsertion* b) {
                                            return SignalInsertion::less(*a, *b);
                                        })
                         ? 1
                         : 0;
        r->delay = delay;
        // Zeroed here because the calls below that fill these terms are skipped when their
        // coefficient is 0, and for logic also when local_only_ is set.
        r->logic = 0;
        r->lock = 0;
    }
    if (coefficients().coeff_logic != 0 && !local_only_)
        logic_complexity(sets);
    if (coefficients().coeff_non_locked_signals != 0)
        unlock_number(sets);
    for (const std::unique_ptr<SubfunctionInsertion>& r : sets) {
        // Counts the distinct signals that follow the set's insertions, looking through dummies to
        // their successors. Followers a+, b- and a- count as 2.
        TransitionList followers;
        for (const SignalInsertion& x : r->insertions()) {
            TransitionList b = insertion_visit_b(x);
            replace_dummy_transitions_by_successors(b);
            followers.insert(followers.end(), b.begin(), b.end());
        }
        std::vector<const Signal*> acknowledging;
        for (const StgTransition* t : followers)
            if (!transition_is_dummy(t))
                acknowledging.push_back(t->signal);
        // std::unique drops only neighbours, so equal signals must first be brought together.
        std::sort(acknowledging.begin(), acknowledging.end(), signal_support_less);
        acknowledging.erase(std::unique(acknowledging.begin(), acknowledging.end()),
                            acknowledging.end());
        r->acknowledgements = acknowledging.size();
    }
}
