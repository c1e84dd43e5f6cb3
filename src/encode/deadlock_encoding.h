#pragma once
// The deadlock constraints of a branching-process prefix: method 1 uses the
// cut-off events as witnesses of what could still fire, method 2 checks the
// net's transitions against the final marking. The reductions drop clauses
// implied by others.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "encode/prefix_encoding.h"

inline constexpr int32_t USE_CUTOFFS = 1;
inline constexpr int32_t IGNORE_CUTOFFS = 2;

namespace deadlock_detail {

template <class T>
void sort_unique_by_index(std::vector<T*>& nodes)
{
    std::sort(nodes.begin(), nodes.end(),
              [](const T* a, const T* b) { return a->index < b->index; });
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
}

// Of two nodes whose presets share an input, the one whose preset contains
// the other's is marked (equal presets: the later one). `followers` lists
// the nodes consuming from a preset item.
template <class Node, class Item, class Nodes, class Followers>
BitVector dominated_nodes(const Nodes& nodes, uint32_t item_count, Followers followers)
{
    BitVector dominated(static_cast<uint32_t>(nodes.size()));
    std::vector<uint8_t> marked(item_count, 0);
    std::vector<Node*> y;
    for (const Node* t : nodes) {
        if (dominated.test(t->index))
            continue;
        y.clear();
        for (const Item* p : t->preset) {
            marked[p->index] = 1;
            for (Node* u : followers(p))
                y.push_back(u);
        }
        sort_unique_by_index(y);
        for (const Node* u : y) {
            if (u->index <= t->index || dominated.test(u->index))
                continue;
            uint32_t k = 0;
            for (const Item* p : u->preset)
                k += marked[p->index] ? 0 : 1;
            if (k > 0 && u->preset.size == t->preset.size + k) {
                dominated.set(u->index);
            } else if (k == 0) {
                if (u->preset.size != t->preset.size) {
                    dominated.set(t->index);
                    break;
                }
                dominated.set(u->index);
            }
        }
        for (const Item* p : t->preset)
            marked[p->index] = 0;
    }
    return dominated;
}

}  // namespace deadlock_detail

// Transitions that no event carries.
template <class Model>
BitVector transitions_without_events(const Model& model)
{
    const uint32_t n = static_cast<uint32_t>(model.transitions.size());
    BitVector without(n);
    for (uint32_t i = 0; i < n; ++i)
        without.set(i);
    for (const auto* e : model.events)
        without.clear(e->transition->index);
    return without;
}

// Transitions whose preset contains another transition's preset.
template <class Net>
BitVector dominated_transitions(const Net& net)
{
    using T = typename Net::TransitionType;
    using P = typename Net::PlaceType;
    return deadlock_detail::dominated_nodes<T, P>(
        net.transitions, static_cast<uint32_t>(net.places.size()),
        [](const P* p) -> const NodeArray<T>& { return p->postset; });
}

// Events whose preset contains another event's preset.
template <class Prefix>
BitVector dominated_deadlock_events(const Prefix& prefix)
{
    using E = typename Prefix::EventType;
    using C = typename Prefix::ConditionType;
    return deadlock_detail::dominated_nodes<E, C>(
        prefix.events, static_cast<uint32_t>(prefix.conditions.size()),
        [](const C* c) -> const NodeArray<E>& { return c->consumers; });
}

// An event that nothing competes for occurs once all its producers have.
template <class Prefix>
void encode_sole_consumer_clauses(const Prefix& prefix, ConfigurationVariables& block,
                                  int32_t group)
{
    SatFormula& formula = *block.formula;
    for (const auto* e : prefix.events) {
        bool sole = true;
        for (const auto* c : e->preset)
            sole = sole && c->consumers.size == 1;
        if (!sole)
            continue;
        formula.clause.clear();
        for (const auto* c : e->preset)
            if (c->producer != nullptr)
                formula.clause.push_back(block.slot_variable_literal(c->producer).negated());
        if (!event_is_cutoff(e))
            formula.clause.push_back(block.slot_variable_literal(e));
        formula.add_normalised_clause(formula.clause, group);
    }
}

// Method 1: no event of the prefix, cut-off events included, is enabled at
// the final cut. An event with a cut-off producer can never be enabled and
// gets no clause.
template <class Prefix>
void encode_deadlock_using_cutoffs_clauses(const Prefix& prefix, ConfigurationVariables& block,
                                           int32_t group)
{
    using E = typename Prefix::EventType;
    SatFormula& formula = *block.formula;
    BitVector dominated = dominated_deadlock_events(prefix);
    std::vector<E*> producers;
    std::vector<E*> competitors;
    for (const E* e : prefix.events) {
        if (dominated.test(e->index))
            continue;
        producers.clear();
        competitors.clear();
        bool cutoff_producer = false;
        for (const auto* c : e->preset) {
            if (c->producer != nullptr) {
                producers.push_back(c->producer);
                cutoff_producer = cutoff_producer || event_is_cutoff(c->producer);
            }
            for (E* f : c->consumers)
                if (!event_is_cutoff(f))
                    competitors.push_back(f);
        }
        if (cutoff_producer)
            continue;
        deadlock_detail::sort_unique_by_index(producers);
        deadlock_detail::sort_unique_by_index(competitors);
        formula.clause.clear();
        for (const E* f : producers)
            formula.clause.push_back(block.slot_variable_literal(f).negated());
        for (const E* f : competitors)
            formula.clause.push_back(block.slot_variable_literal(f));
        formula.add_normalised_clause(formula.clause, group);
    }
}

// No transition of the net is enabled at the final marking: a clause per
// transition that some event carries and whose preset contains no other's,
// over `marked(place, by_place[place])` for negative use. Serves merged
// processes too.
template <class Model, class ByPlace, class Marked>
void encode_no_transition_enabled(const Model& model, ConfigurationVariables& block, int32_t group,
                                  const ByPlace& by_place, Marked marked)
{
    SatFormula& formula = *block.formula;
    BitVector omitted = dominated_transitions(model);
    BitVector without = transitions_without_events(model);
    for (size_t w = 0; w < omitted.words.size(); ++w)
        omitted.words[w] |= without.words[w];
    LiteralVector clause;
    for (const auto* t : model.transitions) {
        if (omitted.test(t->index))
            continue;
        clause.clear();
        for (const auto* p : t->preset)
            clause.push_back(marked(p, by_place[p->index]).negated());
        formula.add_normalised_clause(clause, group);
    }
}

// Method 2: no transition of the net is enabled at the final marking;
// `marked(place, conditions)` gives the place's marked literal for negative
// use. Then the sole-consumer clauses.
template <class Prefix, class Marked>
void encode_deadlock_ignoring_cutoffs_clauses(const Prefix& prefix, ConfigurationVariables& block,
                                              int32_t group, Marked marked)
{
    encode_no_transition_enabled(prefix, block, group, prefix_conditions_by_place(prefix, false),
                                 marked);
    encode_sole_consumer_clauses(prefix, block, group);
}
