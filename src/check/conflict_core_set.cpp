/*
 * Keeps a set of conflict cores in which composite ones are replaced by their parts, and adds
 * clauses that stop the solver from finding a held core again. Cores are identified by the event
 * indices of their difference, not by the configurations they came from. A new core is first
 * played off against the held ones through split_composite_core; the survivors are then encoded
 * and inserted. The clauses speak of difference literals, one per event, whose slots the caller
 * owns and which are shared between cores.
 */
#include "check/conflict_core_set.h"

#include <algorithm>

#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "encode/stg_signal_literals.h"

namespace {

bool index_less(const StgEvent* a, const StgEvent* b)
{
    return a->index < b->index;
}

bool holds(const EventSet& set, const StgEvent* e)
{
    // The cast merely matches the element type of the set; the event is compared, not changed.
    return std::binary_search(set.begin(), set.end(), const_cast<StgEvent*>(e), index_less);
}

void sort_unique(EventSet& events)
{
    std::sort(events.begin(), events.end(), index_less);
    // unique drops neighbours only, so it relies on the sort having brought repeated pointers
    // together.
    events.erase(std::unique(events.begin(), events.end()), events.end());
}

// Gives the literal for "this event is in exactly one of the two configurations". The slot is
// looked up by event index, so a later core that mentions the same event reuses it, and p tells in
// which polarity the literal will be used.
struct DifferenceLiterals {
    std::vector<LiteralSlot>& slots;
    ConfigurationVariables& block0;
    ConfigurationVariables& block1;
    int32_t group;

    Literal operator()(StgEvent* e, int32_t p)
    {
        return xor_slot_literal(*block0.formula, slots[e->index], block0.slot_variable_literal(e),
                                block1.slot_variable_literal(e), group, p);
    }
    void append(const EventSet& events, int32_t p, LiteralVector& out)
    {
        for (StgEvent* e : events)
            out.push_back((*this)(e, p));
    }
};

void add_clause(SatFormula& formula, LiteralVector clause, int32_t group)
{
    formula.add_normalised_clause(clause, group);
}

}  // namespace

const ConflictCore* ConflictCoreSet::find(const EventSet& difference) const
{
    auto it = index_.find(event_indices(difference));
    return it == index_.end() ? nullptr : it->second;
}

const ConflictCore* ConflictCoreSet::insert(ConflictCore core)
{
    auto key = event_indices(core.difference);
    auto it = index_.find(key);
    // A core with the same difference is already held: that one is returned, and the new pair of
    // configurations is discarded.
    if (it != index_.end())
        return it->second;
    // The index keeps raw pointers, which stay valid when the vector grows because each core has
    // its own allocation.
    cores_.push_back(std::make_unique<ConflictCore>(std::move(core)));
    index_.emplace(std::move(key), cores_.back().get());
    return cores_.back().get();
}

void ConflictCoreSet::erase(const ConflictCore* core)
{
    // The key is computed from the core, so this must come before the line that destroys it. The
    // pointer must belong to a core held here.
    index_.erase(event_indices(core->difference));
    cores_.erase(
        std::find_if(cores_.begin(), cores_.end(), [&](const auto& p) { return p.get() == core; }));
}

void ConflictCoreSet::clear()
{
    index_.clear();
    cores_.clear();
}

ConflictCore make_conflict_core(EventSet a, EventSet b)
{
    // Sorting and removing repeats meets what the set operations in the ConflictCore constructor
    // require.
    sort_unique(a);
    sort_unique(b);
    // The constructor puts the second set first on equal sizes.
    if (a.size() < b.size())
        return ConflictCore(std::move(b), std::move(a));
    return ConflictCore(std::move(a), std::move(b));
}

