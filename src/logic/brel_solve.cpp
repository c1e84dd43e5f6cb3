// The entry of BREL: option records, the solver context, the solve with its
// final check and report, and the bridge of the Boolean decomposition.
#include <cstdio>
#include <ctime>
#include <string>

#include "boolean/bdd_operations.h"
#include "logic/bdd_conversions.h"
#include "logic/brel_internal.h"
#include "runtime/verbosity.h"

using namespace kxbdd;

// Runs a whole solve, from the option records to the returned functions, and can replay earlier
// explorations from a cache. The solve splits the variables into outputs and inputs, restores a
// kept exploration or runs a new one, lets the exact cost choose among stored solutions, and
// checks the outcome. The solver context owns the stored records and queued costs and frees them
// in its destructor, while the root record is freed separately before that. Result function i
// belongs to the i-th support index of the output cube, whatever order a caller lists its outputs
// in.
BddHandle brel_default_interval_minimizer(BddManager*, const BddHandle& lower,
                                          const BddHandle& upper, void*)
{
    return bdd_isop(lower, upper);
}

// The params record is a separate allocation that brel_options_free deletes along with the
// options; user_data stays with the caller.
BrelOptions* brel_options_new()
{
    auto* options = new BrelOptions;
    options->params = new BrelParams;
    BrelCallbacks& callbacks = options->callbacks;
    callbacks.interval_minimizer = brel_default_interval_minimizer;
    callbacks.cost = brel_builtin_cost(3);
    callbacks.release_cost = brel_default_release_cost;
    callbacks.compare_costs = brel_default_compare_costs;
    callbacks.exact_cost = brel_builtin_cost(0);
    callbacks.release_exact_cost = brel_default_release_cost;
    callbacks.compare_exact_costs = brel_default_compare_costs;
    return options;
}

void brel_options_free(BrelOptions* options)
{
    if (!options)
        return;
    delete options->params;
    delete options;
}

// Wall-clock time from a counter of whole seconds, so two readings differ by a multiple of 1000.
double brel_now_ms()
{
    return static_cast<double>(time(nullptr)) * 1000.0;
}

std::string brel_elapsed_text(const BrelSolver& solver)
{
    long ms = static_cast<long>(brel_now_ms() - solver.start_time);
    char text[64];
    // 12340 ms print as "12.34 sec": 12340 / 1000 = 12, and the remaining 340 / 10 = 34.
    snprintf(text, sizeof text, "%ld.%02ld sec", ms / 1000, (ms % 1000) / 10);
    return text;
}

void brel_report_inconsistency(const char* text)
{
    print_verbose(1, std::string(text));
}

namespace {

// Makes a table key of a function vector, with -1 for a missing function. Node numbers can be
// reused once a node dies, so the tables store the handles next to the key.
std::vector<int> nodes_of(const std::vector<BddHandle>& functions)
{
    std::vector<int> nodes;
    nodes.reserve(functions.size());
    for (const BddHandle& f : functions)
        nodes.push_back(f.is_empty() ? -1 : f.node());
    return nodes;
}

}  // namespace

// The caller owns the returned cost. With the memo on, the first request hands out the callback's
// own result and later ones a fresh copy, so every caller can release what it got. A null result
// is remembered too, through has_cost, and does not trigger a second call.
double* BrelSolver::price(const BrelRelation& record)
{
    auto call = [&] {
        return callbacks.cost(manager, record.functions.data(), record.output_count(),
                              callbacks.user_data);
    };
    if (!memoise_costs)
        return call();
    auto [entry, fresh] = costs.try_emplace(nodes_of(record.functions));
    CostEntry& e = entry->second;
    if (fresh) {
        double* c = call();
        e.key = record.functions;
        e.has_cost = c != nullptr;
        e.cost = c ? *c : 0.0;
        return c;
    }
    return e.has_cost ? brel_new_cost(e.cost) : nullptr;
}

