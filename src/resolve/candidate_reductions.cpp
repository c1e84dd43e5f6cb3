/*
 * Finds, for each target transition, the sets of concurrent source transitions that can feed a new
 * place in front of it, by solving one SAT formula per target. A selection literal stands for each
 * possible source, and the token count of the place in a configuration is expressed modulo 2 as an
 * XOR of such literals and the initial mark. Clauses are built over these XORs, the sums are then
 * defined, and the solutions are enumerated as cubes that become records. The concurrency relation
 * and the event pasts are computed once and shared by the targets, and the combined records are
 * sorted before the final validity check.
 */
#include "resolve/candidate_reductions.h"

#include <algorithm>
#include <unordered_set>

#include "boolean/sat_formula.h"
#include "check/conflict_core.h"
#include "encode/sums_table.h"
#include "model/configuration.h"
#include "model/stg_transition_utils.h"
#include "resolve/choice_constraints.h"
#include "resolve/transition_concurrency.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

namespace {

// The literal is made on first use and kept in the slot, so clauses about source k share one
// variable. The slot must exist and hold LIT_UNSET until then.
Literal slot_literal(LiteralVector& slots, uint32_t k, SatFormula& formula)
{
    Literal& l = slots[k];
    if (l == LIT_UNSET)
        l = formula.new_frozen_literal(false);
    return l;
}

// The XOR of the operands, negated when `flip` is set.
Literal parity_literal(SumsTable& sums, const LiteralVector& operands, bool flip)
{
    // A constant 1 in an XOR equals a negation: operands a and b with `flip` set give NOT (a XOR
    // b).
    Literal l = sums.sum_literal(operands);
    return flip ? l.negated() : l;
}

// The private formula of one target.
struct TargetFormula {
    StgTransition* t;
    // Held by reference, so the caller's vector must outlive this object and keep its order, since
    // slot k belongs to sources[k].
    const std::vector<StgTransition*>& sources;
    SatFormula formula{1, false, false};
    // Built over `formula`, so it has to be declared after it.
    SumsTable sums{formula};
    LiteralVector slots;
    Literal m0 = LIT_FALSE;

    TargetFormula(StgTransition* target, const std::vector<StgTransition*>& c)
        : t(target), sources(c)
    {
        slots.resize(static_cast<uint32_t>(c.size()));
        for (uint32_t k = 0; k < c.size(); ++k)
            slots[k] = LIT_UNSET;
    }

    Literal x(uint32_t k) { return slot_literal(slots, k, formula); }

    void clause(LiteralVector c) { formula.add_normalised_clause(c, GROUP_PERMANENT); }

    // Appends the operands of token_parity(L) without m0 for L the closure
    // of the seeds; returns the constant part.
    bool parity_terms(std::vector<StgEvent*> seeds, const EventPasts& pasts, LiteralVector& out)
    {
        // Nothing has fired in an empty configuration: no operand is added and the constant is 0.
        if (seeds.empty())
            return false;
        // The local configuration of a single event is already summarised in `pasts`, so no
        // closure has to be walked.
        if (seeds.size() == 1)
            return odd_parity_terms(pasts.odd_transitions(seeds[0]), out);
        causal_closure(seeds);
        return configuration_parity_terms(seeds, t, sources, slots, formula, out);
    }

    // The same for a configuration given by its odd transitions.
    bool odd_parity_terms(const std::vector<uint32_t>& odd, LiteralVector& out)
    {
        // One forward pass over two lists, which works only if both ascend by index. With odd =
        // {2, 5, 7}, sources of index 3 and 5 and a target of index 7, the pass appends x(1) and
        // the function returns true.
        auto it = odd.begin();
        for (uint32_t k = 0; k < sources.size(); ++k) {
            const uint32_t index = sources[k]->index;
            while (it != odd.end() && *it < index)
                ++it;
            if (it != odd.end() && *it == index)
                out.push_back(x(k));
        }
        return std::binary_search(odd.begin(), odd.end(), t->index);
    }
};

bool contains_index(const std::vector<uint32_t>& sorted, uint32_t index)
{
    return std::binary_search(sorted.begin(), sorted.end(), index);
}

}  // namespace

EventPasts::EventPasts(const StgPrefix& prefix)
    : odd_(prefix.events.size()), present_(prefix.events.size())
{
    // Shared by the events of the prefix, so the second inner loop must leave every count at zero
    // for the next event.
    std::vector<uint32_t> counts(prefix.transitions.size(), 0);
    for (StgEvent* e : prefix.events) {
        std::vector<StgEvent*> past = local_configuration(e);
        for (const StgEvent* f : past)
            ++counts[f->transition->index];
        for (const StgEvent* f : past) {
            uint32_t& n = counts[f->transition->index];
            // A zero here means an earlier event of the same transition has recorded it. For a
            // past of a, b, a the counts are 2 and 1: a goes to present_ only, b to both lists,
            // and the second a is skipped.
            if (n == 0)
                continue;
            present_[e->index].push_back(f->transition->index);
            if (n % 2 == 1)
                odd_[e->index].push_back(f->transition->index);
            n = 0;
        }
        // Readers use binary search and a merging pass, which both need ascending indices.
        std::sort(present_[e->index].begin(), present_[e->index].end());
        std::sort(odd_[e->index].begin(), odd_[e->index].end());
    }
}

