/*
 * Edits a prefix in place, removing places that never decide whether a transition may fire and
 * transitions that have no events. Candidate places are tried one by one against a growing list
 * sorted by index, in which the candidate already counts as removed. Structural tests come first,
 * and a SAT query settles what they leave open. The nodes to delete are all collected before the
 * first deletion, because each removal renumbers its list and frees its nodes.
 */
#include "resolve/implicit_places.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "encode/deadlock_encoding.h"
#include "encode/prefix_encoding.h"
#include "model/conditions_by_place.h"
#include "model/configuration.h"
#include "resolve/choice_constraints.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

namespace {

// Needs `sorted` in index order. A match is decided by index and not by pointer, so both sides
// must belong to the same net and numbering.
bool place_in(const std::vector<StgPlace*>& sorted, const StgPlace* p)
{
    return std::binary_search(
        sorted.begin(), sorted.end(), p,
        [](const StgPlace* a, const StgPlace* b) { return a->index < b->index; });
}

void insert_place(std::vector<StgPlace*>& sorted, StgPlace* p)
{
    auto it =
        std::lower_bound(sorted.begin(), sorted.end(), p,
                         [](const StgPlace* a, const StgPlace* b) { return a->index < b->index; });
    sorted.insert(it, p);
}

void erase_place(std::vector<StgPlace*>& sorted, StgPlace* p)
{
    sorted.erase(std::remove(sorted.begin(), sorted.end(), p), sorted.end());
}

// Drops the entries whose index is marked, keeping the order of the rest.
template <class T>
void drop_marked(NodeArray<T>& array, const std::vector<bool>& marked)
{
    // Compacts within the existing storage and shrinks the size. Items with indices 4, 7 and 9, of
    // which 7 is marked, become 4 and 9 with size 2. The marks refer to the old numbering, so this
    // has to run before compact_list renumbers or frees the nodes.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < array.size; ++i)
        if (!marked[array.items[i]->index])
            array.items[kept++] = array.items[i];
    array.size = kept;
}

// Frees the marked records of a list through `destroy` and renumbers the
// rest by position.
template <class T, class Destroy>
void compact_list(std::vector<T*>& list, const std::vector<bool>& marked, Destroy destroy)
{
    // The arcs to marked nodes must be gone by now, since the nodes are freed here. In a list of
    // four with index 1 marked, the nodes 2 and 3 move down and become 1 and 2.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        T* node = list[i];
        if (marked[node->index]) {
            destroy(node);
            continue;
        }
        list[kept++] = node;
    }
    list.resize(kept);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->index = static_cast<uint32_t>(i);
}

template <class T, class List>
std::vector<bool> index_marks(size_t n, const List& nodes)
{
    // Each node's index must be below n, the length of the list it is numbered in.
    std::vector<bool> marks(n, false);
    for (const T* node : nodes)
        marks[node->index] = true;
    return marks;
}

// The SAT check of one place: true when some configuration ends with p
// unmarked and every other remaining input place of one of p's output
// transitions marked.
struct PlaceSearch {
    StgPrefix& prefix;
    const std::vector<std::vector<StgCondition*>>& by_place;
    SatFormula formula{1, true, false};
    ConfigurationVariables block;
    // The slot tables as they stand after the permanent constraints, before a question about a
    // place has added its own literals.
    std::vector<std::vector<LiteralSlot>> encoded_tables;
    bool encoded = false;
    int32_t group = GROUP_NONE;

    PlaceSearch(StgPrefix& p, const std::vector<std::vector<StgCondition*>>& g)
        : prefix(p), by_place(g)
    {
        block.init_for_stg(prefix, formula, false);
        group = formula.question_group();
    }

