/*
 * Turns a lock graph and a list of destination transitions into general insertion records, each
 * pairing the destinations with a group of transitions that can serve together. Transitions
 * lock-related to each destination are kept, and the graph is cut down to them. An incompatibility
 * graph then starts from the lock arcs among them and gains the pairs that some destination does
 * not see on one common side. Cliques of its complement become the target sets, except for a few
 * trivial shapes. Vertex lists must stay sorted by number throughout, because the merges and
 * membership tests rely on it.
 */
#include "resolve/lock_relation.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "model/stg_transition_utils.h"
#include "resolve/maximal_cliques.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

namespace {

using VertexList = std::vector<SccVertex*>;

bool number_less(const SccVertex* a, const SccVertex* b)
{
    return a->number < b->number;
}

StgTransition* transition_of(const SccVertex* v)
{
    return static_cast<StgTransition*>(v->payload);
}

// Both inputs must be sorted by number. A vertex that is both predecessor and successor appears
// once in the result, which stays sorted for the next set operation.
VertexList merge_vertex_lists(const VertexList& a, const VertexList& b)
{
    VertexList out;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), number_less);
    return out;
}

void intersect_vertex_lists(VertexList& a, const VertexList& b)
{
    // The result goes to a separate list because set_intersection may not write over its inputs;
    // the swap then hands it to the caller's list.
    VertexList out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out),
                          number_less);
    a.swap(out);
}

bool list_holds(const VertexList& list, const SccVertex* v)
{
    return std::binary_search(list.begin(), list.end(), v, number_less);
}

void drop_input_and_dummy_vertices(VertexList& list)
{
    std::erase_if(list, [](const SccVertex* v) {
        const SignalKind kind = transition_of(v)->signal->kind;
        return kind == SIGNAL_INPUT || kind == SIGNAL_DUMMY;
    });
}

// One vertex per member of r, with the arcs between members.
SccVertexList restrict_lock_graph(const VertexList& r)
{
    // Members are renumbered 0, 1, ... in the order of r, so a vertex's new number is also its
    // index in h. For r with numbers 4 and 9, vertex 9 becomes 1 and position_of[9] is 1.
    SccVertexList h;
    std::vector<int32_t> position_of;
    for (const SccVertex* v : r) {
        if (static_cast<size_t>(v->number) >= position_of.size())
            position_of.resize(v->number + 1, -1);
        position_of[v->number] = static_cast<int32_t>(h.size());
        auto w = std::make_unique<SccVertex>();
        w->number = static_cast<int32_t>(h.size());
        w->payload = v->payload;
        h.push_back(std::move(w));
    }
    // Maps an old vertex to its copy, or to null when it is not in r: its number lies past the
    // table or still has the -1 filler.
    auto image = [&](const SccVertex* v) -> SccVertex* {
        if (static_cast<size_t>(v->number) >= position_of.size() || position_of[v->number] < 0)
            return nullptr;
        return h[position_of[v->number]].get();
    };
    // Arcs need a second pass, since a neighbour may come later in r and its copy must exist
    // before it can be linked.
    for (size_t i = 0; i < r.size(); ++i) {
        for (const SccVertex* p : r[i]->in_neighbours)
            if (SccVertex* w = image(p))
                h[i]->in_neighbours.push_back(w);
        for (const SccVertex* s : r[i]->out_neighbours)
            if (SccVertex* w = image(s))
                h[i]->out_neighbours.push_back(w);
    }
    return h;
}

// Drops arc directions. Vertices are added in the order of h, so a vertex's number in h serves as
// its index here, and the payload still leads back to the transition.
UndirectedGraph symmetric_lock_relation(const SccVertexList& h)
{
    UndirectedGraph s;
    for (const auto& v : h)
        s.add_vertex(reinterpret_cast<uintptr_t>(v->payload));
    std::set<std::pair<int32_t, int32_t>> added;
    for (const auto& v : h)
        for (const SccVertex* w : v->out_neighbours) {
            if (w == v.get())
                continue;
            // The ordered pair makes arcs 0 to 2 and 2 to 0 share the key (0, 2), so mutual arcs
            // give one edge.
            const auto key = std::minmax(v->number, w->number);
            if (added.insert(key).second)
                s.add_edge(static_cast<uint32_t>(v->number), static_cast<uint32_t>(w->number));
        }
    return s;
}