bool configuration_parity_terms(const std::vector<StgEvent*>& events, const StgTransition* t,
                                const std::vector<StgTransition*>& sources, LiteralVector& slots,
                                SatFormula& formula, LiteralVector& out)
{
    bool target_parity = false;
    std::vector<bool> odd(sources.size(), false);
    for (const StgEvent* e : events) {
        if (e->transition == t)
            target_parity = !target_parity;
        // Needs `sources` in ascending index order.
        auto it = std::lower_bound(
            sources.begin(), sources.end(), e->transition,
            [](const StgTransition* a, const StgTransition* b) { return a->index < b->index; });
        if (it != sources.end() && *it == e->transition)
            odd[it - sources.begin()] = !odd[it - sources.begin()];
    }
    // Literals are made only after all events are counted, so a source that fired twice cancels
    // out and adds neither an operand nor a new variable.
    for (uint32_t k = 0; k < sources.size(); ++k)
        if (odd[k])
            out.push_back(slot_literal(slots, k, formula));
    return target_parity;
}

bool source_follows_target(const std::vector<StgTransition*>& sources, const StgTransition* t,
                           const StgEvent* e, const EventPasts& pasts)
{
    if (std::find(sources.begin(), sources.end(), e->transition) == sources.end())
        return true;
    return contains_index(pasts.past_transitions(e), t->index);
}

std::vector<ConcurrencyReduction> reductions_for_target(StgTransition* t,
                                                        const UndirectedGraph& relation,
                                                        StgPrefix& prefix)
{
    // The temporary lives until the inner call returns. A caller with several targets should build
    // one EventPasts and pass it in.
    return reductions_for_target(t, relation, prefix, EventPasts(prefix));
}