    // False for a place that some configuration shows not implicit, and
    // for one whose check failed (kept: its removal could change the
    // behaviour).
    bool implicit(StgPlace* p, const std::vector<StgPlace*>& implicit_places)
    {
        // The constraints that hold for all configurations are encoded once, on the first call,
        // which also uses the question group made by the constructor.
        if (!encoded) {
            encode_causality(prefix, block, GROUP_PERMANENT);
            encode_forward_conflicts(prefix, block, GROUP_PERMANENT);
            encoded_tables = block.slot_tables;
            encoded = true;
        } else {
            // A new question gets a new group, and the slots go back to the permanent ones.
            // Otherwise a literal defined for the previous place could be reused although its
            // clauses belong to the old group.
            group = formula.renew_question_group();
            block.slot_tables = encoded_tables;
        }
        Literal m = encode_stg_place_marked(p, by_place[p->index], block, group, POLARITY_NEGATIVE);
        formula.add_unit_clauses(1, &m, group, true);
        LiteralVector choice;
        // One gate per output transition says that its remaining input places are marked. The
        // place p is already in implicit_places and so is left out of its own gates. If p feeds t1
        // with inputs p, q and t2 with inputs p, r, the question is whether p can be unmarked
        // while q or r is marked.
        for (StgTransition* u : p->postset) {
            LiteralVector marked;
            for (StgPlace* r : u->preset)
                if (!place_in(implicit_places, r))
                    marked.push_back(encode_stg_place_marked(r, by_place[r->index], block, group,
                                                             POLARITY_POSITIVE));
            choice.push_back(define_choice_gate(formula, GATE_AND, marked, group));
        }
        formula.add_normalised_clause(choice, group);
        if (run_stopped())
            return false;
        bool satisfiable = formula.solve();
        // After an interrupted solve the answer means nothing, so the place is kept.
        if (run_stopped())
            return false;
        // Unsatisfiable means that no configuration enables an output transition but for the
        // missing p, so p is implicit.
        return !satisfiable;
    }
};

}  // namespace

bool loses_all_input_places(const NodeArray<StgTransition>& outputs, const BitVector& dead,
                            const std::vector<StgPlace*>& implicit)
{
    // The candidate must already be in `implicit`. If t has the inputs p1 and p2 and p1 was found
    // implicit earlier, trying p2 would leave t without inputs, so the result is true and p2 has
    // to stay. Transitions without events are skipped because they are removed as well.
    for (const StgTransition* u : outputs) {
        if (dead.test(u->index))
            continue;
        if (std::all_of(u->preset.begin(), u->preset.end(),
                        [&](const StgPlace* r) { return place_in(implicit, r); }))
            return true;
    }
    return false;
}

bool implicit_condition_test(const StgCondition* c, const std::vector<StgPlace*>& implicit)
{
    // Looks for two kinds of witness around each consumer f: a configuration where the other
    // inputs of f are present before c is produced, and one where c is consumed while they remain.
    // Inputs from places in `implicit` are ignored, as those places count as gone.
    for (const StgEvent* f : c->consumers) {
        std::vector<StgCondition*> rest;
        for (StgCondition* d : f->preset)
            if (!place_in(implicit, d->place))
                rest.push_back(d);
        std::vector<StgEvent*> before;
        // A condition without a producer is there from the start and adds no cause.
        for (const StgCondition* d : rest)
            if (d->producer != nullptr)
                before.push_back(d->producer);
        // If f takes c from e1 and d from e2, and e1 is not among the causes of e2, then d can be
        // present without c. A c without a producer is present initially, so this witness cannot
        // arise for it.
        std::unordered_set<StgEvent*> closure = causal_closure(before);
        // After `before` the other input conditions of f are there while c
        // is not produced yet.
        if (c->producer != nullptr && closure.count(c->producer) == 0)
            return false;
        // Events that would take away one of the other inputs of f.
        std::unordered_set<const StgEvent*> consuming;
        for (const StgCondition* d : rest)
            for (const StgEvent* y : d->consumers)
                consuming.insert(y);
        // The event f is itself a candidate for g, but while `rest` is not empty f is in
        // `consuming` and so yields no witness.
        for (StgEvent* g : c->consumers) {
            if (g->cutoff.is_cutoff())
                continue;
            std::vector<StgEvent*> k = before;
            k.push_back(g);
            // The closure is written back into k, so the test below also covers the causes of g
            // and of the other inputs.
            causal_closure(k);
            // After k the other input conditions are still there while c has
            // been consumed.
            if (std::none_of(k.begin(), k.end(),
                             [&](const StgEvent* x) { return consuming.count(x) != 0; }))
                return false;
        }
    }
    // True means that no witness was found, which is no proof; find_implicit_places still asks the
    // SAT search.
    return true;
}

