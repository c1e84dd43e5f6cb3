/*
 * Turns the cyclic components of a merged process's flow graph into clauses that rule out cyclic
 * configurations. build_graph must run first: it sets the block and clause group and fills the
 * components that the later calls read. From there constraints are added either eagerly, for every
 * component, or on demand for a sorted list of solution events. Both routes pick root vertices and
 * end in add_root_constraints, which writes the clauses into the block's formula.
 */
#include "encode/cycle_constraints.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "boolean/sat_formula.h"
#include "graph/scc_ordering.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "model/merged_process.h"

CycleConstraintGenerator::~CycleConstraintGenerator() = default;

void CycleConstraintGenerator::build_graph(ConfigurationVariables& target, int32_t clause_group)
{
    block = &target;
    group = clause_group;
    // Cleared before flow_nodes is refilled, because the payloads of the stored vertices refer to
    // it.
    components.clear();
    SccVertexList graph = std::visit(
        [this](const auto* model) { return build_flow_graph(*model, flow_nodes); }, process);
    add_depth_order_arcs(graph);
    std::vector<SccComponent*> component_of;
    SccComponentList found;
    {
        SccGraph scc(graph, component_of);
        scc.compute_sccs(found);
    }
    for (const auto& component : found) {
        if (component->vertices.size() < 2)
            continue;
        components.push_back(induced_subgraph(component->vertices));
        eliminate_conditions(components.back());
    }
    // The returned literals are dropped, so the calls matter only for their effect on the block.
    // They run in the vertex order that exists before a derived class reorders the components.
    for (const SccVertexList& component : components)
        for (const auto& v : component)
            if (flow_node(v.get()).is_event)
                block->slot_variable_literal(flow_node(v.get()).index);
}

void CycleConstraintGenerator::add_constraints_for_all_sccs()
{
    for (SccVertexList& component : components) {
        print_verbose(
            3,
            "\nExceeded the threshold on the number of chordless cycles: |SCC|=%u, threshold=%llu",
            static_cast<unsigned>(component.size()), 0ULL);
        add_constraints_for_scc(component);
    }
}

bool CycleConstraintGenerator::add_constraints_for_solution(const std::vector<uint32_t>&)
{
    return false;
}

Literal CycleConstraintGenerator::cycle_vertex_literal(const SccVertex* v)
{
    const FlowNode& node = flow_node(v);
    // The negation of LIT_TRUE is false, so a condition in a clause premise leaves it to the
    // events alone.
    return node.is_event ? block->slot_variable_literal(node.index) : LIT_TRUE;
}

void OrderedCycleConstraintGenerator::build_graph(ConfigurationVariables& target,
                                                  int32_t clause_group)
{
    CycleConstraintGenerator::build_graph(target, clause_group);
    for (SccVertexList& component : components)
        order_scc_vertices(component);
}

namespace {

// v has an in-neighbour numbered at least as high as itself.
bool can_be_root(const SccVertex* v)
{
    // On any cycle the lowest-numbered vertex passes this test, so trying only such vertices
    // misses no cycle. In 2 -> 5 -> 3 -> 2, vertex 2 passes through its in-neighbour 3. Equality
    // lets a vertex with an arc to itself pass.
    for (const SccVertex* u : v->in_neighbours)
        if (u->number >= v->number)
            return true;
    return false;
}

}  // namespace

void OrderedCycleConstraintGenerator::add_constraints_for_scc(SccVertexList& component)
{
    for (const auto& v : component)
        if (can_be_root(v.get()))
            add_root_constraints(*this, v.get());
}

// The lowest-numbered root on a cycle of the solution gets its constraints.
// A single vertex with an arc to itself is a cycle too.
bool OrderedCycleConstraintGenerator::add_constraints_for_solution(
    const std::vector<uint32_t>& events)
{
    for (SccVertexList& component : components) {
        std::vector<SccVertex*> members;
        for (const auto& v : component) {
            const FlowNode& node = flow_node(v.get());
            // The binary search relies on events being sorted ascending.
            if (node.is_event && std::binary_search(events.begin(), events.end(), node.index))
                members.push_back(v.get());
        }
        if (members.empty())
            continue;
        std::unordered_set<const SccVertex*> taken(members.begin(), members.end());
        const size_t event_count = members.size();
        // Adds the conditions adjacent to the chosen events. The bound is fixed beforehand because
        // members grows inside the loop, and the conditions appended must not be expanded
        // themselves.
        for (size_t i = 0; i < event_count; ++i) {
            for (const auto* list : {&members[i]->in_neighbours, &members[i]->out_neighbours})
                for (SccVertex* c : *list)
                    if (!flow_node(c).is_event && taken.insert(c).second)
                        members.push_back(c);
        }
        SccVertexList induced = induced_subgraph(members);
        std::vector<SccComponent*> component_of;
        SccComponentList found;
        {
            SccGraph scc(induced, component_of);
            scc.compute_sccs(found);
        }
        // Keyed by payload, since the induced subgraph has its own vertex objects and the payload
        // is what they share with the component's vertices.
        std::unordered_set<const void*> on_cycle;
        for (const auto& c : found)
            if (scc_is_cyclic(*c))
                for (const SccVertex* x : c->vertices)
                    on_cycle.insert(x->payload);
        if (on_cycle.empty())
            continue;
        for (const auto& v : component)
            if (can_be_root(v.get()) && on_cycle.count(v->payload)) {
                // The root comes from the full component, not the induced subgraph, so its clauses
                // can also cover cycles outside this solution. One root per call is enough to
                // report true.
                add_root_constraints(*this, v.get());
                return true;
            }
    }
    return false;
}

void add_root_constraints(CycleConstraintGenerator& generator, SccVertex* v)
{
    std::vector<SccVertex*> region = root_cycle_region(v);
    if (!region_closes_cycle(region, v))
        return;
    SatFormula& formula = *generator.block->formula;
    const int32_t group = generator.group;
    std::unordered_map<const SccVertex*, Literal> reached;
    // Creates a vertex's literal on first use and reuses it afterwards. The map is local to the
    // call, so each root has its own set.
    auto r = [&](const SccVertex* w) {
        auto it = reached.find(w);
        if (it == reached.end())
            it = reached.emplace(w, formula.new_frozen_literal(formula.restrict_branching)).first;
        return it->second;
    };
    auto add = [&](std::initializer_list<Literal> literals) {
        formula.clause.clear();
        for (Literal l : literals)
            formula.clause.push_back(l);
        formula.add_normalised_clause(formula.clause, group);
    };
    std::unordered_set<const SccVertex*> in_region(region.begin(), region.end());
    // The root's literal forces r(v), the last loop passes r along arcs to vertices whose literal
    // holds, and the unit clauses forbid r on the vertices leading back to v. For v -> a -> v with
    // both events true, r(v) and then r(a) follow, which contradicts the unit clause on r(a).
    add({generator.cycle_vertex_literal(v).negated(), r(v)});
    for (const SccVertex* u : v->in_neighbours)
        if (in_region.count(u))
            add({r(u).negated()});
    for (const SccVertex* w : region)
        for (const SccVertex* x : w->out_neighbours)
            if (x != v && in_region.count(x))
                add({r(w).negated(), generator.cycle_vertex_literal(x).negated(), r(x)});
}
