#include "sis/node_algebra.h"

NodePtr node_alloc() { return std::make_unique<SisNode>(); }
void node_free(NodePtr& node) { node.reset(); }
NodePtr node_from_cover(const std::vector<SisNode*>&, const SetFamily&) { return nullptr; }
NodePtr node_constant(int) { return nullptr; }
NodePtr node_literal(SisNode*, int) { return nullptr; }
NodePtr node_and(const SisNode*, const SisNode*) { return nullptr; }
NodePtr node_or(const SisNode*, const SisNode*) { return nullptr; }
NodePtr node_not(const SisNode*) { return nullptr; }
int node_num_literal(const SisNode*) { return 0; }
int node_num_cube(const SisNode*) { return 0; }
NodePtr node_div(const SisNode*, const SisNode*, NodePtr*) { return nullptr; }
void node_kernel_gen(const SisNode*, KernelCallback, void*) {}