// Linear search, because the adjacency is sorted only later, in complement_relation, after the
// last edge has been added.
bool adjacent_unsorted(const UndirectedVertex* v, const UndirectedVertex* w)
{
    return std::find(v->adjacent.begin(), v->adjacent.end(), w) != v->adjacent.end();
}

// Every vertex except v and its (sorted) neighbours, in index order.
UndirectedGraph complement_relation(UndirectedGraph& g)
{
    UndirectedGraph c;
    for (uint32_t i = 0; i < g.size(); ++i)
        c.add_vertex(g.vertex(i)->payload);
    // This also reorders the caller's graph. The walk below needs neighbours in ascending index
    // order, since k only moves forward.
    g.sort_adjacency();
    for (uint32_t i = 0; i < g.size(); ++i) {
        const auto& incompatible = g.vertex(i)->adjacent;
        size_t k = 0;
        // With four vertices and vertex 1 adjacent to 0 and 3, only j = 2 is added. The opposite
        // direction of each edge is added when the other vertex's row is handled.
        for (uint32_t j = 0; j < g.size(); ++j) {
            while (k < incompatible.size() && incompatible[k]->index < j)
                ++k;
            if (j != i && !(k < incompatible.size() && incompatible[k]->index == j))
                c.vertex(i)->adjacent.push_back(c.vertex(j));
        }
    }
    return c;
}

StgTransition* payload_transition(const UndirectedVertex* v)
{
    return reinterpret_cast<StgTransition*>(v->payload);
}

// The list must be sorted by node index, the order the search compares by.
bool transitions_contain(const std::vector<StgTransition*>& sorted, const StgTransition* t)
{
    return std::binary_search(sorted.begin(), sorted.end(), t, node_index_less<StgTransition>);
}

}  // namespace

std::string lock_graph_text(const SccVertexList& graph)
{
    // Each arc is counted once, at its tail. Two vertices with one arc 0 to 1 give "2 1", then "0:
    // 1" and "1:".
    size_t arcs = 0;
    for (const auto& v : graph)
        arcs += v->out_neighbours.size();
    std::string text = std::to_string(graph.size()) + " " + std::to_string(arcs) + "\n";
    for (const auto& v : graph) {
        text += std::to_string(v->number) + ":";
        for (const SccVertex* w : v->out_neighbours) {
            text += ' ';
            text += std::to_string(w->number);
        }
        text += "\n";
    }
    return text;
}

