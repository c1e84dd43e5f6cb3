/*
 * Holds the state shared by the cycle constraint generators and walks the components one at a
 * time. build_graph must run before cycle_vertex_literal, which reads the block stored there.
 */
#include "check/cycle_constraints.h"

CycleConstraintGenerator::~CycleConstraintGenerator() = default;

void CycleConstraintGenerator::build_graph(ConfigurationVariables& target, int32_t clause_group)
{
    // Only the address is kept, so the target must outlive its use by the generator.
    block = &target;
    group = clause_group;
}

void CycleConstraintGenerator::add_constraints_for_all_sccs()
{
    for (SccVertexList& component : components)
        add_constraints_for_scc(component);
}

bool CycleConstraintGenerator::add_constraints_for_solution(const std::vector<uint32_t>&) { return false; }

Literal CycleConstraintGenerator::cycle_vertex_literal(const SccVertex* v)
{
    const FlowNode& node = flow_node(v);
    // A vertex that is not an event gets the true literal, so it adds no condition to a
    // conjunction over a cycle.
    return node.is_event ? block->slot_variable_literal(node.index) : LIT_TRUE;
}

void OrderedCycleConstraintGenerator::build_graph(ConfigurationVariables& target, int32_t clause_group)
{
    CycleConstraintGenerator::build_graph(target, clause_group);
}

bool OrderedCycleConstraintGenerator::add_constraints_for_solution(const std::vector<uint32_t>&) { return false; }

void OrderedCycleConstraintGenerator::add_constraints_for_scc(SccVertexList&) {}

void add_root_constraints(CycleConstraintGenerator&, SccVertex*) {}
