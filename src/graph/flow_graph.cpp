/*
 * Edits flow graphs in place and cuts smaller ones out of them. Arcs are stored on both ends, so
 * an edit has to change in_neighbours and out_neighbours together. Removal takes two stages:
 * bypass_vertex reroutes the arcs and sets the number to -1, then compact destroys the marked
 * vertices and closes the numbering. Pointers to removed vertices are therefore dead once
 * eliminate_vertex or eliminate_conditions returns.
 */
#include "graph/flow_graph.h"

#include <unordered_map>

namespace {

bool contains(const std::vector<SccVertex*>& list, const SccVertex* v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

void erase_value(std::vector<SccVertex*>& list, const SccVertex* v)
{
    list.erase(std::remove(list.begin(), list.end(), v), list.end());
}

// Joins `extra` into `list` without duplicates and without v.
void join_without(std::vector<SccVertex*>& list, const std::vector<SccVertex*>& extra,
                  const SccVertex* v)
{
    erase_value(list, v);
    for (SccVertex* x : extra)
        if (x != v && !contains(list, x))
            list.push_back(x);
}

// Drops v's self-loop and turns every path through v into an arc; v is
// marked for removal.
void bypass_vertex(SccVertex* v)
{
    // With the self-loop gone, v is not its own neighbour and the loops below edit only other
    // vertices. A vertex on both sides of v gets an arc to itself, so a cycle through v is kept.
    if (contains(v->out_neighbours, v)) {
        erase_value(v->out_neighbours, v);
        erase_value(v->in_neighbours, v);
    }
    for (SccVertex* u : v->in_neighbours)
        join_without(u->out_neighbours, v->out_neighbours, v);
    for (SccVertex* w : v->out_neighbours)
        join_without(w->in_neighbours, v->in_neighbours, v);
    v->number = -1;
}

// Drops the vertices numbered -1 and renumbers the rest in list order.
void compact(SccVertexList& graph)
{
    graph.erase(
        std::remove_if(graph.begin(), graph.end(), [](const auto& v) { return v->number < 0; }),
        graph.end());
    for (size_t i = 0; i < graph.size(); ++i)
        graph[i]->number = static_cast<int32_t>(i);
}

// Bypassing v adds at most one arc (counting arcs that already exist).
bool cheap_to_bypass(const SccVertex* v)
{
    const int64_t i = static_cast<int64_t>(v->in_neighbours.size());
    const int64_t o = static_cast<int64_t>(v->out_neighbours.size());
    // Up to i * o arcs replace i + o. With 2 in and 3 out, 6 - 5 = 1 passes at once; with 3 and 3,
    // 9 - 6 = 3, so two of the nine arcs must already exist.
    int64_t growth = i * o - i - o;
    if (growth <= 1)
        return true;
    for (const SccVertex* u : v->in_neighbours)
        for (const SccVertex* w : v->out_neighbours)
            if (contains(u->out_neighbours, w))
                --growth;
    return growth <= 1;
}

}  // namespace

void add_depth_order_arcs(SccVertexList& graph)
{
    std::vector<SccVertex*> conditions;
    for (const auto& v : graph)
        if (!flow_node(v.get()).is_event)
            conditions.push_back(v.get());
    // Sorting puts the conditions of a place side by side: depths 1, 2, 3 give the arcs 1 -> 2 and
    // 2 -> 3, but no 1 -> 3. Equal depths keep their list order and are linked too.
    std::stable_sort(conditions.begin(), conditions.end(),
                     [](const SccVertex* a, const SccVertex* b) {
                         const FlowNode& x = flow_node(a);
                         const FlowNode& y = flow_node(b);
                         return x.place != y.place ? x.place < y.place : x.depth < y.depth;
                     });
    for (size_t i = 1; i < conditions.size(); ++i)
        if (flow_node(conditions[i - 1]).place == flow_node(conditions[i]).place)
            add_scc_arc(conditions[i - 1], conditions[i]);
}

SccVertexList induced_subgraph(const std::vector<SccVertex*>& vertices)
{
    std::unordered_map<const SccVertex*, SccVertex*> copy_of;
    copy_of.reserve(vertices.size());
    SccVertexList result;
    result.reserve(vertices.size());
    for (const SccVertex* v : vertices) {
        result.push_back(std::make_unique<SccVertex>());
        result.back()->number = static_cast<int32_t>(result.size() - 1);
        result.back()->payload = v->payload;
        copy_of.emplace(v, result.back().get());
    }
    // A second pass, because an arc may lead to a vertex later in the list, whose copy must exist
    // first.
    for (size_t i = 0; i < vertices.size(); ++i) {
        SccVertex* copy = result[i].get();
        for (const SccVertex* u : vertices[i]->in_neighbours) {
            auto it = copy_of.find(u);
            if (it != copy_of.end())
                copy->in_neighbours.push_back(it->second);
        }
        for (const SccVertex* w : vertices[i]->out_neighbours) {
            auto it = copy_of.find(w);
            if (it != copy_of.end())
                copy->out_neighbours.push_back(it->second);
        }
    }
    return result;
}

void eliminate_vertex(SccVertexList& graph, SccVertex* v)
{
    bypass_vertex(v);
    compact(graph);
}

void eliminate_conditions(SccVertexList& graph)
{
    bool removed = true;
    while (removed) {
        removed = false;
        // Bypassed vertices stay in the list until the pass ends, so the indices hold. Each bypass
        // changes the degrees of its neighbours and can make a vertex cheap that was refused
        // before, hence the repeated passes.
        for (size_t i = graph.size(); i-- > 0;) {
            SccVertex* v = graph[i].get();
            if (flow_node(v).is_event || !cheap_to_bypass(v))
                continue;
            bypass_vertex(v);
            removed = true;
        }
        compact(graph);
    }
}

bool vertex_in_list(const std::vector<SccVertex*>& list, const SccVertex* v)
{
    // Compares payloads, not addresses, so a vertex also matches its copy from induced_subgraph.
    for (const SccVertex* w : list)
        if (w->payload == v->payload)
            return true;
    return false;
}
