/*
 * Enumerates the places in the net where a new signal's transition could go, and keeps those that
 * fit the unfolding prefix. CandidateSearch proposes insertions before, after and concurrent to
 * the live transitions, avoiding those that would make an input wait. Insertions after a
 * transition and concurrent ones are also compared at the cut-offs, where the cut-off's
 * configuration and that of its correspondents have to agree on the new transition.
 * count_valid_insertions runs the search and sorts the result; the free functions below it in the
 * call chain can be used on their own.
 */
#include "resolve/candidate_insertions.h"

#include <algorithm>

#include "encode/deadlock_encoding.h"
#include "model/configuration.h"
#include "model/stack_set.h"
#include "model/stg_transition_utils.h"
#include "resolve/subset_enumerator.h"
#include "resolve/transformation_text.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

namespace {

using PlaceList = std::vector<StgPlace*>;

// Bisection needs places sorted by index; on an unsorted list it may miss a member.
bool sorted_places_contain(const PlaceList& places, const StgPlace* p)
{
    return std::binary_search(places.begin(), places.end(), p, node_index_less<StgPlace>);
}

// One search over a fixed prefix. The constructor collects the live transitions and the cut-offs
// once, because the validity checks scan them for each candidate.
class CandidateSearch {
public:
    CandidateSearch(const StgPrefix& prefix, uint32_t mode) : prefix_(prefix), mode_(mode)
    {
        const BitVector dead = transitions_without_events(prefix);
        live_.assign(prefix.transitions.size(), false);
        for (const StgTransition* t : prefix.transitions)
            live_[t->index] = !dead.test(t->index);
        for (StgEvent* e : prefix.events)
            if (e->cutoff.is_cutoff())
                cutoffs_.push_back(e);
    }

    std::vector<SignalInsertion> run()
    {
        std::vector<SignalInsertion> out;
        for (StgTransition* t : prefix_.transitions) {
            if (!live_[t->index])
                continue;
            insertions_after(t, out);
            // An insertion before t delays t itself, so it is not offered if t is an input or a
            // dummy leading to one.
            if (!is_input_or_dummy_to_input(t))
                insertions_before(t, out);
        }
        if (mode_ != 0)
            for (StgTransition* t : prefix_.transitions)
                if (live_[t->index] && !is_input_or_dummy_to_input(t))
                    concurrent_insertions_before(t, out);
        return out;
    }

private:
    void insertions_before(StgTransition* t, std::vector<SignalInsertion>& out) const
    {
        PlaceList private_places;
        // Only places with t as their sole consumer qualify, so the inserted transition does not
        // come between a place and some other consumer.
        for (StgPlace* p : t->preset)
            if (p->postset.size == 1)
                private_places.push_back(p);
        if (private_places.empty())
            return;
        for (const PlaceList& places : candidate_subsets(private_places))
            out.push_back(SignalInsertion::before(t, places));
    }

    void insertions_after(StgTransition* t, std::vector<SignalInsertion>& out) const
    {
        if (t->postset.size == 0)
            return;
        const PlaceList postset(t->postset.begin(), t->postset.end());
        for (const PlaceList& places : candidate_subsets(postset)) {
            if (insertion_after_is_redundant(t, places))
                continue;
            if (insertion_after_is_valid(t, places))
                out.push_back(SignalInsertion::after(t, places));
        }
    }

    static bool insertion_after_is_redundant(const StgTransition* t, const PlaceList& places)
    {
        // Taking the whole postset of a dummy only puts the new transition directly behind a
        // silent step.
        if (transition_is_dummy(t) && places.size() == t->postset.size)
            return true;
        if (places.empty())
            return true;
        // If the places are unmarked and lie between t and one common consumer u, inserting after
        // t equals inserting before u. For t -> p -> u with p empty, {p} is therefore skipped
        // here. A token on p makes a difference, since it has already passed t, so that case is
        // kept.
        const StgTransition* consumer = nullptr;
        for (const StgPlace* p : places) {
            if (p->tokens != 0 || p->preset.size != 1 || p->postset.size != 1)
                return false;
            if (consumer != nullptr && p->postset[0] != consumer)
                return false;
            consumer = p->postset[0];
        }
        return true;
    }

