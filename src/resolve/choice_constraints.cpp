// The constraints of the choice of insertions: at most one end of every
// mutex edge, one sign for every new transition, unchanged cut-offs; for
// -R also the core clauses.
#include <algorithm>

#include "boolean/gate.h"
#include "boolean/sat_formula.h"
#include "encode/sums_table.h"
#include "model/configuration.h"
#include "resolve/candidate_insertions.h"
#include "resolve/choice_constraints.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/instance_events.h"
#include "resolve/insertion_relations.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

// Both polarities are needed because callers use the result on either side: sign consistency uses
// the negated gate, and the initial mark of a reduction enters XORs.
Literal define_choice_gate(SatFormula& formula, GateOp op, LiteralVector operands, int32_t group)
{
    return formula.define_gate(Gate(op, operands), group, POLARITY_BOTH);
}

namespace {

// Consecutive candidates in transformation order whose new transitions must
// change the new signal in one direction.
bool same_sign_group(const SignalInsertion& c, const SignalInsertion& next)
{
    // Only neighbours in the sorted order are compared, so a group is found whole only if its
    // members are consecutive.
    if (c.kind == INSERT_AFTER && next.kind == INSERT_AFTER)
        return c.t == next.t;
    // An unmarked concurrent insertion starting at u also waits for u to fire, so it joins the
    // insertions after that same transition.
    if (c.kind == INSERT_AFTER && next.kind == INSERT_CONCURRENT)
        return next.u == c.t && !next.marked;
    if (c.kind == INSERT_CONCURRENT && next.kind == INSERT_CONCURRENT)
        return c.u == next.u && c.marked == next.marked;
    if (c.kind == INSERT_GENERAL && next.kind == INSERT_GENERAL)
        return c.sources == next.sources && c.marks == next.marks;
    // INSERT_BEFORE never matches, so each such candidate forms a group of its own.
    return false;
}

// The position is meaningful only if *c is among the candidates and they are in the order the
// search expects.
uint32_t candidate_index(const std::vector<SignalInsertion*>& candidates, const SignalInsertion* c)
{
    return static_cast<uint32_t>(transformation_lower_bound(candidates, *c) - candidates.begin());
}

}  // namespace

uint32_t mutex_vertex_candidate(const SccVertex* v)
{
    // The payload holds a number instead of an address; going through uintptr_t makes the
    // narrowing to 32 bits explicit.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v->payload));
}

LiteralVector insertion_parity_literals(ResolutionTaskBase& task,
                                        const std::vector<StgEvent*>& list, const EventClosure& set)
{
    // Counting once per configuration lets each candidate be judged by a lookup instead of a new
    // walk over the events.
    const std::vector<uint32_t> counts = transition_occurrence_counts(task.model(), list);
    const auto& candidates = task.candidate_insertions();
    LiteralVector out;
    for (uint32_t i = 0; i < candidates.size(); ++i) {
        const SignalInsertion& c = *candidates[i];
        uint32_t k = 0;
        switch (c.kind) {
            case INSERT_BEFORE:
                // The new transition fires ahead of each t, so it has occurred as often as t.
                k = counts[c.t->index];
                break;
            case INSERT_AFTER:
                // One firing is still pending when the last t has not been followed up. For three
                // events of t with the last one pending, k is 2 and no literal is added. Without
                // any event of t the check is false, so the subtraction cannot wrap below zero.
                k = counts[c.t->index] - (insertion_conflicts_with_events(c, list, set) ? 1 : 0);
                break;
            case INSERT_CONCURRENT:
                // Here t is the target, which waits for the new transition, so its count is used
                // and not that of u.
                k = counts[c.t->index];
                break;
            case INSERT_GENERAL:
                // Each target waits for the new transition, so the target that fired most shows
                // how often it must have occurred.
                for (const StgTransition* w : c.targets)
                    k = std::max(k, counts[w->index]);
                break;
        }
        if (k & 1)
            out.push_back(task.candidate_literal(i));
    }
    return out;
}

void ResolutionTaskBase::emit_mutex_cover(int32_t group)
{
    const SccVertexList& vertices = mutex_relation_.vertices;
    uint32_t sets = 0;
    // A first pass only counts, so the statistics appear before any clause is made. Following
    // edges towards the larger number handles a pair once; three edges print 3 and 6.
    for (const auto& v : vertices)
        for (const SccVertex* w : v->out_neighbours)
            if (w->number > v->number)
                ++sets;
    print_verbose(4, "\nCover statistics: |cover|=%u ||cover||=%u", sets, 2 * sets);
    for (const auto& v : vertices)
        for (const SccVertex* w : v->out_neighbours)
            if (w->number > v->number) {
                LiteralVector pair = {candidate_literal(mutex_vertex_candidate(v.get())),
                                      candidate_literal(mutex_vertex_candidate(w))};
                formula().add_at_most_one(pair, group);
            }
}