std::vector<ConcurrencyReduction> reductions_for_target(StgTransition* t,
                                                        const UndirectedGraph& relation,
                                                        StgPrefix& prefix, const EventPasts& pasts)
{
    std::vector<ConcurrencyReduction> records;
    std::vector<StgTransition*> c;
    // The vertices of this relation carry transition pointers as payload, and their index is the
    // transition index.
    for (const UndirectedVertex* v : relation.vertex(t->index)->adjacent)
        c.push_back(reinterpret_cast<StgTransition*>(v->payload));
    // No concurrent transition: the non-emptiness clause would be empty.
    if (c.empty())
        return records;
    // A cut-off without a recorded correspondent cannot be checked.
    for (const StgEvent* e : prefix.events)
        if (e->cutoff.state() == CUTOFF_UNKNOWN)
            return records;
    const uint32_t n = static_cast<uint32_t>(c.size());
    std::vector<std::vector<StgEvent*>> by_transition = events_by_transition(prefix, true);
    TargetFormula f(t, c);

    // The producers of one place never fire concurrently.
    for (uint32_t i = 1; i < n; ++i) {
        const auto& adjacent = relation.vertex(c[i]->index)->adjacent;
        // Taking j below i visits each pair once; the clause then allows at most one of the two
        // sources.
        for (uint32_t j = 0; j < i; ++j) {
            bool concurrent =
                std::any_of(adjacent.begin(), adjacent.end(),
                            [&](const UndirectedVertex* v) { return v->index == c[j]->index; });
            if (concurrent)
                f.clause({f.x(i).negated(), f.x(j).negated()});
        }
    }
    LiteralVector some;
    for (uint32_t k = 0; k < n; ++k)
        some.push_back(f.x(k));
    f.clause(some);

    // The place starts marked exactly when every event of every selected
    // source lies after an event of t.
    std::vector<StgEvent*> after_t = by_transition[t->index];
    std::unordered_set<StgEvent*> after = causal_future(after_t);
    // Collects NOT x(k) for each source with an event outside the future of t. If only source 0
    // has one, m0 equals NOT x(0). A source without events never prevents the mark.
    LiteralVector unmarked_if;
    for (uint32_t k = 0; k < n; ++k) {
        const auto& events = by_transition[c[k]->index];
        if (std::any_of(events.begin(), events.end(),
                        [&](StgEvent* e) { return after.count(e) == 0; }))
            unmarked_if.push_back(f.x(k).negated());
    }
    f.m0 = define_choice_gate(f.formula, GATE_AND, unmarked_if, GROUP_PERMANENT);

    // The count is m0 plus source firings minus target firings. Modulo 2 the minus sign vanishes,
    // so one XOR covers it, and for a place holding 0 or 1 token the parity is the token count.
    auto token_parity = [&](std::vector<StgEvent*> seeds) {
        LiteralVector operands = {f.m0};
        bool flip = f.parity_terms(std::move(seeds), pasts, operands);
        return parity_literal(f.sums, operands, flip);
    };

    // After a selected producer fires the place holds one token.
    for (uint32_t k = 0; k < n; ++k)
        for (StgEvent* e : by_transition[c[k]->index])
            f.clause({f.x(k).negated(), token_parity({e})});

    // The token an event of t consumes was not produced inside its past.
    for (StgEvent* e : by_transition[t->index]) {
        // m0 is left out, so the clause asks for an odd number of selected source events and
        // target events together. A first event of t with no source in its past gives 1 and
        // passes; with one event of a selected source it gives 2, which rules that selection out.
        LiteralVector operands;
        bool flip = f.parity_terms({e}, pasts, operands);
        f.clause({parity_literal(f.sums, operands, flip)});
    }

    // The place has the same parity at a cut-off and at its correspondent.
    for (StgEvent* e : prefix.events) {
        if (!e->cutoff.is_cutoff())
            continue;
        LiteralVector operands;
        bool flip = false;
        // The clauses on events of t already force their parity terms to be true, so the constant
        // 1 replaces them here and for a single correspondent below.
        if (e->transition == t) {
            operands.push_back(f.m0);
            flip = !flip;
        } else {
            operands.push_back(f.m0);
            flip ^= f.parity_terms({e}, pasts, operands);
        }
        std::vector<StgEvent*> correspondents = cutoff_correspondents(e->cutoff);
        // The state is tested first because only then is correspondents[0] read. Several
        // correspondents are closed together into one configuration. As m0 enters on both sides it
        // cancels: a cut-off of t whose correspondent has only source 0 odd gives 1 XOR x(0), and
        // requiring false forces x(0).
        if (e->cutoff.state() == CUTOFF_SINGLE && correspondents[0]->transition == t) {
            operands.push_back(f.m0);
            flip = !flip;
        } else {
            operands.push_back(f.m0);
            flip ^= f.parity_terms(std::move(correspondents), pasts, operands);
        }
        // Equal values: their XOR is false.
        f.clause({parity_literal(f.sums, operands, flip).negated()});
    }
    // Has to follow the last requested parity and precede the enumeration, which relies on the
    // meaning of the sum literals.
    f.sums.define_sums(GROUP_PERMANENT);
    if (run_stopped())
        return records;

    // Position k of the projection is source k, which is how the cubes are read back below.
    LiteralVector projection;
    for (uint32_t k = 0; k < n; ++k)
        projection.push_back(f.x(k));
    CubeList cubes = f.formula.enumerate_zero_cubes(projection, GROUP_PERMANENT);
    for (const TernaryVector& cube : cubes.cubes) {
        ConcurrencyReduction r;
        r.target = t;
        for (uint32_t k = 0; k < n; ++k)
            if (cube.get(k) != 0)
                r.sources.push_back(c[k]);
        // The cubes cover only the selection literals, so the mark is worked out again by the rule
        // that defined m0: one source event without t in its past clears it for good.
        r.marked = true;
        for (StgTransition* s : r.sources)
            for (StgEvent* e : by_transition[s->index])
                r.marked = r.marked && source_follows_target(r.sources, t, e, pasts);
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<ConcurrencyReduction> count_valid_reductions(StgPrefix& prefix, const Options& options)
{
    std::vector<ConcurrencyReduction> records;
    std::unique_ptr<UndirectedGraph> relation = transition_concurrency_relation(prefix);
    std::vector<bool> occurs(prefix.transitions.size(), false);
    for (const StgEvent* e : prefix.events)
        occurs[e->transition->index] = true;
    const EventPasts pasts(prefix);
    for (StgTransition* t : prefix.transitions) {
        // A target without events gives no instance to constrain, and the new place would delay
        // its target, which an input must not suffer.
        if (!occurs[t->index] || is_input_or_dummy_to_input(t))
            continue;
        std::vector<ConcurrencyReduction> some = reductions_for_target(t, *relation, prefix, pasts);
        for (ConcurrencyReduction& r : some)
            records.push_back(std::move(r));
        // A stopped run drops the records gathered so far, so a partial list is never taken for
        // the full one.
        if (run_stopped())
            return {};
    }
    // Validation keeps the order of the records it leaves, so the result is still sorted and the
    // count printed below is the final one.
    std::sort(records.begin(), records.end(), ConcurrencyReduction::less);
    validate_reductions(records, prefix, options);
    print_verbose(5, "\nNumber of valid concurrency reductions: %u",
                  static_cast<unsigned>(records.size()));
    return records;
}
