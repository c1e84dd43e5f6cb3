/*
 * Builds conflict cores from pairs of configurations, splits a core that another one makes
 * composite, and tests whether dummy cut-offs spoil the checks. The constructor orders the two
 * sets by size and derives the symmetric difference and the nested flag, on which the later
 * methods branch. Splitting removes or adds the other core's difference, tests that a
 * configuration is left, and lets the caller's acceptance test decide on each candidate. The set
 * operations are merges and binary searches, so event sets must be sorted by node index.
 */
#include "check/conflict_core.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "model/configuration.h"
#include "model/net_checks.h"

namespace {

EventSet set_minus(const EventSet& a, const EventSet& b)
{
    EventSet out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out),
                        node_index_less<StgEvent>);
    return out;
}

bool is_subset(const EventSet& part, const EventSet& whole)
{
    return std::includes(whole.begin(), whole.end(), part.begin(), part.end(),
                         node_index_less<StgEvent>);
}

EventSet closure_of(EventSet events)
{
    causal_closure(events);
    return events;
}

std::string format_events(const EventSet& events)
{
    return format_event_list(event_indices(events));
}

// Adds core(first, second) to the result and keeps it only when accepted.
bool add_core(std::vector<ConflictCore>& result, EventSet first, EventSet second,
              const CoreAcceptance& accept)
{
    // The candidate is built inside the result because the acceptance test needs the finished
    // core; a refused one is popped again.
    append_conflict_core(result, std::move(first), std::move(second));
    if (accept(result.back()))
        return true;
    result.pop_back();
    return false;
}

}  // namespace

ConflictCore::ConflictCore(EventSet first, EventSet second)
{
    // On equal sizes the second set becomes smaller_events. Swapping the arguments then swaps the
    // sides but leaves the difference as it was.
    if (first.size() < second.size()) {
        smaller_events = std::move(first);
        larger_events = std::move(second);
    } else {
        smaller_events = std::move(second);
        larger_events = std::move(first);
    }
    std::set_symmetric_difference(smaller_events.begin(), smaller_events.end(),
                                  larger_events.begin(), larger_events.end(),
                                  std::back_inserter(difference), node_index_less<StgEvent>);
    // Two equal sets give an empty difference and also count as nested.
    nested = is_subset(smaller_events, larger_events);
}

std::pair<EventSet, EventSet> ConflictCore::differences() const
{
    return {set_minus(larger_events, smaller_events), set_minus(smaller_events, larger_events)};
}

std::pair<EventSet, EventSet> ConflictCore::closed_differences() const
{
    auto [first, second] = differences();
    if (!nested)
        return {closure_of(std::move(first)), closure_of(std::move(second))};
    EventSet closed = closure_of(std::move(first));
    // For a nested core with difference {e3} whose closure is {e1, e3}, the pair is {e1} and {e1,
    // e3}.
    return {set_minus(closed, difference), closed};
}

std::string ConflictCore::to_string() const
{
    // Appended in order: prepending to a temporary makes GCC warn falsely.
    std::string text = "{";
    if (nested) {
        text += format_events(difference);
    } else {
        auto [first, second] = differences();
        text += format_events(first);
        text += " : ";
        text += format_events(second);
    }
    text += "}";
    return text;
}

void append_conflict_core(std::vector<ConflictCore>& cores, EventSet first, EventSet second)
{
    cores.emplace_back(std::move(first), std::move(second));
}

std::vector<ConflictCore> split_composite_core(const ConflictCore& x, const ConflictCore& y,
                                               const CoreAcceptance& accept)
{
    std::vector<ConflictCore> result;
    print_verbose(6, [&] {
        return format_message("\nChecking if the core\n%s\nis composite due to\n%s",
                              x.to_string().c_str(), y.to_string().c_str());
    });
    if (!is_subset(y.difference, x.difference))
        return result;
    EventSet rest = set_minus(x.difference, y.difference);
    // This also holds for an empty rest, so a core is never split by one with the same difference.
    // A rest made up of dummies is no core worth splitting off.
    if (std::all_of(rest.begin(), rest.end(), [](const StgEvent* e) { return event_is_dummy(e); }))
        return result;

    if (x.nested) {
        // Looks for a configuration between the two. With smaller {}, larger {e1, e2, e3} and y's
        // difference {e1, e2}, p is {e1, e2} and the new core is {e3}. If p is no configuration,
        // y's events are taken off the larger set instead. A p that is a configuration but gets
        // refused does not lead to that second attempt.
        EventSet p = merge_event_sets(x.smaller_events, y.difference);
        if (is_configuration(p)) {
            add_core(result, std::move(p), x.larger_events, accept);
        } else {
            EventSet q = set_minus(x.larger_events, y.difference);
            if (is_configuration(q)) {
                remove_maximal_dummy_events(q);
                add_core(result, x.smaller_events, std::move(q), accept);
            }
        }
    } else if (y.nested) {
        // A nested y has its events on one side, so they must lie wholly in one configuration of
        // x. That side is reduced and the other is kept unchanged.
        bool in_smaller = is_subset(y.difference, x.smaller_events);
        const EventSet& s = in_smaller ? x.smaller_events : x.larger_events;
        const EventSet& t = in_smaller ? x.larger_events : x.smaller_events;
        // Matters when the larger side was chosen merely because the smaller one did not fit: y's
        // events may be spread over both.
        if (!is_subset(y.difference, s))
            return result;
        EventSet r = set_minus(s, y.difference);
        if (is_configuration(r)) {
            remove_maximal_dummy_events(r);
            add_core(result, std::move(r), t, accept);
        }
    } else {
        // Here y's events may lie on both sides, so each side of x is paired with its own reduced
        // version instead of with the other side.
        EventSet r1 = set_minus(x.smaller_events, y.difference);
        if (is_configuration(r1)) {
            remove_maximal_dummy_events(r1);
            if (add_core(result, std::move(r1), x.smaller_events, accept)) {
                EventSet r2 = set_minus(x.larger_events, y.difference);
                // A refused second core empties the result, taking the first one with it, and x
                // then counts as not split.
                if (is_configuration(r2) &&
                    !add_core(result, std::move(r2), x.larger_events, accept))
                    result.clear();
            }
        }
    }
    return result;
}