// Returns a pointer into the table, not a copy, or null if nothing was recorded for this vector.
std::vector<BddHandle>* BrelSolver::find_improvement(const std::vector<BddHandle>& functions)
{
    auto found = improvements.find(nodes_of(functions));
    return found == improvements.end() ? nullptr : &found->second.functions;
}

// emplace leaves an existing entry alone, so the first improvement recorded for a vector stays.
void BrelSolver::keep_improvement(const std::vector<BddHandle>& key,
                                  const std::vector<BddHandle>& functions)
{
    improvements.emplace(nodes_of(key), ImprovedEntry{key, functions});
}

// The result does not depend on function j, so its place in the key is blanked: nodes (7, 9, 4)
// with j = 1 give (7, -1, 4), and vectors differing only there share an entry. The key does not
// name the relation, so this works for root_relation alone.
BddHandle BrelSolver::fixed_projection(const BrelVariables& variables, unsigned j,
                                       const std::vector<BddHandle>& functions)
{
    std::vector<int> key = nodes_of(functions);
    key[j] = -1;
    auto [entry, fresh] = fixed_projections.try_emplace(std::move(key));
    if (fresh) {
        entry->second.key = functions;
        entry->second.key[j] = BddHandle();
        entry->second.projection = brel_fix_others(root_relation, variables, j, functions);
    }
    return entry->second.projection;
}

// Records and queued costs are released here in the body, while the callbacks they need are still
// alive.
BrelSolver::~BrelSolver()
{
    for (BrelRelation* record : store)
        brel_relation_free(*this, record, true);
    store.clear();
    for (std::list<BrelQueueElement>& queue : queues) {
        for (BrelQueueElement& element : queue)
            release(element.cost);
        queue.clear();
    }
    if (params.stats == 1) {
        if (params.stats_drop_file)
            fclose(params.stats_drop_file);
        if (params.stats_file)
            fclose(params.stats_file);
        // params is a copy, so the caller's record still points at the files just closed; clearing
        // its pointers prevents a second close. The caller's params must therefore outlive the
        // solver.
        if (caller_params) {
            caller_params->stats_drop_file = nullptr;
            caller_params->stats_file = nullptr;
        }
    }
    if (params.dot_file) {
        fputs("}\n", params.dot_file);
        fclose(params.dot_file);
        if (caller_params)
            caller_params->dot_file = nullptr;
    }
}

// Copies the options and fills each missing callback, so later code can call them without testing.
// A null options.params leaves the solver's own parameters as they were.
void brel_solver_init(BrelSolver& solver, BddManager* manager, const BrelOptions& options,
                      const BddHandle& root_relation)
{
    solver.manager = manager;
    if (options.params)
        solver.params = *options.params;
    solver.caller_params = options.params;
    BrelCallbacks& callbacks = solver.callbacks;
    callbacks = options.callbacks;
    if (!callbacks.interval_minimizer)
        callbacks.interval_minimizer = brel_default_interval_minimizer;
    if (!callbacks.cost)
        callbacks.cost = brel_builtin_cost(solver.params.cost_function);
    // Reached when the chosen cost_function has no built-in cost either.
    if (!callbacks.cost)
        callbacks.cost = brel_builtin_cost(3);
    if (!callbacks.release_cost)
        callbacks.release_cost = brel_default_release_cost;
    if (!callbacks.compare_costs)
        callbacks.compare_costs = brel_default_compare_costs;
    if (!callbacks.exact_cost)
        callbacks.exact_cost = brel_builtin_cost(0);
    if (!callbacks.release_exact_cost)
        callbacks.release_exact_cost = brel_default_release_cost;
    if (!callbacks.compare_exact_costs)
        callbacks.compare_exact_costs = brel_default_compare_costs;
    solver.root_relation = root_relation;
}