std::vector<StgPlace*> find_implicit_places(StgPrefix& prefix)
{
    std::vector<StgPlace*> implicit;
    if (run_stopped())
        return implicit;
    std::vector<std::vector<StgCondition*>> by_place = stg_conditions_by_place(prefix, false);
    BitVector dead = transitions_without_events(prefix);
    PlaceSearch search(prefix, by_place);
    for (StgPlace* p : prefix.places) {
        if (run_stopped())
            break;
        // Inserted before the tests because they treat the candidate as already removed; each
        // failing test takes it out again.
        insert_place(implicit, p);
        // A place without conditions has nothing to test and stays in the list.
        if (by_place[p->index].empty())
            continue;
        if (loses_all_input_places(p->postset, dead, implicit)) {
            erase_place(implicit, p);
            continue;
        }
        bool kept = false;
        for (const StgCondition* c : by_place[p->index])
            if (!implicit_condition_test(c, implicit)) {
                kept = true;
                break;
            }
        // One structural witness is enough to skip the solver. A stop or a failed check makes the
        // search answer false, so this place is erased while those decided earlier remain.
        if (kept || !search.implicit(p, implicit))
            erase_place(implicit, p);
    }
    return implicit;
}

void remove_prefix_conditions(StgPrefix& prefix, const std::vector<StgCondition*>& conditions)
{
    if (conditions.empty())
        return;
    std::vector<bool> marks = index_marks<StgCondition>(prefix.conditions.size(), conditions);
    // The arcs go first, since the marks use the current condition indices and compact_list frees
    // the conditions.
    for (StgEvent* e : prefix.events) {
        drop_marked(e->preset, marks);
        drop_marked(e->postset, marks);
    }
    compact_list(prefix.conditions, marks, [](StgCondition* c) { delete c; });
}

void remove_stg_places(StgNet& net, const std::vector<StgPlace*>& places)
{
    if (places.empty())
        return;
    std::vector<bool> marks = index_marks<StgPlace>(net.places.size(), places);
    for (StgTransition* t : net.transitions) {
        drop_marked(t->preset, marks);
        drop_marked(t->postset, marks);
    }
    // Places are released through the net instead of by a plain delete, as are the transitions
    // below.
    compact_list(net.places, marks, [&net](StgPlace* p) { net.destroy_place(p); });
}

void remove_stg_transitions(StgNet& net, const std::vector<StgTransition*>& transitions)
{
    if (transitions.empty())
        return;
    std::vector<bool> marks = index_marks<StgTransition>(net.transitions.size(), transitions);
    for (StgPlace* p : net.places) {
        drop_marked(p->preset, marks);
        drop_marked(p->postset, marks);
    }
    compact_list(net.transitions, marks, [&net](StgTransition* t) { net.destroy_transition(t); });
}

void remove_implicit_places(StgPrefix& prefix)
{
    std::vector<StgPlace*> implicit = find_implicit_places(prefix);
    // The names are read here, before the removals below free the places.
    print_verbose(4, [&] {
        if (implicit.empty())
            return std::string("\n No implicit places found");
        std::string names;
        for (const StgPlace* p : implicit) {
            if (!names.empty())
                names += ", ";
            names += p->name;
        }
        return format_message("\n %u implicit places removed: %s",
                              static_cast<unsigned>(implicit.size()), names.c_str());
    });
    // Gathered while the indices still match: `dead` is addressed by transition index and
    // in_implicit by place index, and both numberings change below.
    BitVector dead = transitions_without_events(prefix);
    std::vector<StgTransition*> dead_list;
    for (StgTransition* t : prefix.transitions)
        if (dead.test(t->index))
            dead_list.push_back(t);
    std::vector<StgCondition*> conditions;
    std::vector<bool> in_implicit = index_marks<StgPlace>(prefix.places.size(), implicit);
    for (StgCondition* c : prefix.conditions)
        if (in_implicit[c->place->index])
            conditions.push_back(c);
    // Conditions go before places because each condition points to its place. The transitions come
    // last, and by then remove_stg_places has already cut their arcs to the freed places.
    remove_prefix_conditions(prefix, conditions);
    remove_stg_places(prefix, implicit);
    remove_stg_transitions(prefix, dead_list);
}
