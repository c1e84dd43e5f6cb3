/*
 * Encodes how much a set of configurations costs as a binary number made of literals. For a
 * prefix, events that exclude each other are put into groups, groups that imply one another are
 * strung into chains, each chain is turned into a small number, and the numbers of all blocks are
 * added. For a merged process, a hitting set picks sides of conditions that together touch each
 * non-cut-off event, and the picked sides in use are counted. Groups and chains depend on the
 * model alone, so they are computed once and reused for each block.
 */
#include "encode/cost_counters.h"

#include <algorithm>
#include <utility>

#include "boolean/bit_vector_encoder.h"
#include "boolean/gate.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"
#include "model/hitting_set.h"
#include "model/merged_process.h"
#include "model/prefix.h"

namespace {

// Cannot clash with a real group number, which stays below the number of events.
constexpr uint32_t kNoGroup = UINT32_MAX;

// The binary searches, set intersections and neighbour comparisons below rely on this sorted
// order.
void sort_unique(std::vector<uint32_t>& v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// OR of the events' variables, defined in the group and logged.
template <class List>
Literal events_or_literal(ConfigurationVariables& block, const List& events, int32_t group,
                          int32_t polarity)
{
    // A single event is its own OR and needs no gate. The list must not be empty: groups hold at
    // least one event, and merged_literals skips empty lists. Its elements may be event indices or
    // event pointers, as slot_variable_literal takes both.
    if (events.size() == 1)
        return block.slot_variable_literal(events[0]);
    LiteralVector operands;
    for (const auto& e : events)
        operands.push_back(block.slot_variable_literal(e));
    return block.formula->define_gate(Gate(GATE_OR, operands), group, polarity);
}

// Immediate predecessors, immediate successors and conflict set of every
// non-cut-off event of a prefix, by event index.
struct PrefixRelations {
    // Cut-offs keep empty lists here and do not appear in the lists of others. An event with a
    // precondition is in its own conflict list, because it is one of that condition's consumers.
    std::vector<std::vector<uint32_t>> predecessors, successors, conflicts;
    // Set when some condition of the preset has no producer, so that the predecessors alone do not
    // describe what the event needs.
    std::vector<char> has_initial_precondition;
};

template <class Prefix>
PrefixRelations prefix_relations(const Prefix& prefix)
{
    const size_t n = prefix.events.size();
    PrefixRelations r;
    r.predecessors.resize(n);
    r.successors.resize(n);
    r.conflicts.resize(n);
    r.has_initial_precondition.assign(n, 0);
    for (const auto* e : prefix.events) {
        if (e->cutoff.is_cutoff())
            continue;
        const uint32_t i = e->index;
        for (const auto* c : e->preset) {
            if (c->producer == nullptr)
                r.has_initial_precondition[i] = 1;
            else if (!c->producer->cutoff.is_cutoff())
                r.predecessors[i].push_back(c->producer->index);
            for (const auto* y : c->consumers)
                if (!y->cutoff.is_cutoff())
                    r.conflicts[i].push_back(y->index);
        }
        for (const auto* c : e->postset)
            for (const auto* y : c->consumers)
                if (!y->cutoff.is_cutoff())
                    r.successors[i].push_back(y->index);
        // Two events that share two conditions are found twice, hence the removal of duplicates;
        // the sorting of the conflicts is what group_events searches by.
        sort_unique(r.predecessors[i]);
        sort_unique(r.successors[i]);
        sort_unique(r.conflicts[i]);
    }
    return r;
}

// Puts each non-cut-off event into a group whose members exclude one another, so that a
// configuration holds at most one event of a group. The groups are built greedily in the order of
// prefix.events, and an event without a fitting group opens a new one.
template <class Prefix>
EventGroupList group_events(const Prefix& prefix, const PrefixRelations& r)
{
    EventGroupList groups;
    std::vector<uint32_t> group_of(prefix.events.size(), kNoGroup);
    std::vector<uint32_t> candidates;
    std::vector<std::pair<uint32_t, uint32_t>> pairs, trial;
    for (const auto* ev : prefix.events) {
        if (ev->cutoff.is_cutoff())
            continue;
        const uint32_t e = ev->index;
        // Predecessors not grouped yet are passed over below, so exclusions are only derived from
        // events that come earlier in the list.
        const auto& p = r.predecessors[e];
        const auto& q = r.conflicts[e];
        candidates.clear();
        pairs.clear();
        for (uint32_t x : p) {
            if (group_of[x] == kNoGroup)
                continue;
            // Records which event this one needs from each group, for the comparison with the
            // members of a candidate group.
            pairs.push_back({group_of[x], x});
            // Candidates are the groups of events that follow some member of a predecessor's
            // group: if e follows a, and b shares a's group, the groups of b's successors are
            // worth trying.
            for (uint32_t y : groups[group_of[x]]->events)
                for (uint32_t s : r.successors[y])
                    if (group_of[s] != kNoGroup)
                        candidates.push_back(group_of[s]);
        }
        // An initial condition has no producer to search from, so direct competitors supply the
        // candidates instead.
        if (r.has_initial_precondition[e])
            for (uint32_t y : q)
                if (group_of[y] != kNoGroup)
                    candidates.push_back(group_of[y]);
        sort_unique(candidates);

        uint32_t chosen = kNoGroup;
        for (uint32_t g : candidates) {
            bool accepted = true;
            for (uint32_t y : groups[g]->events) {
                // A shared precondition already excludes the two events, and no further proof is
                // needed.
                if (std::binary_search(q.begin(), q.end(), y))
                    continue;
                // Otherwise the exclusion must come from the predecessors. If e needs a and y
                // needs b, both in group 0, the sorted pairs (0,a) and (0,b) are neighbours with
                // equal groups and different events, so e and y cannot occur together. If both
                // need a, the pairs are equal and prove nothing.
                trial = pairs;
                for (uint32_t x : r.predecessors[y])
                    if (group_of[x] != kNoGroup)
                        trial.push_back({group_of[x], x});
                std::sort(trial.begin(), trial.end());
                bool conflict = false;
                for (size_t i = 1; i < trial.size() && !conflict; ++i)
                    conflict = trial[i].first == trial[i - 1].first &&
                               trial[i].second != trial[i - 1].second;
                if (!conflict) {
                    // One member not shown to exclude e is enough to reject the whole group.
                    accepted = false;
                    break;
                }
            }
            if (accepted) {
                // Candidates are sorted, so the lowest-numbered fitting group wins and the
                // grouping is repeatable.
                chosen = g;
                break;
            }
        }
        if (chosen == kNoGroup) {
            // A group's number is its position in the list; the lookups by number here and in the
            // chaining depend on it.
            chosen = static_cast<uint32_t>(groups.size());
            groups.push_back(std::make_unique<EventGroup>());
            groups.back()->number = chosen;
        }
        groups[chosen]->events.push_back(e);
        group_of[e] = chosen;
    }
    return groups;
}

template <class Prefix>
LiteralVector& encode_prefix_cost(LiteralVector& out, const Prefix& prefix,
                                  std::vector<ConfigurationVariables>& blocks, int32_t group,
                                  int32_t polarity)
{
    // Without blocks or without non-cut-off events the result is the empty vector, whatever `out`
    // held before.
    out = LiteralVector();
    if (blocks.empty())
        return out;
    const PrefixRelations r = prefix_relations(prefix);
    EventGroupList groups = group_events(prefix, r);
    if (groups.empty())
        return out;
    GroupChainList chains = chain_event_groups(groups, r.predecessors);
    std::vector<LiteralVector> numbers;
    for (ConfigurationVariables& block : blocks) {
        // The literals and chain numbers are defined for both polarities; the caller's polarity
        // applies to the final sum only.
        const LiteralVector literals = group_literals(block, groups, group, POLARITY_BOTH);
        for (LiteralVector& bits :
             chain_count_bits(*block.formula, literals, chains, group, POLARITY_BOTH))
            numbers.push_back(std::move(bits));
    }
    // Chains point into the groups without owning them, so they go first.
    destroy_group_chains(chains);
    destroy_event_groups(groups);
    // The sum is built in the first block's formula, so all blocks must share one formula.
    BitVectorEncoder encoder(*blocks.front().formula);
    out = encoder.add_numbers(numbers, group, polarity);
    return out;
}

// Returns one literal per block and chosen condition side, true when an event on that side is in
// the block's configuration. An event lying on two chosen sides makes both literals true, so this
// is not a plain count of events.
template <class Process>
LiteralVector merged_literals(const Process& process, std::vector<ConfigurationVariables>& blocks,
                              int32_t group)
{
    HittingSetSolver solver;
    std::vector<uint32_t> sides;
    for (const auto* e : process.events) {
        if (e->cutoff)
            continue;
        sides.clear();
        // Each condition has two sides: 2 * index for its consumers and 2 * index + 1 for its
        // producers. An event offers the consumer side of its preset and the producer side of its
        // postset, and the solver must pick at least one of them.
        for (const auto* c : e->preset)
            sides.push_back(2 * c->index);
        for (const auto* c : e->postset)
            sides.push_back(2 * c->index + 1);
        solver.add_set(sides);
    }
    using EventT = typename Process::EventType;
    std::vector<std::vector<const EventT*>> lists;
    for (uint32_t h : solver.compute()) {
        // Undoes the coding: 7 is condition 3 with the odd bit set, hence its producers, and 6 is
        // the consumers of the same condition. The index of a condition must be its position in
        // process.conditions.
        const auto* c = process.conditions[h / 2];
        const auto& events = (h & 1) ? c->producers : c->consumers;
        if (events.empty())
            continue;
        lists.emplace_back(events.begin(), events.end());
    }
    LiteralVector out;
    // Literals come block by block: two blocks and five lists give ten literals.
    for (ConfigurationVariables& block : blocks)
        for (const auto& list : lists)
            out.push_back(events_or_literal(block, list, group, POLARITY_BOTH));
    return out;
}

template <class Process>
LiteralVector& encode_merged_cost(LiteralVector& out, const Process& process,
                                  std::vector<ConfigurationVariables>& blocks, int32_t group,
                                  int32_t polarity)
{
    out = LiteralVector();
    if (blocks.empty())
        return out;
    const LiteralVector literals = merged_literals(process, blocks, group);
    BitVectorEncoder encoder(*blocks.front().formula);
    // No chains are formed here; the literals of all blocks go into one count.
    out = encoder.count_true(literals, group, polarity);
    return out;
}

}  // namespace

LiteralVector& encode_pn_prefix_cost(LiteralVector& out, const PnPrefix& prefix,
                                     std::vector<ConfigurationVariables>& blocks, int32_t group,
                                     int32_t polarity)
{
    return encode_prefix_cost(out, prefix, blocks, group, polarity);
}

LiteralVector& encode_stg_prefix_cost(LiteralVector& out, const StgPrefix& prefix,
                                      std::vector<ConfigurationVariables>& blocks, int32_t group,
                                      int32_t polarity)
{
    return encode_prefix_cost(out, prefix, blocks, group, polarity);
}

LiteralVector& encode_pn_merged_cost(LiteralVector& out, const PnMergedProcess& process,
                                     std::vector<ConfigurationVariables>& blocks, int32_t group,
                                     int32_t polarity)
{
    return encode_merged_cost(out, process, blocks, group, polarity);
}

LiteralVector& encode_stg_merged_cost(LiteralVector& out, const StgMergedProcess& process,
                                      std::vector<ConfigurationVariables>& blocks, int32_t group,
                                      int32_t polarity)
{
    return encode_merged_cost(out, process, blocks, group, polarity);
}

EventGroupList group_pn_prefix_events(const PnPrefix& prefix)
{
    return group_events(prefix, prefix_relations(prefix));
}

EventGroupList group_stg_prefix_events(const StgPrefix& prefix)
{
    return group_events(prefix, prefix_relations(prefix));
}

// Strings groups together so that each event of a group has an immediate predecessor in the group
// before it. A configuration that uses a group then uses all earlier groups of its chain, so the
// true literals of a chain come first and the false ones after them.
GroupChainList chain_event_groups(const EventGroupList& groups,
                                  const std::vector<std::vector<uint32_t>>& predecessors)
{
    std::vector<uint32_t> group_of(predecessors.size(), kNoGroup);
    for (const auto& g : groups)
        for (uint32_t e : g->events)
            group_of[e] = g->number;
    GroupChainList chains;
    std::vector<GroupChain*> chain_of(groups.size(), nullptr);
    std::vector<uint32_t> meet, s;
    for (const auto& g : groups) {
        bool first = true;
        meet.clear();
        for (uint32_t e : g->events) {
            s.clear();
            for (uint32_t x : predecessors[e]) {
                const uint32_t gx = group_of[x];
                // Only the last group of a chain can be extended. If groups 1 and 2 both follow
                // group 0, group 1 joins its chain, and group 2 finds 0 no longer last and starts
                // a chain of its own.
                if (gx != kNoGroup && chain_of[gx] && chain_of[gx]->groups.back()->number == gx)
                    s.push_back(gx);
            }
            sort_unique(s);
            // The first event fills the set and later ones narrow it; without the flag an empty
            // start would make each intersection empty.
            if (first) {
                meet = s;
                first = false;
            } else {
                std::vector<uint32_t> both;
                std::set_intersection(meet.begin(), meet.end(), s.begin(), s.end(),
                                      std::back_inserter(both));
                meet.swap(both);
            }
            // An intersection never grows again, so the remaining events cannot change the
            // outcome.
            if (meet.empty())
                break;
        }
        GroupChain* chain;
        if (meet.empty()) {
            // chain_of keeps plain pointers to the chains; they stay valid while the vector grows
            // because each chain is allocated separately.
            chains.push_back(std::make_unique<GroupChain>());
            chain = chains.back().get();
        } else {
            // With several chains to choose from, the one ending in the highest-numbered group is
            // extended.
            chain = chain_of[meet.back()];
        }
        chain->groups.push_back(g.get());
        chain_of[g->number] = chain;
    }
    return chains;
}

LiteralVector group_literals(ConfigurationVariables& block, const EventGroupList& groups,
                             int32_t group, int32_t polarity)
{
    LiteralVector out;
    // The literal of a group lands at the position equal to its number, which is how
    // chain_count_bits looks it up.
    for (const auto& g : groups)
        out.push_back(events_or_literal(block, g->events, group, polarity));
    return out;
}

std::vector<LiteralVector> chain_count_bits(SatFormula& formula, const LiteralVector& literals,
                                            const GroupChainList& chains, int32_t group,
                                            int32_t polarity)
{
    BitVectorEncoder encoder(formula);
    std::vector<LiteralVector> out;
    for (const auto& chain : chains) {
        LiteralVector u;
        // Collected in chain order: with two of three groups in use the values read 1, 1, 0, a
        // count of 2. The network relies on no 1 following a 0.
        for (const EventGroup* g : chain->groups)
            u.push_back(literals[g->number]);
        // A lone literal is already a one-bit number.
        if (u.size() == 1)
            out.push_back(u);
        else
            out.push_back(encoder.pairwise_difference_network(u, group, polarity));
    }
    return out;
}

// Gives the literals before they are counted, defined for both polarities whichever one the caller
// passes.
LiteralVector merged_cost_literals(const PnMergedProcess& process,
                                   std::vector<ConfigurationVariables>& blocks, int32_t group,
                                   int32_t)
{
    return merged_literals(process, blocks, group);
}

LiteralVector merged_cost_literals(const StgMergedProcess& process,
                                   std::vector<ConfigurationVariables>& blocks, int32_t group,
                                   int32_t)
{
    return merged_literals(process, blocks, group);
}

// Chains made from these groups point to them and must not be used afterwards.
void destroy_event_groups(EventGroupList& groups)
{
    groups.clear();
}

void destroy_group_chains(GroupChainList& chains)
{
    chains.clear();
}
