#pragma once
// BREL: the Boolean-relation solver. A relation R(X, Y) names, for every input
// vertex x, the output vectors y allowed there; the solver returns one
// function of X per output variable such that the vector of their values is
// allowed at every vertex, choosing a cheap one by the caller's cost
// callbacks.
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/bdd_manager.h"

using kxbdd::BddHandle;
using kxbdd::BddManager;

// A cost is a double allocated by brel_new_cost (the C allocator, failures go
// to the out-of-memory handler); the solver owns it once a callback returns
// it and frees it with the matching release callback. Lower is better.
double* brel_new_cost(double value);

using BrelIntervalMinimizer = BddHandle (*)(BddManager* manager, const BddHandle& lower,
                                            const BddHandle& upper, void* user_data);
// The functions are borrowed for the call.
using BrelCostFunction = double* (*)(BddManager* manager, const BddHandle* functions,
                                     unsigned count, void* user_data);
using BrelReleaseCost = void (*)(double* cost, void* user_data);
using BrelCompareCosts = int (*)(const double* a, const double* b, void* user_data);

struct BrelParams {
    // 0: interval minimiser after support reduction; 1: LI compaction against
    // the care set; other: constrain against the care set.
    int minimizer = 0;
    // Built-in measure the context starts with when the record has no cost.
    int cost_function = 3;
    // 1: best-first exploration with a queue; 0: depth-first recursion.
    int breadth_first = 1;
    // 0: none for the root; 1: one rotated greedy solution per output;
    // 2 or more: one largest-function-first greedy solution.
    int greedy_mode = 1;
    int level_rounds = 0;
    int max_queue_length = 10000;
    int max_explored = 32;
    // Size of the solution store; 0 keeps only the best solution.
    int stored_solutions = 5;
    // 1: greedy support reduction; 2: exact minimum support; other: none.
    int support_reduction = 1;
    int greedy_each = 1;
    int greedy_improve = 1;
    // Milliseconds; -1.0: no limit.
    double max_cpu_time = -1.0;
    int trace = 0;
    int verbose = 0;
    int stats = 0;
    // Open streams; the solver closes them at the end of a solve and clears
    // these fields.
    FILE* stats_drop_file = nullptr;
    FILE* stats_file = nullptr;
    FILE* dot_file = nullptr;
    // 0: largest conflict cube completed with 1s; 1: first conflict cube
    // completed with 0s; other: the whole conflict set.
    int vertex_choice = 0;
    int random_output = 0;
    // Non-zero: a relation of at most seven inputs and ten outputs is explored
    // on truth tables, with the same functions and cost calls as on BDDs.
    int table_path = 1;
};

// The caller's side of a solve: the interval minimiser, the exploration cost
// and the exact cost of the final choice, each cost with its release and
// comparison, all of them called with user_data.
struct BrelCallbacks {
    BrelIntervalMinimizer interval_minimizer = nullptr;
    BrelCostFunction cost = nullptr;
    BrelReleaseCost release_cost = nullptr;
    BrelCompareCosts compare_costs = nullptr;
    BrelCostFunction exact_cost = nullptr;
    BrelReleaseCost release_exact_cost = nullptr;
    BrelCompareCosts compare_exact_costs = nullptr;
    // Description of symmetric outputs; none is ever supplied, and a non-null
    // one only enables the explored-relation set.
    const void* symmetry = nullptr;
    void* user_data = nullptr;
};

struct BrelOptions {
    BrelParams* params = nullptr;
    // A null callback takes the default of brel_options_new.
    BrelCallbacks callbacks;
};

BrelOptions* brel_options_new();
void brel_options_free(BrelOptions* options);

// The defaults of brel_options_new.
BddHandle brel_default_interval_minimizer(BddManager* manager, const BddHandle& lower,
                                          const BddHandle& upper, void* user_data);
void brel_default_release_cost(double* cost, void* user_data);
// Null counts as worst: 1 when a is null, -1 when b is null, else -1/0/1.
int brel_default_compare_costs(const double* a, const double* b, void* user_data);

// Built-in cost measures 0 to 5 (cost_function); a null one for other values.
//  0 factored literal count (an output that is a plain input counts 0),
//  1 sum of node counts, 2 gate estimate, 3 shared node count,
//  4 sum of squared node counts, 5 measure 4 times (1 + constant outputs).
BrelCostFunction brel_builtin_cost(int measure);

// Solves the relation for the outputs named by the cube (every other support
// variable of the relation is an input). Returns one function per output in
// ascending order of the output variables' indices; an empty vector when the
// manager, relation, cube or options are missing. When no compatible vector
// of functions was found at all (the relation is false, or no candidate was
// ever made), the entries are empty handles.
std::vector<BddHandle> brel_solve(BddManager* manager, const BddHandle& relation,
                                  const BddHandle& output_cube, BrelOptions* options);

// Explorations kept across solves. The exploration of a relation depends only
// on the relation, its outputs, the options and the exploration cost; when
// that cost depends on the functions alone, a later solve of the same
// relation and outputs makes the final choice by exact cost again from the
// kept solutions, calling the exact cost on the same functions in the same
// order.
class BrelExplorationCache {
public:
    // What an exploration leaves to the final choice.
    struct Exploration {
        std::vector<BddHandle> functions;  // the root's
        bool has_cost = false;             // the root holds a solution
        double cost = 0.0;
        // The solution store in order: functions and exploration cost.
        std::vector<std::pair<std::vector<BddHandle>, double>> stored;
    };

    // False when neither the relation and outputs nor a renaming of them
    // that keeps the variable order were explored with this cost; otherwise
    // `found` gets the exploration in the relation's own variables. The
    // exploration follows the variable order and the functions' shapes
    // only, so a renamed relation explores alike.
    bool find(const BddHandle& relation, const BddHandle& output_cube, BrelCostFunction cost,
              Exploration& found) const;
    void keep(const BddHandle& relation, const BddHandle& output_cube, BrelCostFunction cost,
              Exploration exploration);
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    static constexpr size_t kMaxEntries = 4096;
    // The relation and outputs with their support renamed to the first
    // variables, in order.
    struct Shape {
        BddHandle relation;  // keeps the key's nodes alive
        BddHandle output_cube;
        std::vector<unsigned> support;  // the original variables, ascending
    };
    struct Entry {
        Shape shape;
        BrelCostFunction cost;
        Exploration exploration;  // in the original variables
    };
    static Shape shape_of(const BddHandle& relation, const BddHandle& output_cube);
    static uint64_t key_of(const Shape& shape);
    std::unordered_multimap<uint64_t, Entry> entries_;
};

// The bridge of the Boolean decomposition: the output variables are distinct
// projection functions in ascending index order; the two callbacks receive
// user_data. Returns one handle per output variable (empty handles when the
// solver found nothing). With a cache, explorations are kept and reused
// (easy_cost must then depend on the functions alone).
std::vector<BddHandle> bool_decompose_with_brel(const BddHandle& relation,
                                                const std::vector<BddHandle>& outputs,
                                                void* user_data, BrelCostFunction easy_cost,
                                                BrelCostFunction exact_cost,
                                                BrelExplorationCache* cache = nullptr);
