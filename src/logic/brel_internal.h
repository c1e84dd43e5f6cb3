#pragma once
// State and steps of one BREL solve, shared by the solver's files and tests.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "logic/brel.h"

// The variables of a solve: outputs and inputs in ascending index order.
struct BrelVariables {
    std::vector<BddHandle> outputs;
    std::vector<BddHandle> inputs;
    BddHandle output_cube;  // conjunction of the outputs
    BddHandle input_cube;   // conjunction of the inputs
    // Per output position, the conjunction of the other outputs; made on
    // first use.
    mutable std::vector<BddHandle> others_cubes;
    const BddHandle& other_outputs(unsigned skip) const;
};

// A relation with the functions found for its outputs. A record holds a
// solution exactly when its cost is set; its function slots may hold
// intermediate functions otherwise.
struct BrelRelation {
    BddManager* manager = nullptr;
    // Owned by the root record, shared by every record derived from it.
    std::shared_ptr<const BrelVariables> variables;
    BddHandle relation;
    std::vector<BddHandle> functions;
    double* cost = nullptr;
    double depth = 0.0;

    unsigned output_count() const { return static_cast<unsigned>(variables->outputs.size()); }
    unsigned variable_count() const
    {
        return static_cast<unsigned>(variables->outputs.size() + variables->inputs.size());
    }
};

struct BrelQueueElement {
    BddHandle relation;
    double* cost = nullptr;  // owned
    BddHandle conflicts;     // the conflicting input vertices
    double key = 0.0;
    double depth = 0.0;
};

struct BrelSolver {
    BddManager* manager = nullptr;
    BrelParams params;
    BrelParams* caller_params = nullptr;  // its streams are cleared at the end
    // The caller's, every null one replaced by its default.
    BrelCallbacks callbacks;

    // The pruning bound: a copy of the best cost known, or none.
    bool has_best = false;
    double best = 0.0;
    const double* best_cost() const { return has_best ? &best : nullptr; }
    void set_best(const double* cost)
    {
        has_best = cost != nullptr;
        best = cost ? *cost : 0.0;
    }

    // Solved records, cheapest first, newest first among equal costs.
    std::list<BrelRelation*> store;

    std::list<BrelQueueElement> queues[2];
    int current_queue = 0;
    bool level_rounds_running = false;

    BddHandle root_relation;
    double explored = 0.0;
    double deepest = 0.0;
    double start_time = 0.0;
    unsigned skipped = 0;
    // Relations already processed (only with a symmetry description).
    std::unordered_map<int, BddHandle> explored_relations;
    uint32_t random_state = 1;

    // Results of one solve per (function node, output position): the
    // projections of brel_project and the functions of brel_quick_solve.
    // Each entry keeps its key's function alive, so its node stays its own.
    struct MemoEntry {
        BddHandle key;
        BddHandle result;
    };
    std::unordered_map<uint64_t, MemoEntry> projections;
    std::unordered_map<uint64_t, MemoEntry> quick_solutions;

    // Results of one solve per function vector: the improvement pass's
    // functions (the root relation stays) and, when the caller's
    // exploration cost depends on the functions alone, its costs. Each key
    // keeps its functions alive, so their nodes stay theirs.
    struct VectorHash {
        size_t operator()(const std::vector<int>& nodes) const
        {
            size_t h = nodes.size();
            for (int node : nodes)
                h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(node));
            return h;
        }
    };
    struct ImprovedEntry {
        std::vector<BddHandle> key;
        std::vector<BddHandle> functions;
    };
    struct CostEntry {
        std::vector<BddHandle> key;
        bool has_cost = false;
        double cost = 0.0;
    };
    std::unordered_map<std::vector<int>, ImprovedEntry, VectorHash> improvements;
    // The improvement pass's projections of the root relation onto one
    // output with the other outputs fixed to their functions, per output and
    // functions (the output's own slot left empty in the key).
    struct FixedEntry {
        std::vector<BddHandle> key;
        BddHandle projection;
    };
    std::unordered_map<std::vector<int>, FixedEntry, VectorHash> fixed_projections;
    bool memoise_costs = false;
    std::unordered_map<std::vector<int>, CostEntry, VectorHash> costs;

    BrelSolver() = default;
    BrelSolver(const BrelSolver&) = delete;
    BrelSolver& operator=(const BrelSolver&) = delete;
    ~BrelSolver();

    int compare(const double* a, const double* b) const
    {
        return callbacks.compare_costs(a, b, callbacks.user_data);
    }
    void release(double*& c)
    {
        if (c)
            callbacks.release_cost(c, callbacks.user_data);
        c = nullptr;
    }
    double* price(const BrelRelation& record);
    // The improvement pass's result for these functions, if already found.
    std::vector<BddHandle>* find_improvement(const std::vector<BddHandle>& functions);
    void keep_improvement(const std::vector<BddHandle>& key,
                          const std::vector<BddHandle>& functions);
    // The root relation projected onto output j with every other output k
    // fixed to functions[k]: (exists y_k, k != j) R AND (y_k XNOR f_k).
    BddHandle fixed_projection(const BrelVariables& variables, unsigned j,
                               const std::vector<BddHandle>& functions);
};

// Sets up a context from the option record (no streams are touched).
void brel_solver_init(BrelSolver& solver, BddManager* manager, const BrelOptions& options,
                      const BddHandle& root_relation);