namespace {

// Shannon expansion on the top variable, with shorter forms where a cofactor is constant. v0 AND
// (v1 OR v2) has low = 0 and prints as "v0*(v1 + v2)"; v0 XOR v1 prints as "v0*v1' + v0'*v1".
// Shared nodes are written out at each use, so the text can be far larger than the diagram.
std::string factored(const BddHandle& f)
{
    if (f.is_one())
        return "1";
    if (f.is_zero())
        return "0";
    unsigned index = f.top_index();
    BddHandle x = BddHandle::variable(index);
    BddHandle high = bdd_cofactor(f, x);
    BddHandle low = bdd_cofactor(f, bdd_not(x));
    std::string v = "v";
    v += std::to_string(index);
    auto sub = [](const BddHandle& g) {
        std::string text = factored(g);
        // Only products need brackets around a compound operand; a bare literal or constant goes
        // without.
        return text.find_first_of("*+") == std::string::npos ? text : "(" + text + ")";
    };
    if (high.is_one() && low.is_zero())
        return v;
    if (high.is_zero() && low.is_one())
        return v + "'";
    if (low.is_zero())
        return v + "*" + sub(high);
    if (high.is_zero())
        return v + "'*" + sub(low);
    // v OR (NOT v AND low) equals v OR low, so the complemented literal can be left out.
    if (high.is_one())
        return v + " + " + factored(low);
    if (low.is_one())
        return v + "' + " + factored(high);
    return v + "*" + sub(high) + " + " + v + "'*" + sub(low);
}

}  // namespace

// A missing function and constant zero both read as "0".
std::string brel_factored_text(const BddHandle& f)
{
    return f.is_empty() ? "0" : factored(f);
}

void brel_trace_functions(const BrelSolver& solver, const char* heading, const BrelRelation& record)
{
    if (solver.params.trace != 1)
        return;
    // heading is itself the format string and gets one double; a missing cost shows as 0.
    printf(heading, record.cost ? *record.cost : 0.0);
    for (unsigned i = 0; i < record.output_count(); ++i)
        printf("\t output:%d -> %s\n", static_cast<int>(i),
               brel_factored_text(record.functions[i]).c_str());
}