void ResolutionTaskBase::emit_sign_consistency(int32_t group)
{
    const auto& candidates = candidate_insertions();
    // Sorted in a copy, since literals are looked up by position in the task's own list, which
    // must not move.
    std::vector<SignalInsertion*> order = candidates;
    std::sort(order.begin(), order.end(), transformation_ptr_less);
    for (size_t first = 0; first < order.size();) {
        size_t last = first;
        while (last + 1 < order.size() && same_sign_group(*order[last], *order[last + 1]))
            ++last;
        LiteralVector members;
        for (size_t k = first; k <= last; ++k)
            members.push_back(candidate_literal(candidate_index(candidates, order[k])));
        const auto& instances = insertion_instances(*order[last]);
        // Advanced before the early exits below, which would otherwise repeat the same group
        // forever.
        first = last + 1;
        // A single instance cannot disagree with another about the direction of the signal.
        if (instances.size() < 2)
            continue;
        LiteralVector parities;
        for (const InsertionInstance& q : instances) {
            std::vector<StgEvent*> closure = insertion_source_events(q);
            const EventClosure set = causal_closure(closure);
            // Each new transition toggles the signal, so the parity of the chosen firings in the
            // causal past of an instance decides whether it rises or falls there.
            parities.push_back(
                sum_literals_.sum_literal(insertion_parity_literals(*this, closure, set)));
        }
        // Instances with the same sum literal agree by construction; if one literal remains, no
        // clause is needed.
        std::sort(parities.begin(), parities.end());
        parities.resize(static_cast<uint32_t>(std::unique(parities.begin(), parities.end()) -
                                              parities.begin()));
        if (parities.size() < 2)
            continue;
        // True when a member of the group is chosen, so the clauses below bind only then.
        const Literal g = define_choice_gate(formula(), GATE_OR, members, group);
        for (uint32_t i = 0; i < parities.size(); ++i) {
            // The implications form a ring, which makes all parities equal with one clause each.
            // For three parities: p0 implies p1, p1 implies p2, p2 implies p0.
            LiteralVector clause = {g.negated(), parities[i].negated(),
                                    parities[(i + 1) % parities.size()]};
            formula().add_normalised_clause(clause, group);
        }
    }
}

void ResolutionTaskBase::emit_cutoff_consistency(int32_t group)
{
    const auto& candidates = candidate_insertions();
    for (StgEvent* e : model().events) {
        if (!e->cutoff.is_cutoff() || e->cutoff.state() == CUTOFF_UNKNOWN)
            continue;
        std::vector<StgEvent*> a = {e};
        const EventClosure a_set = causal_closure(a);
        std::vector<StgEvent*> b = cutoff_correspondents(e->cutoff);
        const EventClosure b_set = causal_closure(b);
        LiteralVector parity = insertion_parity_literals(*this, a, a_set);
        // Joining both lists gives the XOR of the two sides; a candidate odd on both appears twice
        // and cancels.
        parity.append(insertion_parity_literals(*this, b, b_set));
        for (uint32_t i = 0; i < candidates.size(); ++i) {
            const SignalInsertion& c = *candidates[i];
            // Counts the firing pending only at the correspondents as done. With three events of t
            // on each side the counts are 3 and 2; the extra literal makes the second 3, and the
            // sides agree.
            if (c.kind == INSERT_AFTER && !insertion_conflicts_with_events(c, a, a_set) &&
                insertion_conflicts_with_events(c, b, b_set))
                parity.push_back(candidate_literal(i));
        }
        // The unit clause requires an even total, which means equal parity at the cut-off and at
        // its correspondents.
        const Literal x = sum_literals_.sum_literal(parity).negated();
        formula().add_unit_clauses(1, &x, group, false);
    }
}

void ResolutionTaskBase::emit_constraints(int32_t group)
{
    // The emitters request sums, so the definitions must come last.
    emit_choice_constraints(group);
    define_pending_sums(group);
}

void ResolutionTaskBase::emit_choice_constraints(int32_t group)
{
    // The emitters below read literals by candidate position, so the array must first cover them
    // all.
    grow_literal_array(candidate_literals_, static_cast<uint32_t>(candidate_insertions().size()));
    candidate_literals_no_branch_ = false;
    emit_mutex_cover(group);
    emit_sign_consistency(group);
    emit_cutoff_consistency(group);
}

void ResolutionTaskBase::define_pending_sums(int32_t group)
{
    // Inside the min-cost loop the requested sums are left undefined by this call.
    if (!in_min_cost_loop_)
        sum_literals_.define_sums(group);
}

void EncodingResolutionTask::emit_constraints(int32_t group)
{
    emit_choice_constraints(group);
    // Placed before the sum definitions so that any sum requested for the cores is defined as
    // well.
    emit_core_constraints(group);
    define_pending_sums(group);
}
