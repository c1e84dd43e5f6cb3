#pragma once
// Node algebra on sums of products: constants, literals, AND, OR, NOT,
// literal and cube counts, algebraic division and kernels. Fan-ins of two
// operands are aligned by node identity.

#include "sis/network.h"

// Fresh node without fan-ins and function, owned by the caller.
NodePtr node_alloc();
// Releases the node and leaves the pointer null.
void node_free(NodePtr& node);

// Node over the given fan-ins (by identity, in order) with the family as
// its function; null when the family's variable count is not the fan-in count.
NodePtr node_from_cover(const std::vector<SisNode*>& fanins, const SetFamily& cover);
NodePtr node_constant(int value);                 // 0 or 1
NodePtr node_literal(SisNode* fanin, int phase);  // 1 plain, 0 complemented
NodePtr node_and(const SisNode* a, const SisNode* b);
NodePtr node_or(const SisNode* a, const SisNode* b);
NodePtr node_not(const SisNode* node);

int node_num_literal(const SisNode* node);
int node_num_cube(const SisNode* node);

// Algebraic (weak) division: returns q, the largest set of cubes with q·d
// cubes of f (variables disjoint); *remainder (when given) gets the cubes of
// f not in q·d. Both are over f's fan-ins.
NodePtr node_div(const SisNode* f, const SisNode* d, NodePtr* remainder);

// Every (kernel, co-kernel) of the node's sum of products, the node itself
// with co-kernel 1 included when it is cube-free. The callback owns both.
using KernelCallback = void (*)(NodePtr kernel, NodePtr co_kernel, void* user);
void node_kernel_gen(const SisNode* node, KernelCallback callback, void* user);