namespace {

// Costs are saved as plain values, since the originals are released with the solver that made
// them.
BrelExplorationCache::Exploration exploration_of(const BrelRelation& root, const BrelSolver& solver)
{
    BrelExplorationCache::Exploration e;
    e.functions = root.functions;
    e.has_cost = root.cost != nullptr;
    e.cost = root.cost ? *root.cost : 0.0;
    for (const BrelRelation* stored : solver.store)
        e.stored.emplace_back(stored->functions, stored->cost ? *stored->cost : 0.0);
    return e;
}

// The root and the store as the exploration left them.
void restore_exploration(BrelSolver& solver, BrelRelation& root,
                         const BrelExplorationCache::Exploration& e)
{
    root.functions = e.functions;
    root.cost = e.has_cost ? brel_new_cost(e.cost) : nullptr;
    for (const auto& [functions, cost] : e.stored) {
        // The restored records pass to solver.store, whose destructor frees them.
        BrelRelation* record = brel_relation_derive(root, root.relation);
        record->functions = functions;
        record->cost = brel_new_cost(cost);
        solver.store.push_back(record);
    }
}

// Invalid arguments give an empty vector; a solve without a solution gives one empty handle per
// output.
std::vector<BddHandle> solve_relation(BddManager* manager, const BddHandle& relation,
                                      const BddHandle& output_cube, BrelOptions* options,
                                      BrelExplorationCache* cache)
{
    if (!manager || relation.is_empty() || output_cube.is_empty() || !options)
        return {};
    BrelSolver solver;
    brel_solver_init(solver, manager, *options, relation);
    // A caller that lets explorations be replayed takes the exploration cost
    // to depend on the functions alone: it is then remembered per function
    // vector. A remembered cost is handed out as a fresh copy, which only
    // the plain release frees.
    solver.memoise_costs = cache && solver.callbacks.release_cost == brel_default_release_cost;

    auto variables = std::make_shared<BrelVariables>();
    for (unsigned index : output_cube.support_indices())
        variables->outputs.push_back(BddHandle::variable(index));
    variables->output_cube = bdd_conjunction(variables->outputs);
    // Quantifying the outputs out of the support cube leaves just the inputs: for x AND y with
    // output y, x remains.
    BddHandle input_support =
        bdd_exist_abstract(bdd_vector_support({relation}), variables->output_cube);
    for (unsigned index : input_support.support_indices())
        variables->inputs.push_back(BddHandle::variable(index));
    variables->input_cube = bdd_conjunction(variables->inputs);
    const unsigned n = static_cast<unsigned>(variables->outputs.size());

    BrelRelation* root = brel_relation_new(manager);
    root->variables = variables;
    root->relation = relation;
    root->functions.assign(n, BddHandle());
    solver.start_time = brel_now_ms();
    const double solve_start = solver.start_time;

    // No output vector is allowed anywhere: nothing to look for.
    bool solved = false;
    if (n > 0 && !relation.is_zero()) {
        BrelExplorationCache::Exploration found;
        // Only the relation, the output cube and the cost function are compared. Callers sharing a
        // cache have to keep the other parameters and the user data equivalent, or a replay may
        // not match a fresh exploration.
        const bool kept = cache && cache->find(relation, output_cube, solver.callbacks.cost, found);
        if (kept) {
            restore_exploration(solver, *root, found);
        } else if (n == 1) {
            brel_quick_solve(solver, *root, 0);
        } else {
            if (brel_table_applies(solver, *root))
                brel_explore_table(solver, *root);
            else if (solver.params.breadth_first != 0)
                brel_explore(solver, *root);
            else
                brel_evaluate(solver, *root, nullptr);
        }
        // Saved before the exact cost chooses and before the root's cost is released, so a replay
        // starts from the plain exploration and makes that choice anew.
        if (cache && !kept)
            cache->keep(relation, output_cube, solver.callbacks.cost,
                        exploration_of(*root, solver));
        // The quick solver sets no cost, so with a single output a missing cost does not mean
        // failure.
        solved = n == 1 || root->cost != nullptr;
        // The call stands left of the || so that it runs even when a solution is already known.
        if (solver.params.stored_solutions != 0)
            solved = brel_choose_by_exact_cost(solver, *root) || solved;
        solver.release(root->cost);
        if (!solved)
            for (BddHandle& f : root->functions)
                f = BddHandle();
        // A failed check is only reported; the functions are still returned.
        if (solved && !BrelCheckSolution(*root)) {
            fputs("ERROR: Solution isn't correct\n", stderr);
            fflush(stderr);
        }
    }

    if (solver.params.verbose == 1) {
        printf("Used options:\n");
        printf("\tMaximum number of explored BR: %d\n", solver.params.max_explored);
        printf("\tNumber of stored solutions: %d\n", solver.params.stored_solutions);
        if (solver.params.max_cpu_time == -1.0) {
            printf("\tMaximum cpu time allowed: no limit\n");
            // Puts back the start of the whole solve, so the time shown covers all of it even if
            // start_time was moved meanwhile.
            solver.start_time = solve_start;
            printf("Used CPU time: %s\n", brel_elapsed_text(solver).c_str());
        } else {
            printf("\tMaximum allowed cpu time: %f ms\n", solver.params.max_cpu_time);
            printf("\tNumber of explored BR: %d ms\n", static_cast<int>(solver.explored));
        }
        fflush(stdout);
    }

    std::vector<BddHandle> result = root->functions;
    brel_relation_free(solver, root, false);
    return result;
}

}  // namespace

std::vector<BddHandle> brel_solve(BddManager* manager, const BddHandle& relation,
                                  const BddHandle& output_cube, BrelOptions* options)
{
    return solve_relation(manager, relation, output_cube, options, nullptr);
}