void add_conflict_core(const ConflictCore& core, ConflictCoreSet& cores,
                       std::vector<LiteralSlot>& event_difference_slots,
                       ConfigurationVariables& block0, ConfigurationVariables& block1,
                       int32_t group, const CoreAcceptance& accept)
{
    if (cores.contains(core.difference))
        return;
    // S: the held cores still standing; W: work list; N: accepted new cores.
    std::vector<ConflictCore> standing;
    // Works on copies; the set itself is not changed until the work list is empty.
    for (const auto& held : cores)
        standing.push_back(*held);
    std::vector<ConflictCore> work = {core};
    std::vector<ConflictCore> accepted;
    // Looks in each list that may hold the core, so that parts reached by different splits are not
    // queued twice.
    auto known = [&](const ConflictCore& k) {
        auto same = [&](const ConflictCore& x) { return x.difference == k.difference; };
        return std::any_of(standing.begin(), standing.end(), same) ||
               std::any_of(work.begin(), work.end(), same) ||
               std::any_of(accepted.begin(), accepted.end(), same) || cores.contains(k.difference);
    };
    while (!work.empty()) {
        ConflictCore x = std::move(work.back());
        work.pop_back();
        bool dropped = false;
        for (size_t i = 0; i < standing.size();) {
            // The new core is tried first. If it splits, it is dropped, its unknown parts are
            // queued, and the remaining held cores are not compared with it.
            std::vector<ConflictCore> parts = split_composite_core(x, standing[i], accept);
            if (!parts.empty()) {
                dropped = true;
                for (ConflictCore& part : parts)
                    if (!known(part))
                        work.push_back(std::move(part));
                break;
            }
            parts = split_composite_core(standing[i], x, accept);
            if (!parts.empty()) {
                // After the erase, i already names the next held core, hence the continue without
                // an increment.
                standing.erase(standing.begin() + static_cast<std::ptrdiff_t>(i));
                for (ConflictCore& part : parts)
                    if (!known(part) && part.difference != x.difference)
                        work.push_back(std::move(part));
                continue;
            }
            ++i;
        }
        if (!dropped)
            accepted.push_back(std::move(x));
    }
    std::vector<const ConflictCore*> gone;
    for (const auto& held : cores)
        if (std::none_of(standing.begin(), standing.end(),
                         [&](const ConflictCore& s) { return s.difference == held->difference; }))
            gone.push_back(held.get());
    // Collected first and erased afterwards, since erasing inside the loop would disturb the
    // iteration over the set.
    for (const ConflictCore* g : gone)
        cores.erase(g);
    for (ConflictCore& k : accepted) {
        if (cores.contains(k.difference))
            continue;
        // Encoded before the insertion because k is moved from there. Clauses written earlier for
        // a core that has since been erased are not withdrawn here.
        encode_core_exclusion(k, event_difference_slots, block0, block1, group);
        cores.insert(std::move(k));
    }
}

void readd_conflict_cores(ConflictCoreSet& cores, std::vector<LiteralSlot>& event_difference_slots,
                          ConfigurationVariables& block0, ConfigurationVariables& block1,
                          int32_t group, const CoreAcceptance& accept)
{
    // Copied out because clear() destroys the cores. Adding them one by one writes their clauses
    // again, into the given group.
    std::vector<ConflictCore> held;
    for (const auto& core : cores)
        held.push_back(*core);
    cores.clear();
    for (const ConflictCore& core : held)
        add_conflict_core(core, cores, event_difference_slots, block0, block1, group, accept);
}

void collect_preset_producers(const StgEvent* event, const EventSet& d1, const EventSet& d2,
                              EventSet& out)
{
    // An initial condition has no producer and contributes nothing. Repeats are possible, and the
    // caller removes them.
    for (const StgCondition* c : event->preset)
        if (c->producer != nullptr && !holds(d1, c->producer) && !holds(d2, c->producer))
            out.push_back(c->producer);
}

void collect_following_events(const StgEvent* event, const EventSet& d, EventSet& out)
{
    for (const StgCondition* c : event->postset)
        for (StgEvent* f : c->consumers)
            if (!f->cutoff.is_cutoff() && !holds(d, f))
                out.push_back(f);
}