// Wall clock in whole seconds times 1000.
double brel_now_ms();
// Time since the context's start as "%ld.%02ld sec".
std::string brel_elapsed_text(const BrelSolver& solver);

// Internal inconsistencies: on the standard error stream, at verbosity 1 or
// more.
void brel_report_inconsistency(const char* text);

// Records.
BrelRelation* brel_relation_new(BddManager* manager);
BrelRelation* brel_relation_derive(const BrelRelation& parent, const BddHandle& relation);
// Releases the functions, any cost still held and the record; `shared`
// tells a derived record from the root (both release the same here, as the
// root's variables are shared by reference).
void brel_relation_free(BrelSolver& solver, BrelRelation* record, bool shared);
// The target's cost (released first) and functions become the source's; the
// source keeps its functions but loses its cost.
void brel_take_solution(BrelSolver& solver, BrelRelation& target, BrelRelation& source);
void brel_clear_solution(BrelSolver& solver, BrelRelation& record);
// The conjunction of the listed variables but the one at `skip`.
BddHandle brel_others_cube(unsigned skip, const std::vector<BddHandle>& variables);
// f with every listed variable but the one at `skip` existentially
// quantified (all of them for a skip outside the list).
BddHandle brel_abstract_others(unsigned skip, const BddHandle& f,
                               const std::vector<BddHandle>& variables);
// NOT R AND, over the outputs, (y_i XNOR f_i): false exactly when the
// functions are compatible with R.
BddHandle brel_conflicts(const BddHandle& relation, const std::vector<BddHandle>& outputs,
                         const std::vector<BddHandle>& functions);
// The relation projected onto output j with every other output k fixed to
// functions[k]: the same function as brel_abstract_others of the relation AND
// (y_k XNOR f_k) over k != j, made by substituting f_k for y_k. A j outside
// the outputs fixes all of them.
BddHandle brel_fix_others(const BddHandle& relation, const BrelVariables& variables, unsigned j,
                          const std::vector<BddHandle>& functions);
// The input vertices where the functions give a vector the relation does not
// allow: brel_conflicts with the outputs quantified out, made as NOT R with
// every function substituted for its output.
BddHandle brel_conflict_vertices(const BddHandle& relation, const BrelVariables& variables,
                                 const std::vector<BddHandle>& functions);
// brel_abstract_others over the record's outputs, remembered by the solver.
BddHandle brel_project(BrelSolver& solver, const BrelRelation& record, unsigned skip,
                       const BddHandle& f);
void brel_quick_solve(BrelSolver& solver, BrelRelation& record, unsigned i);
// Support reductions of an interval [lower, upper] (lower implies upper).
void brel_reduce_support(BddHandle& lower, BddHandle& upper);
void brel_min_support(BddHandle& lower, BddHandle& upper);
// Non-zero when every function is set and the functions are compatible with
// the record's relation; prints both characteristic functions when not.
int BrelCheckSolution(const BrelRelation& record);

// Exploration.
void brel_evaluate(BrelSolver& solver, BrelRelation& record, double* depth);
// The conflicts are a conflict set or its input vertices (the outputs
// quantified out): both split alike.
void brel_split(BrelSolver& solver, BrelRelation& record, const BddHandle& conflicts,
                double* depth);
// The vertex to split at and the output to split (-1: none is free there).
int brel_choose_split(BrelSolver& solver, const BrelRelation& record, const BddHandle& conflicts,
                      BddHandle& vertex);
// Files the record's relation with its candidate's cost (moved out of the
// record) and the conflicting input vertices of the candidate; the key is
// the fraction of the whole space that the conflict set covers, the
// vertices' fraction over 2^n for n outputs (one output vector per vertex).
void brel_enqueue(BrelSolver& solver, BrelRelation& record, const BddHandle& conflicts);
void brel_explore(BrelSolver& solver, BrelRelation& root);
// The same exploration on truth tables, for the relations and parameters
// where it applies (at most eight inputs, the default paths).
bool brel_table_applies(const BrelSolver& solver, const BrelRelation& root);
void brel_explore_table(BrelSolver& solver, BrelRelation& root);

// Greedy solutions and the store.
void brel_greedy_all(BrelSolver& solver, BrelRelation& record);
void brel_greedy_rotated(BrelSolver& solver, BrelRelation& record, unsigned k);
void brel_greedy_largest_first(BrelSolver& solver, BrelRelation& record);
// The outputs the improvement pass solves again, in its order: by the node
// counts of their functions from the largest down (on equal counts the later
// output first), constants left out.
std::vector<unsigned> brel_improvement_order(const std::vector<unsigned>& sizes);
void brel_improve(BrelSolver& solver, BrelRelation& work, const BddHandle& root_relation,
                  std::vector<BddHandle>& functions);
// Consumes the solution record in every case.
void brel_record_solution(BrelSolver& solver, BrelRelation* solution, BrelRelation& target);
// Returns true when the root ends with functions (its own or a stored one's).
bool brel_choose_by_exact_cost(BrelSolver& solver, BrelRelation& root);

// Trace text of a function: "1", "0", "v3", "v3'", products with "*", sums
// with " + " and parentheses around sub-expressions.
std::string brel_factored_text(const BddHandle& f);
void brel_trace_functions(const BrelSolver& solver, const char* heading,
                          const BrelRelation& record);