    bool insertion_after_is_valid(const StgTransition* t, const PlaceList& places) const
    {
        TransitionList consumers;
        for (const StgPlace* p : places)
            consumers.insert(consumers.end(), p->postset.begin(), p->postset.end());
        // The consumers of the chosen places will wait for the new transition, so none of them may
        // be an input or reach one through dummies.
        if (leads_to_input_via_dummies(consumers))
            return false;
        return insertion_agrees_with_cutoffs(t, places);
    }

    // Rejects a candidate whose new transition would still be pending after a cut-off but not
    // after its correspondents, as the two would then no longer stand for the same state.
    bool insertion_agrees_with_cutoffs(const StgTransition* t, const PlaceList& places) const
    {
        for (StgEvent* e : cutoffs_) {
            std::vector<StgEvent*> local = {e};
            // The closure call extends the vector in place to the whole configuration and returns
            // the same events as a set for quick lookup.
            const EventClosure local_set = causal_closure(local);
            if (!insertion_conflicts_with_events(t, places, local, local_set))
                continue;
            if (e->cutoff.state() == CUTOFF_UNKNOWN)
                return false;  // nothing to compare with: not offered
            std::vector<StgEvent*> image = cutoff_correspondents(e->cutoff);
            const EventClosure image_set = causal_closure(image);
            if (!insertion_conflicts_with_events(t, places, image, image_set))
                return false;
        }
        return true;
    }

    // Looks for sources u of a new path u -> new transition -> t beside the existing ones. In the
    // chain a -> b -> c -> t, mode 1 takes the predecessors of c, which gives b; the wider mode
    // also admits a. The direct neighbour c is removed in both, as are t and its successors.
    void concurrent_insertions_before(StgTransition* t, std::vector<SignalInsertion>& out) const
    {
        const uint32_t n = static_cast<uint32_t>(prefix_.transitions.size());
        const TransitionList pre = preset_of_preset(t);
        StackSet w(n);
        if (mode_ == 1) {
            for (const StgTransition* u : pre)
                w.push_all_new(preset_of_preset(u));
        } else {
            w.push_all_new(prefix_.transitions);
        }
        StackSet x(n);
        x.push_all_new(pre);
        x.push_all_new(postset_of_postset(t));
        x.push(t->index);
        w.remove_members_of(x);
        TransitionList y = {t};
        replace_dummy_transitions_by_predecessors(y);
        for (uint32_t i = 0; i < w.size; ++i) {
            StgTransition* u = prefix_.transitions[w.items[i]];
            if (!live_[u->index])
                continue;
            TransitionList z = {u};
            replace_dummy_transitions_by_predecessors(z);
            // Skips u if, seen through dummies, it amounts to nothing beyond t's own set y. A
            // dummy u fed only by t gives z = {t} and is dropped; an empty z is dropped as well.
            if (std::all_of(z.begin(), z.end(), [&](const StgTransition* v) {
                    return std::binary_search(y.begin(), y.end(), v,
                                              node_index_less<StgTransition>);
                }))
                continue;
            // The first event of either transition in prefix order decides the marking: if t comes
            // first, the path needs a token at the start so that t can occur before u.
            bool marked = false;
            for (const StgEvent* e : prefix_.events)
                if (e->transition == u || e->transition == t) {
                    marked = e->transition == t;
                    break;
                }
            if (concurrent_insertion_is_valid(u, marked, t))
                out.push_back(SignalInsertion::concurrent(u, marked, t));
        }
    }

    // marked + occurrences of u - occurrences of t, in unsigned arithmetic.
    static uint32_t token_count(const std::vector<StgEvent*>& events, const StgTransition* u,
                                bool marked, const StgTransition* t)
    {
        uint32_t count = marked ? 1 : 0;
        for (const StgEvent* e : events) {
            if (e->transition == u)
                ++count;
            if (e->transition == t)
                --count;
        }
        return count;
    }

