#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "unfold/unfold_net.h"

// Node of the possible-extension search tree of a transition u: `ids` are
// places still to be filled; the ids on the path from the root to the node
// listing a follower t are pairwise disjoint and form t's residual places.
struct SearchTreeNode {
    std::vector<uint32_t> ids;
    std::vector<uint32_t> transitions;
    std::vector<std::unique_ptr<SearchTreeNode>> children;
};

using SearchTree = std::unique_ptr<SearchTreeNode>;

// Transitions consuming from u's postset, minus those needing a place that u
// consumes and does not give back; ascending.
std::vector<uint32_t> follower_transitions(const UnfoldNet& net, uint32_t u);
// t's preset places outside u's postset, in preset order.
std::vector<uint32_t> residual_places(const UnfoldNet& net, uint32_t u, uint32_t t);

SearchTree build_search_tree(const UnfoldNet& net, uint32_t u, bool unoptimized);
// One tree (or none) per transition, built by `worker_count` threads.
std::vector<SearchTree> build_search_trees(const UnfoldNet& net, bool unoptimized,
                                           uint32_t worker_count);
