#pragma once
// Acyclicity constraints of merged processes: the cyclic components of the
// flow graph, shrunk and ordered, get reachability clauses per root that
// forbid every cycle whose events are all in the configuration. Eagerly for
// every component, or per solution that holds a cycle.
#include <cstdint>
#include <variant>
#include <vector>

#include "boolean/literal.h"
#include "encode/configuration_variables.h"
#include "graph/flow_graph.h"

class PnMergedProcess;
class StgMergedProcess;

using MergedProcessRef = std::variant<const PnMergedProcess*, const StgMergedProcess*>;

class CycleConstraintGenerator {
public:
    explicit CycleConstraintGenerator(const PnMergedProcess& process) : process(&process) {}
    explicit CycleConstraintGenerator(const StgMergedProcess& process) : process(&process) {}
    CycleConstraintGenerator(const CycleConstraintGenerator&) = delete;
    CycleConstraintGenerator& operator=(const CycleConstraintGenerator&) = delete;

    virtual ~CycleConstraintGenerator();
    // Remembers the block and group, and stores the shrunk cyclic components
    // of the flow graph (replacing earlier ones).
    virtual void build_graph(ConfigurationVariables& block, int32_t group);
    // The constraints of every stored component (at verbosity 3 a threshold
    // line per component).
    virtual void add_constraints_for_all_sccs();
    // `events`: the sorted indices of the events of the block's configuration.
    // True when constraints against a cycle among them were added.
    virtual bool add_constraints_for_solution(const std::vector<uint32_t>& events);
    virtual void add_constraints_for_scc(SccVertexList& component) = 0;

    // The event literal of an event vertex, LIT_TRUE for a condition vertex.
    Literal cycle_vertex_literal(const SccVertex* v);

    MergedProcessRef process;
    int32_t group = -1;
    ConfigurationVariables* block = nullptr;  // lent by the task, set by build_graph
    std::vector<SccVertexList> components;
    std::vector<FlowNode> flow_nodes;  // payloads of every stored vertex
};

class OrderedCycleConstraintGenerator : public CycleConstraintGenerator {
public:
    using CycleConstraintGenerator::CycleConstraintGenerator;
    // The base part, then each component's vertices ordered.
    void build_graph(ConfigurationVariables& block, int32_t group) override;
    bool add_constraints_for_solution(const std::vector<uint32_t>& events) override;
    void add_constraints_for_scc(SccVertexList& component) override;
};

// The clauses of root v of component G: no cycle through v whose events are
// all in the configuration.
void add_root_constraints(CycleConstraintGenerator& generator, SccVertex* v);