    // Treats the path from u to t as one place that has to hold 0 or 1 tokens after each
    // occurrence of u or t, and as many after a cut-off as after its correspondents. An unknown
    // cut-off state rejects the candidate, since there is nothing to compare.
    bool concurrent_insertion_is_valid(const StgTransition* u, bool marked,
                                       const StgTransition* t) const
    {
        for (StgEvent* e : prefix_.events) {
            if (e->transition != u && e->transition != t)
                continue;
            // One comparison covers both bounds: an unmarked path with t occurring before u gives
            // 0 - 1, which wraps to 4294967295 and is also above 1.
            if (token_count(local_configuration(e), u, marked, t) > 1)
                return false;
        }
        for (StgEvent* e : cutoffs_) {
            if (e->cutoff.state() == CUTOFF_UNKNOWN)
                return false;
            std::vector<StgEvent*> local = {e};
            causal_closure(local);
            std::vector<StgEvent*> image = cutoff_correspondents(e->cutoff);
            causal_closure(image);
            if (token_count(local, u, marked, t) != token_count(image, u, marked, t))
                return false;
        }
        return true;
    }

    const StgPrefix& prefix_;
    const uint32_t mode_;
    // Indexed by transition; false for transitions without events in the prefix.
    std::vector<bool> live_;
    std::vector<StgEvent*> cutoffs_;
};

}  // namespace

std::vector<StgTransition*> preset_of_preset(const StgTransition* t)
{
    return transition_predecessors(t);
}

std::vector<StgTransition*> postset_of_postset(const StgTransition* t)
{
    return transition_successors(t);
}

// True if t occurs in the list and no token its last occurrence put on the given places is
// consumed within the set, so a transition inserted there would still be pending. If t produced
// tokens on p and q and an event of the set consumed the one on q, the answer is false. A list
// without t also gives false.
bool insertion_conflicts_with_events(const StgTransition* t, const std::vector<StgPlace*>& places,
                                     const std::vector<StgEvent*>& list, const EventClosure& set)
{
    const StgEvent* f = nullptr;
    // Scans from the back, because earlier occurrences of t do not matter here; the result depends
    // on the order of the list.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->transition == t) {
            f = *it;
            break;
        }
    if (f == nullptr)
        return false;
    for (const StgCondition* c : f->postset) {
        if (!sorted_places_contain(places, c->place))
            continue;
        for (StgEvent* consumer : c->consumers)
            if (set.count(consumer))
                return false;
    }
    return true;
}

bool insertion_conflicts_with_events(const SignalInsertion& insertion,
                                     const std::vector<StgEvent*>& list, const EventClosure& set)
{
    return insertion_conflicts_with_events(insertion.t, insertion.places, list, set);
}

std::vector<uint32_t> transition_occurrence_counts(const StgPrefix& prefix,
                                                   const std::vector<StgEvent*>& list)
{
    std::vector<uint32_t> counts(prefix.transitions.size(), 0);
    // Counts list entries, so an event listed twice counts twice.
    for (const StgEvent* e : list)
        ++counts[e->transition->index];
    return counts;
}

std::vector<SignalInsertion> count_valid_insertions(const StgPrefix& prefix, uint32_t mode)
{
    std::vector<SignalInsertion> records = CandidateSearch(prefix, mode).run();
    // The search emits records grouped by transition and kind, so the sort is what gives the list
    // its final order, the same one that merging candidates uses.
    std::sort(records.begin(), records.end(), SignalInsertion::less);
    print_verbose(8, [&] {
        std::string text = "\nInsertions:";
        for (size_t i = 0; i < records.size(); ++i)
            text += format_message("\n%zu: %s", i, insertion_text(records[i]).c_str());
        return text;
    });
    print_verbose(5, "\nNumber of valid transition insertions: %zu", records.size());
    return records;
}