// Renames the support variables to 0, 1, 2 and so on, so that relations differing only in which
// variables they use get the same shape. With support v3, v7, v9, slot 3 becomes v0, slot 7 v1 and
// slot 9 v2; the substitution is simultaneous, so overlapping old and new indices do no harm.
BrelExplorationCache::Shape BrelExplorationCache::shape_of(const BddHandle& relation,
                                                           const BddHandle& output_cube)
{
    Shape shape;
    shape.support = bdd_vector_support({relation, output_cube}).support_indices();
    std::vector<BddHandle> renaming = bdd_variables(0, bdd_variable_count());
    for (size_t q = 0; q < shape.support.size(); ++q)
        renaming[shape.support[q]] = BddHandle::variable(static_cast<unsigned>(q));
    shape.relation = bdd_vector_compose(relation, renaming);
    shape.output_cube = bdd_vector_compose(output_cube, renaming);
    return shape;
}

// found is written only on a match. Costs come back unchanged even when the functions are renamed,
// so the cost function has to rate renamed functions alike.
bool BrelExplorationCache::find(const BddHandle& relation, const BddHandle& output_cube,
                                BrelCostFunction cost, Exploration& found) const
{
    const Shape shape = shape_of(relation, output_cube);
    auto [first, last] = entries_.equal_range(key_of(shape));
    for (auto it = first; it != last; ++it) {
        const Entry& entry = it->second;
        // Entries with the same shape but another cost function share a key, hence the comparison
        // inside the range.
        if (entry.shape.relation != shape.relation ||
            entry.shape.output_cube != shape.output_cube || entry.cost != cost)
            continue;
        found = entry.exploration;
        if (entry.shape.support == shape.support)
            return true;
        // From the kept relation's variables to this one's.
        std::vector<BddHandle> renaming = bdd_variables(0, bdd_variable_count());
        // Equal shapes have supports of equal size, so positions correspond. If the kept support
        // is v3, v7 and this one v4, v8, slot 3 becomes v4 and slot 7 becomes v8.
        for (size_t q = 0; q < shape.support.size(); ++q)
            renaming[entry.shape.support[q]] = BddHandle::variable(shape.support[q]);
        auto rename = [&](std::vector<BddHandle>& functions) {
            for (BddHandle& f : functions)
                if (!f.is_empty())
                    f = bdd_vector_compose(f, renaming);
        };
        rename(found.functions);
        for (auto& stored : found.stored)
            rename(stored.first);
        return true;
    }
    return false;
}

void BrelExplorationCache::keep(const BddHandle& relation, const BddHandle& output_cube,
                                BrelCostFunction cost, Exploration exploration)
{
    // Bounds the memory: the oldest explorations are as likely to come back
    // as any.
    if (entries_.size() >= kMaxEntries)
        entries_.clear();
    Shape shape = shape_of(relation, output_cube);
    // Taken before the shape is moved from, since the key is read from its handles.
    const uint64_t key = key_of(shape);
    entries_.emplace(key, Entry{std::move(shape), cost, std::move(exploration)});
}

uint64_t BrelExplorationCache::key_of(const Shape& shape)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(shape.relation.node())) << 32) |
           static_cast<uint32_t>(shape.output_cube.node());
}

// A null cost keeps the default one. The relation has to belong to the global manager, and outputs
// should be listed in the order of the cube's support indices, because the functions come back in
// that order.
std::vector<BddHandle> bool_decompose_with_brel(const BddHandle& relation,
                                                const std::vector<BddHandle>& outputs,
                                                void* user_data, BrelCostFunction easy_cost,
                                                BrelCostFunction exact_cost,
                                                BrelExplorationCache* cache)
{
    BddHandle cube = bdd_conjunction(outputs);
    BrelOptions* options = brel_options_new();
    options->callbacks.user_data = user_data;
    if (easy_cost)
        options->callbacks.cost = easy_cost;
    if (exact_cost)
        options->callbacks.exact_cost = exact_cost;
    options->params->max_explored = 1000;
    options->params->stored_solutions = 500;
    std::vector<BddHandle> functions =
        solve_relation(global_bdd_manager(), relation, cube, options, cache);
    brel_options_free(options);
    // An empty result from rejected arguments becomes one empty handle per output, so callers can
    // index it by output.
    functions.resize(outputs.size());
    return functions;
}