std::vector<SignalInsertion> compute_lock_relation(const std::vector<StgTransition*>& destinations,
                                                   const SccVertexList& lock_graph)
{
    std::vector<SignalInsertion> result;
    VertexList r;
    for (size_t k = 0; k < destinations.size(); ++k) {
        const SccVertex* d = lock_graph[destinations[k]->index].get();
        // Either direction counts as lock-related here; the side matters only in the pair test and
        // the marks further down.
        VertexList u = merge_vertex_lists(d->in_neighbours, d->out_neighbours);
        drop_input_and_dummy_vertices(u);
        if (k == 0)
            r = std::move(u);
        else
            intersect_vertex_lists(r, u);
        // Intersecting can only shrink r, so once it is empty no later destination can bring a
        // target back.
        if (r.empty())
            return result;
    }
    SccVertexList h = restrict_lock_graph(r);
    print_verbose(7, [&] {
        return "\nRestriction of the lock relation on max_destinations:\n" + lock_graph_text(h);
    });
    UndirectedGraph relation = symmetric_lock_relation(h);
    print_verbose(7, [&] {
        return "\nSymmetric lock relation on max_destinations:\n" + relation_text(relation);
    });
    // Each unordered pair is visited once, so edges added in this loop do not affect later
    // adjacency tests. Pairs already joined by a lock arc are incompatible as they stand.
    for (uint32_t i = 1; i < relation.size(); ++i)
        for (uint32_t j = 0; j < i; ++j) {
            if (adjacent_unsorted(relation.vertex(i), relation.vertex(j)))
                continue;
            // Goes back to the full graph's vertices: list_holds compares numbers alone, and the
            // renumbered ones in h would match the wrong entries of a destination's lists.
            const SccVertex* x = lock_graph[payload_transition(relation.vertex(i))->index].get();
            const SccVertex* y = lock_graph[payload_transition(relation.vertex(j))->index].get();
            const bool split =
                std::any_of(destinations.begin(), destinations.end(), [&](const StgTransition* t) {
                    const SccVertex* d = lock_graph[t->index].get();
                    const bool both_before =
                        list_holds(d->in_neighbours, x) && list_holds(d->in_neighbours, y);
                    const bool both_after =
                        list_holds(d->out_neighbours, x) && list_holds(d->out_neighbours, y);
                    // A destination splits x and y when neither of its lists holds both. If x is
                    // only a predecessor of d and y only a successor, they cannot share a clique.
                    return !both_before && !both_after;
                });
            if (split)
                relation.add_edge(i, j);
        }
    print_verbose(6, [&] {
        return "\nIncompatibility relation on max_destinations:\n" + relation_text(relation);
    });
    // From here an edge means compatible, so a clique is a set of transitions with no incompatible
    // pair.
    UndirectedGraph compatible = complement_relation(relation);
    print_verbose(6, [&] {
        return "\nCompatibility relation on max_destinations:\n" + relation_text(compatible);
    });
    std::vector<Clique> cliques;
    all_cliques(compatible, cliques);
    print_verbose(5, [&] {
        std::string text =
            format_message("\n%zu cliques in the compatibility relation computed:", cliques.size());
        for (const Clique& k : cliques) {
            std::string clique = "\n{";
            for (size_t i = 0; i < k.size(); ++i) {
                if (i)
                    clique += ", ";
                clique += std::to_string(k[i]->index);
            }
            clique += "}";
            text += format_message("%s", clique.c_str());
        }
        return text;
    });
    for (const Clique& k : cliques) {
        if (k.empty())
            continue;
        std::vector<StgTransition*> targets;
        for (const UndirectedVertex* v : k)
            targets.push_back(payload_transition(v));
        // With one destination, a single target is skipped, and so is a group made up wholly of
        // the destination's direct successors.
        if (destinations.size() == 1) {
            if (k.size() == 1)
                continue;
            const TransitionList successors = transition_successors(destinations[0]);
            if (std::all_of(targets.begin(), targets.end(), [&](const StgTransition* t) {
                    return transitions_contain(successors, t);
                }))
                continue;
        } else if (k.size() == 1) {
            // With several destinations and one target, the clique is skipped when each
            // destination is already a direct predecessor of that target.
            const TransitionList predecessors = transition_predecessors(targets[0]);
            if (std::all_of(destinations.begin(), destinations.end(), [&](const StgTransition* d) {
                    return transitions_contain(predecessors, d);
                }))
                continue;
        }
        // Bit p belongs to destinations[p], so the marks must be built in the same order as the
        // list passed to the record.
        BitVector marks(static_cast<uint32_t>(destinations.size()));
        for (size_t p = 0; p < destinations.size(); ++p) {
            const SccVertex* d = lock_graph[destinations[p]->index].get();
            const bool all_after =
                std::all_of(targets.begin(), targets.end(), [&](const StgTransition* t) {
                    return list_holds(d->out_neighbours, lock_graph[t->index].get());
                });
            // A destination stays unmarked only if the whole clique is among its lock successors.
            // With one target that follows destination 0 but only precedes destination 1, just bit
            // 1 is set.
            if (!all_after)
                marks.set(static_cast<uint32_t>(p));
        }
        result.push_back(SignalInsertion::general(destinations, marks, targets));
    }
    return result;
}
