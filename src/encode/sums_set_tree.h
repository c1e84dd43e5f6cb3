#pragma once
// SUMS set tree: overlapping id sets share their common subsets as tree
// nodes, so that the XOR of each set is built along its path from the
// root and every shared part is computed once.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "boolean/literal.h"

class SatFormula;

namespace SumsSetTree {

struct Node {
    // The members this node adds to the path from the root.
    std::vector<uint32_t> ids;
    // The literals of the sets that end here.
    std::vector<Literal> values;
    std::vector<std::unique_ptr<Node>> children;

    explicit Node(std::vector<uint32_t> ids);
    Node(std::vector<uint32_t> ids, Literal value);

    void adopt_child(std::unique_ptr<Node> child);
    void destroy_children();

    // Ids in this node and all its descendants.
    uint32_t count_ids() const;
    // This node and all its descendants.
    uint32_t count_nodes() const;
    // values size * inherited, plus the weight of every child with the
    // child's ids added to inherited.
    uint32_t weight(uint32_t inherited) const;
};

void delete_nodes(std::vector<std::unique_ptr<Node>>& nodes);

// Defines the node's literal as the XOR of its ids and the prefix literal
// (LIT_FALSE for none), then encodes the children with it as prefix.
void encode_node(const Node& node, Literal prefix, SatFormula& formula, int32_t group);

}  // namespace SumsSetTree

// Id sets with one value each, the input of the tree builder.
struct SumsSetList {
    std::vector<std::vector<uint32_t>> sets;
    std::vector<Literal> values;
};

void clear_set_list(SumsSetList& list);

// Appends the ids of a that are (are not) in b; both ranges sorted ascending.
void append_intersection_ids(const uint32_t* a_first, const uint32_t* a_last,
                             const uint32_t* b_first, const uint32_t* b_last,
                             std::vector<uint32_t>& out);
void append_difference_ids(const uint32_t* a_first, const uint32_t* a_last, const uint32_t* b_first,
                           const uint32_t* b_last, std::vector<uint32_t>& out);

// floor(sqrt(2c)) + 1: m for the pair count m(m-1)/2 of m sets.
uint32_t share_level(uint32_t pair_count);

// Intersections of the pairs of current top-level sets, served largest
// first, then by how many sets share them.
class PairIntersectionIndex {
public:
    PairIntersectionIndex() = default;
    PairIntersectionIndex(const PairIntersectionIndex&) = delete;
    PairIntersectionIndex& operator=(const PairIntersectionIndex&) = delete;
    ~PairIntersectionIndex();

    void build(const std::vector<std::vector<uint32_t>>& sets);
    // The largest intersection shared by the most pairs, or null; it stays
    // in the index (and the pointer is valid until it leaves).
    const std::vector<uint32_t>* next_shared_subset();
    // The intersection must be indexed.
    void remove_pair(const std::vector<uint32_t>& intersection);
    void add_pair(const std::vector<uint32_t>& intersection);

private:
    struct IdVectorHash {
        size_t operator()(const std::vector<uint32_t>& ids) const;
    };
    struct Entry {
        const std::vector<uint32_t>* intersection = nullptr;
        uint32_t pair_count = 0;
        uint32_t position = 0;
    };
    using Bucket = std::vector<Entry*>;

    Entry& enter_new(const std::vector<uint32_t>& intersection);
    static void take_out(Bucket& bucket, Entry& entry);
    static void put_in(Bucket& bucket, Entry& entry);

    uint32_t size_level_ = 0;
    uint32_t top_share_ = 0;
    std::unordered_map<std::vector<uint32_t>, Entry, IdVectorHash> entries_;
    std::vector<Bucket> size_buckets_;
    std::vector<Bucket> share_buckets_;
};

// The root over the top-level nodes left when no subset is shared any
// more: the only node if it adds no ids, otherwise a new empty node whose
// children they are (one adding no ids gives its values and children).
std::unique_ptr<SumsSetTree::Node> join_top_nodes(
    std::vector<std::unique_ptr<SumsSetTree::Node>> top);

// The tree over the list's sets (each set sorted ascending), or null for
// an empty list.
std::unique_ptr<SumsSetTree::Node> build_sums_set_tree(const SumsSetList& list);
