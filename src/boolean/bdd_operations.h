#pragma once
// Derived operations on BDD handles: abstraction, composition, generalised
// cofactors, implication, interval covers, cubes and counts. Every function
// takes non-empty handles; an empty one is an invalid argument (fatal).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "boolean/bdd_handle.h"

namespace kxbdd {

// f with the variables of the cube quantified (existentially / universally).
// The literals' polarities in the cube do not matter; a non-cube is invalid.
BddHandle bdd_exist_abstract(const BddHandle& f, const BddHandle& cube);
BddHandle bdd_univ_abstract(const BddHandle& f, const BddHandle& cube);
// f AND g with the variables of the cube quantified existentially, without
// building the conjunction.
BddHandle bdd_and_exist_abstract(const BddHandle& f, const BddHandle& g, const BddHandle& cube);

// f with variable `index` replaced by g.
BddHandle bdd_compose(const BddHandle& f, const BddHandle& g, unsigned index);

// f with variable `index` at 0 XOR f with it at 1.
BddHandle bdd_boolean_diff(const BddHandle& f, unsigned index);

// A cube: per manager variable 0, 1 or 2 (free).
using BddCube = std::vector<uint8_t>;

// f implies g.
bool bdd_leq(const BddHandle& f, const BddHandle& g);
// f with variable `index` quantified existentially implies g with it
// quantified universally, answered without making a node.
bool bdd_exist_leq_univ(const BddHandle& f, const BddHandle& g, unsigned index);
// Pairs of manager nodes (keys of two node numbers, never both constants) in
// one open table.
class NodePairSet {
public:
    bool contains(uint64_t key) const;
    void insert(uint64_t key);
    void clear();

private:
    static size_t slot_of(uint64_t key, size_t mask);
    std::vector<uint64_t> slots_;  // 0: free
    size_t used_ = 0;
};
// bdd_exist_leq_univ of one pair of functions for one variable after
// another; the pairs of nodes found to imply are kept between the questions.
class ExistLeqUnivQuestions {
public:
    ExistLeqUnivQuestions(const BddHandle& f, const BddHandle& g);
    bool holds(unsigned index);

private:
    BddHandle f_, g_;  // held, so that the kept pairs stay their nodes'
    NodePairSet plain_;
    NodePairSet quantified_;
};
// (exists cube. f) and g is not zero; no node is made. With a witness, a
// model of f and one of g that agree outside the cube: per manager
// variable the value f's takes (g's where f does not ask the variable), 2
// where neither asks it.
bool bdd_exist_meets(const BddHandle& f, const BddHandle& cube, const BddHandle& g,
                     BddCube* witness = nullptr);

// Generalised cofactor of f by the care set c: agrees with f wherever c is 1
// (zero when c is zero).
BddHandle bdd_constrain(const BddHandle& f, const BddHandle& c);
// Agrees with f wherever c is 1 and depends only on variables of f (the
// restrict operator: care-set variables f does not test are quantified out
// of c); zero when c is zero.
BddHandle bdd_li_compaction(const BddHandle& f, const BddHandle& c);

// An irredundant sum of prime implicants f with lower <= f <= upper; lower
// must imply upper (else an invalid argument).
BddHandle bdd_isop(const BddHandle& lower, const BddHandle& upper);
// The cubes of that sum, in the order of the construction.
std::vector<BddCube> bdd_isop_cubes(const BddHandle& lower, const BddHandle& upper);
// One line per cube of bdd_isop_cubes: a character per manager variable
// ('0', '1', '-') and " 1".
std::string bdd_cover_text(const BddHandle& lower, const BddHandle& upper);
// Writes bdd_cover_text (f, f) to the stream and flushes it.
void bdd_print_cover(FILE* stream, const BddHandle& f);

// The cubes of the paths from the root to the constant one, else edges
// first; they are disjoint and their sum is f.
std::vector<BddCube> bdd_path_cubes(const BddHandle& f);
// The first of bdd_path_cubes; false for the constant zero.
bool bdd_first_cube(const BddHandle& f, BddCube& cube);
// The cube of a shortest path to the constant one (fewest literals), then
// edges preferred on a tie; its literal count goes to *length when given.
// The constant zero gives zero and length 0.
BddHandle bdd_largest_cube(const BddHandle& f, unsigned* length = nullptr);

// The fewest weighted variables at 1 over the assignments where a function
// holds (the fewest then-edges on weighted variables along a path of its BDD
// to the constant one), kBddNoPath for the constant zero. The costs stay
// known per node across calls; the functions asked about are held, so that
// their nodes keep standing for them.
constexpr unsigned kBddNoPath = 0xffffffffu;
class BddCheapestPaths {
public:
    // weighted[i]: variable i is weighted (variables past the end are not).
    explicit BddCheapestPaths(std::vector<bool> weighted);
    unsigned cost(const BddHandle& f);

private:
    unsigned node_cost(int node);

    std::vector<bool> weighted_;
    std::unordered_map<int, unsigned> costs_;
    std::vector<BddHandle> held_;
};

// Fraction of the assignments of all variables where f is 1, times 2^n
// (n = 0: the fraction itself).
double bdd_count_minterm(const BddHandle& f, unsigned n);

// Regular nodes of the functions together plus one constant (0 for an empty
// vector); shared nodes count once.
unsigned bdd_sharing_size(const std::vector<BddHandle>& functions);

// Joint support of the functions: indices ascending, as a positive cube, and
// its size.
std::vector<unsigned> bdd_vector_support_indices(const std::vector<BddHandle>& functions);
BddHandle bdd_vector_support(const std::vector<BddHandle>& functions);
unsigned bdd_vector_support_size(const std::vector<BddHandle>& functions);

}  // namespace kxbdd