void encode_core_exclusion(const ConflictCore& core,
                           std::vector<LiteralSlot>& event_difference_slots,
                           ConfigurationVariables& block0, ConfigurationVariables& block1,
                           int32_t group)
{
    SatFormula& formula = *block0.formula;
    DifferenceLiterals d{event_difference_slots, block0, block1, group};
    const EventSet& e = core.difference;
    auto [d1, d2] = core.differences();

    EventSet boundary = minimal_events(e);
    EventSet maximal = maximal_events(e);
    // An event that is both minimal and maximal enters twice, which only repeats a literal in the
    // clause.
    boundary.insert(boundary.end(), maximal.begin(), maximal.end());
    EventSet producers;
    for (const StgEvent* x : e)
        collect_preset_producers(x, d1, d2, producers);
    sort_unique(producers);
    EventSet pmax = maximal_events(producers);
    EventSet followers1, followers2;
    for (const StgEvent* x : d1)
        collect_following_events(x, d1, followers1);
    for (const StgEvent* x : d2)
        collect_following_events(x, d2, followers2);
    sort_unique(followers1);
    sort_unique(followers2);
    EventSet f1 = minimal_events(followers1);
    EventSet f2 = minimal_events(followers2);

    // By itself this clause says that some boundary event is not in the difference. The literals
    // occur negated, hence the negative polarity.
    LiteralVector n;
    for (StgEvent* x : boundary)
        n.push_back(d(x, POLARITY_NEGATIVE).negated());
    auto with = [&](const EventSet& extra) {
        LiteralVector clause = n;
        d.append(extra, POLARITY_POSITIVE, clause);
        return clause;
    };

    const bool empty1 = d1.empty(), empty2 = d2.empty(), empty_p = pmax.empty();
    // Nothing can excuse the core by extending it in the direction of its causes, so the bare
    // clause is added.
    if ((empty1 && empty2) || ((empty1 || empty2) && empty_p)) {
        add_clause(formula, n, group);
    } else if (empty1 || empty2) {
        // For a nested core with boundary e2 and e3, producer e1 and follower e4, the clauses are
        // "not d2 or not d3 or d1" and "not d2 or not d3 or d4". A difference holding the whole
        // boundary must then reach beyond it at both ends.
        add_clause(formula, with(pmax), group);
        add_clause(formula, with(merge_event_sets(f1, f2)), group);
    } else if (empty_p) {
        // With events on both sides and no producer outside, the difference must go on past the
        // core on each side.
        add_clause(formula, with(f1), group);
        add_clause(formula, with(f2), group);
    } else {
        auto gate = [&](GateOp op, const EventSet& events, int32_t p) {
            LiteralVector operands;
            d.append(events, p, operands);
            LiteralSlot slot = UNALLOCATED_LITERAL_SLOT;
            formula.define_gate_literal(slot, op, operands, group, p);
            return slot.literal;
        };
        // a: every boundary event in the difference; p, f1, f2: some event of
        // the set is.
        Literal a = gate(GATE_AND, boundary, POLARITY_NEGATIVE);
        Literal p = gate(GATE_OR, pmax, POLARITY_POSITIVE);
        Literal g1 = gate(GATE_OR, f1, POLARITY_POSITIVE);
        Literal g2 = gate(GATE_OR, f2, POLARITY_POSITIVE);
        // The three pairs together demand at least two of p, g1 and g2 once a holds. If p is
        // false, for instance, both g1 and g2 must be true.
        for (auto [x, y] : {std::pair{p, g1}, std::pair{p, g2}, std::pair{g1, g2}}) {
            LiteralVector clause;
            clause.push_back(a.negated());
            clause.push_back(x);
            clause.push_back(y);
            add_clause(formula, clause, group);
        }
    }
}

bool core_differs(const ConflictCore& a, const ConflictCore& b)
{
    // Two cores from different configurations count as the same when their differences agree.
    return a.difference != b.difference;
}

bool id_vector_equal(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    return a == b;
}

void append_signal_value_literals(uint32_t first, uint32_t last, LiteralVector& out,
                                  const ConfigurationVariables& block)
{
    // The range is half open: 2 and 5 give signals 2, 3 and 4. The literals are appended after
    // whatever out already holds.
    for (uint32_t s = first; s < last; ++s)
        out.push_back(block.slot_tables[SLOT_SIGNAL_VALUE][s].literal);
}
