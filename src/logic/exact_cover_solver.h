#pragma once
// Two-level covers that respect implications between cubes: a cover that
// contains the first cube of a pair must contain the second.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "boolean/cube_list.h"
#include "boolean/ternary_vector.h"
#include "logic/minterm_cover_bound.h"

struct CubePair {
    TernaryVector first;
    TernaryVector second;

    CubePair() = default;
    CubePair(TernaryVector a, TernaryVector b) : first(std::move(a)), second(std::move(b)) {}
    void assign(const TernaryVector& a, const TernaryVector& b)
    {
        first = a;
        second = b;
    }
};

// Same bit count and identical bits.
bool cube_equal(const TernaryVector& a, const TernaryVector& b);
uint32_t cube_hash(const TernaryVector& cube);
// By first, then second (cube_less); and by second, then first.
bool cube_pair_less(const CubePair& a, const CubePair& b);
bool cube_pair_less_by_second(const CubePair& a, const CubePair& b);
// Some cube of the cover contains the cube.
bool cover_covers_cube(const CubeList& cover, const TernaryVector& cube);

// A strongly connected component of the implication graph of the pairs.
struct CoverNode {
    int32_t index = -1;
    std::vector<CoverNode*> predecessors;  // their inclusion forces this node
    std::vector<CoverNode*> successors;    // forced by this node's inclusion
    CubeList cubes;
};

class ExactCoverSolver {
public:
    ExactCoverSolver(const CubeList& on, const CubeList& off, const std::vector<CubePair>& pairs);
    ~ExactCoverSolver();
    ExactCoverSolver(const ExactCoverSolver&) = delete;
    ExactCoverSolver& operator=(const ExactCoverSolver&) = delete;

    // The cover with the fewest literals found (once per object). Empty when
    // the exit status reaches 2 during the search.
    CubeList solve();
    // Whether subtrees that the literal bound rules out are skipped (the
    // default); the result is the same either way.
    void set_pruning(bool prune) { prune_ = prune; }

private:
    // Numbers the distinct cubes of the pairs and covers in cube order.
    void number_cubes(const std::vector<CubePair>& pairs);
    // With the cover the OFF cover, a pair whose second cube is excluded
    // excludes its first (with the pairs exchanged and the ON cover, the
    // inclusions); decided pairs disappear.
    void propagate(CubeList& cover, std::vector<uint32_t>& numbers);
    void build_nodes();
    // Explores the decisions below the current ones, exclusion first; the
    // first cover of the fewest literals stays.
    void search(uint32_t depth);
    void offer(CubeList cover);
    bool would_be_free(const CoverNode& node, const CoverNode* deciding) const;
    bool is_free(const CoverNode& node) const { return would_be_free(node, nullptr); }
    // Decides the closure of the node through one of its lists, appending
    // the new cubes to the cover; returns the nodes decided.
    std::vector<CoverNode*> commit(CoverNode* node, bool through_predecessors, CubeList& cover,
                                   uint32_t depth);
    void undo(const std::vector<CoverNode*>& decided, CubeList& cover);

    CubeList on_cover;
    CubeList off_cover;
    // The distinct cubes of the pairs and of both covers in cube order; the
    // pairs and the covers' cubes by their numbers there.
    std::vector<TernaryVector> cubes_;
    std::vector<std::pair<uint32_t, uint32_t>> pairs_;
    std::vector<uint32_t> on_numbers_, off_numbers_;
    std::vector<std::unique_ptr<CoverNode>> nodes;
    std::vector<uint32_t> state;  // 0 undecided, else the depth of the decision
    // Where every cube is a minterm: a subtree whose covers cannot have
    // fewer literals than the best so far is not explored.
    bool prune_ = true;
    std::unique_ptr<MintermCoverBound> bound_;
    bool have_best_ = false;
    uint32_t best_literals_ = 0;
    CubeList best_;
};