bool non_dummy_events_within(const EventSet& events, ConflictCore core)
{
    for (StgEvent* e : events)
        if (!event_is_dummy(e) &&
            !std::binary_search(core.difference.begin(), core.difference.end(), e,
                                node_index_less<StgEvent>))
            return false;
    return true;
}

std::vector<ConflictCore>::iterator partition_cores(const StgPrefix& prefix,
                                                    std::vector<ConflictCore>::iterator first,
                                                    std::vector<ConflictCore>::iterator last)
{
    // Judged on the two configurations, not on the difference alone.
    auto good = [&](const ConflictCore& k) {
        return is_csc_conflict(prefix, k.smaller_events, k.larger_events);
    };
    while (true) {
        while (first != last && good(*first))
            ++first;
        while (first != last && !good(*(last - 1)))
            --last;
        if (first == last)
            return first;
        // At this point *first fails the test and *(last - 1) passes it, so they are distinct and
        // both ends can move inwards. For bad, good, good one swap gives good, good, bad, and the
        // boundary returned is index 2.
        std::swap(*first, *(last - 1));
        ++first;
        --last;
    }
}

bool has_unreliable_dummy_cutoffs(const StgPrefix& prefix)
{
    for (StgEvent* e : prefix.events) {
        if (!e->cutoff.is_cutoff() || !event_is_dummy(e))
            continue;
        if (e->cutoff.state() == CUTOFF_UNKNOWN)
            return true;
        EventSet k = cutoff_correspondents(e->cutoff);
        EventSet l = local_configuration(e);
        if (k.size() == l.size())
            return true;
        // The subset test and the subtraction below need k in index order.
        std::sort(k.begin(), k.end(), node_index_less<StgEvent>);
        if (!is_subset(k, l))
            return true;
        // What remains in l are the events of the local configuration that k lacks. A single
        // signal edge among them makes the cut-off unreliable.
        subtract_sorted_ids(l, k);
        for (const StgEvent* f : l)
            if (!event_is_dummy(f))
                return true;
    }
    return false;
}

namespace {

std::vector<uint32_t> output_places(const StgEvent* e)
{
    std::vector<uint32_t> places;
    for (const StgPlace* p : e->transition->postset)
        places.push_back(p->index);
    // Sorted because the caller compares two of these lists with std::includes.
    std::sort(places.begin(), places.end());
    return places;
}

}  // namespace

bool cutoffs_may_hide_states_after_dummies(const StgPrefix& prefix)
{
    if (std::none_of(prefix.events.begin(), prefix.events.end(),
                     [](const StgEvent* e) { return event_is_dummy(e); }))
        return false;
    for (const StgEvent* e : prefix.events) {
        if (!e->cutoff.is_cutoff())
            continue;
        if (e->cutoff.state() == CUTOFF_UNKNOWN)
            return true;
        // The correspondents are the maximal events of the configuration that
        // stands for [e]; each extension of [e] is matched by one of it.
        std::vector<const StgEvent*> dummies;
        for (const StgEvent* f : cutoff_correspondents(e->cutoff))
            if (event_is_dummy(f))
                dummies.push_back(f);
        if (dummies.empty())
            continue;
        // An extension that follows e (by taking one of its tokens) follows
        // the one dummy correspondent only when that token is among the
        // correspondent's; after a signal edge e it need follow nothing.
        if (dummies.size() > 1 || !event_is_dummy(e))
            return true;
        const std::vector<uint32_t> own = output_places(e);
        const std::vector<uint32_t> theirs = output_places(dummies.front());
        // Places {3} against {3, 5} pass, since each token of e is also produced by the dummy.
        // Places {3, 7} against {3, 5} do not, because 7 has no counterpart.
        if (!std::includes(theirs.begin(), theirs.end(), own.begin(), own.end()))
            return true;
    }
    return false;
}

bool dummy_cutoffs_make_checks_unreliable(const StgPrefix& prefix)
{
    return has_unreliable_dummy_cutoffs(prefix) || cutoffs_may_hide_states_after_dummies(prefix);
}
