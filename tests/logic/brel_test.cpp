/*
 * Tests the solver that picks, for a Boolean relation, one function of the inputs per output so
 * that the vector of their values is allowed at the input vertices. Whole solves are checked by
 * evaluating the relation and the functions point by point, while the quick solve, the greedy
 * pass, the split, the solution store and the final choice are also driven directly on hand-built
 * root records. The exploration cache is checked against solves without it, including the order of
 * the exact-cost calls. The call counters are globals that constructing an Options resets, so the
 * Options comes before the calls being counted.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "boolean/bdd_operations.h"
#include "logic/bdd_conversions.h"
#include "logic/brel.h"
#include "logic/brel_internal.h"
#include "runtime/verbosity.h"

using namespace kxbdd;

namespace {

BddHandle var(unsigned i)
{
    return BddHandle::variable(i);
}

// Every input vertex: the vector of the functions' values is allowed by R.
// Independent of the solver: evaluates R and the functions point by point.
bool compatible_everywhere(const BddHandle& r, const std::vector<unsigned>& inputs,
                           const std::vector<unsigned>& outputs,
                           const std::vector<BddHandle>& functions)
{
    // A vector of the wrong length fails here, before the loop below indexes it by output.
    if (functions.size() != outputs.size())
        return false;
    // Indexed by BDD variable index, so the indices passed in must stay below 64.
    std::vector<int> point(64, 0);
    for (unsigned m = 0; m < (1u << inputs.size()); ++m) {
        for (size_t k = 0; k < inputs.size(); ++k)
            point[inputs[k]] = (m >> k) & 1;
        for (size_t i = 0; i < outputs.size(); ++i) {
            // The solver hands back empty handles for an empty relation; they count as a failure
            // and must not reach bdd_eval.
            if (functions[i].is_empty())
                return false;
            // A function that read an output variable would see a value left here by an earlier
            // output or the previous vertex; reads_only is the check for that.
            point[outputs[i]] = bdd_eval(functions[i], point);
        }
        // R reads inputs and outputs together, so it is evaluated after the values of all the
        // functions are in place.
        if (!bdd_eval(r, point))
            return false;
    }
    return true;
}

// The functions read only input variables.
bool reads_only(const std::vector<BddHandle>& functions, const std::vector<unsigned>& inputs)
{
    for (const BddHandle& f : functions)
        for (unsigned v : f.support_indices())
            if (std::find(inputs.begin(), inputs.end(), v) == inputs.end())
                return false;
    return true;
}

// A random relation over the inputs and outputs that allows at least one
// output vector at every input vertex (built vertex by vertex).
BddHandle random_total_relation(std::mt19937& rng, const std::vector<unsigned>& inputs,
                                const std::vector<unsigned>& outputs)
{
    BddHandle r = BddHandle::constant(false);
    // One bit of allowed_mask stands for one output vector, which limits this builder to five
    // outputs.
    unsigned vectors = 1u << outputs.size();
    for (unsigned m = 0; m < (1u << inputs.size()); ++m) {
        BddHandle vertex = BddHandle::constant(true);
        for (size_t k = 0; k < inputs.size(); ++k)
            vertex = bdd_and(vertex, ((m >> k) & 1) ? var(inputs[k]) : bdd_not(var(inputs[k])));
        // One forced vector plus a random subset of the others.
        unsigned forced = rng() % vectors;
        // ANDing two draws allows a vector with chance 1/4, and the forced bit keeps the vertex
        // from ending up with none. With two outputs, forced = 2 allows the vector with outputs[0]
        // = 0 and outputs[1] = 1. Mask bits at or above `vectors` are not looked at.
        unsigned allowed_mask =
            (1u << forced) | (static_cast<unsigned>(rng()) & static_cast<unsigned>(rng()));
        BddHandle allowed = BddHandle::constant(false);
        for (unsigned v = 0; v < vectors; ++v) {
            if (!((allowed_mask >> v) & 1))
                continue;
            BddHandle y = BddHandle::constant(true);
            for (size_t i = 0; i < outputs.size(); ++i)
                y = bdd_and(y, ((v >> i) & 1) ? var(outputs[i]) : bdd_not(var(outputs[i])));
            allowed = bdd_or(allowed, y);
        }
        r = bdd_or(r, bdd_and(vertex, allowed));
    }
    return r;
}

// The solver takes its outputs as a conjunction of positive variables, which carries a set of
// indices but no order.
BddHandle cube_of(const std::vector<unsigned>& indices)
{
    BddHandle c = BddHandle::constant(true);
    for (unsigned i : indices)
        c = bdd_and(c, var(i));
    return c;
}

// Cost callbacks that count their calls.
int g_easy_calls = 0;
int g_exact_calls = 0;

// Counts, then prices with measure 3, the default of cost_function. The cost it returns is newly
// allocated and is released by whoever asked for it.
double* counting_easy(BddManager* m, const BddHandle* f, unsigned n, void* u)
{
    ++g_easy_calls;
    return brel_builtin_cost(3)(m, f, n, u);
}

// The final choice between stored solutions uses this callback, so its separate counter shows
// whether and how often that choice priced anything.
double* counting_exact(BddManager* m, const BddHandle* f, unsigned n, void* u)
{
    ++g_exact_calls;
    return brel_builtin_cost(1)(m, f, n, u);
}

// Makes all solutions tie, so that the result depends on the tie rule alone.
double* zero_cost(BddManager*, const BddHandle*, unsigned, void*)
{
    return brel_new_cost(0.0);
}

// Owns one set of solver options for the length of a test. Building a second one sets the shared
// counters back to zero, so counts are read before that happens.
struct Options {
    BrelOptions* options = brel_options_new();
    Options()
    {
        options->callbacks.cost = counting_easy;
        options->callbacks.exact_cost = counting_exact;
        g_easy_calls = 0;
        g_exact_calls = 0;
    }
    ~Options() { brel_options_free(options); }
    BrelParams& p() { return *options->params; }
};

std::vector<BddHandle> solve(const BddHandle& r, const BddHandle& cube, Options& o)
{
    return brel_solve(global_bdd_manager(), r, cube, o.options);
}

}  // namespace

TEST(Brel, OptionDefaults)
{
    BrelOptions* o = brel_options_new();
    const BrelParams& p = *o->params;
    EXPECT_EQ(p.minimizer, 0);
    EXPECT_EQ(p.cost_function, 3);
    EXPECT_EQ(p.breadth_first, 1);
    EXPECT_EQ(p.greedy_mode, 1);
    EXPECT_EQ(p.max_queue_length, 10000);
    EXPECT_EQ(p.max_explored, 32);
    EXPECT_EQ(p.stored_solutions, 5);
    EXPECT_EQ(p.support_reduction, 1);
    // A negative limit means no limit; the verbose report prints it that way.
    EXPECT_EQ(p.max_cpu_time, -1.0);
    EXPECT_EQ(o->callbacks.symmetry, nullptr);
    EXPECT_EQ(o->callbacks.user_data, nullptr);
    double one = 1.0, two = 2.0;
    // A missing cost ranks behind any cost. Two missing costs give 1, not 0, so they do not count
    // as a tie.
    EXPECT_EQ(o->callbacks.compare_costs(nullptr, &one, nullptr), 1);
    EXPECT_EQ(o->callbacks.compare_costs(&one, nullptr, nullptr), -1);
    EXPECT_EQ(o->callbacks.compare_costs(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(o->callbacks.compare_costs(&one, &two, nullptr), -1);
    EXPECT_EQ(o->callbacks.compare_costs(&two, &two, nullptr), 0);
    EXPECT_EQ(o->callbacks.compare_costs(&two, &one, nullptr), 1);
    brel_options_free(o);
}

TEST(Brel, OneOutputUsesTheQuickSolverAlone)
{
    // Inputs 0, 2; output 1 between them. R: y = a AND b, free where a = 0.
    BddHandle a = var(0), b = var(2), y = var(1);
    BddHandle r = bdd_or(bdd_not(a), bdd_xnor(y, bdd_and(a, b)));
    for (int stored : {5, 500}) {
        Options o;
        o.p().stored_solutions = stored;
        std::vector<BddHandle> f = solve(r, y, o);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_TRUE(compatible_everywhere(r, {0, 2}, {1}, f));
        // With one output there is nothing to weigh up: neither callback may run, whatever the
        // store size.
        EXPECT_EQ(g_easy_calls, 0);
        EXPECT_EQ(g_exact_calls, 0);
    }
    // A projection that is constant true gives the constant true.
    Options o;
    // R does not read output 3, so that output is free everywhere, while output 1 must be 1
    // wherever a = 0. The result still has to hold a function for both.
    std::vector<BddHandle> f = solve(bdd_or(y, a), cube_of({1, 3}), o);
    EXPECT_TRUE(compatible_everywhere(bdd_or(y, a), {0}, {1, 3}, f));
    Options o1;
    f = solve(BddHandle::constant(true), y, o1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_TRUE(f[0].is_one());
}

TEST(Brel, IndependentOutputsAreSolvedExactlyInIndexOrder)
{
    // Outputs 4 and 1 interleave with the inputs 0, 2, 3.
    BddHandle a = var(0), b = var(3);
    BddHandle r = bdd_and(bdd_xnor(var(4), a), bdd_xnor(var(1), b));
    // Both products are the same BDD, so the order in which the caller conjoined the outputs
    // cannot reach the solver. The functions come back by rising variable index.
    for (BddHandle cube : {bdd_and(var(4), var(1)), bdd_and(var(1), var(4))}) {
        Options o;
        std::vector<BddHandle> f = solve(r, cube, o);
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0], b);  // output 1
        EXPECT_EQ(f[1], a);  // output 4
    }
}

TEST(Brel, SolutionsAreCompatibleUnderEveryOptionSet)
{
    struct Variant {
        const char* name;
        void (*set)(BrelParams&);
    };
    // An entry changes just the fields it sets; the others keep the defaults checked in
    // OptionDefaults. Where greedy_mode and greedy_each are both 0, the solution has to come from
    // the search rather than from the greedy pass.
    const Variant variants[] = {
        {"defaults", [](BrelParams&) {}},
        {"bridge",
         [](BrelParams& p) {
             p.max_explored = 1000;
             p.stored_solutions = 500;
         }},
        {"depth-first", [](BrelParams& p) { p.breadth_first = 0; }},
        {"no greedy",
         [](BrelParams& p) {
             p.greedy_mode = 0;
             p.greedy_each = 0;
         }},
        {"largest first", [](BrelParams& p) { p.greedy_mode = 2; }},
        {"no store", [](BrelParams& p) { p.stored_solutions = 0; }},
        {"li compaction", [](BrelParams& p) { p.minimizer = 1; }},
        {"constrain", [](BrelParams& p) { p.minimizer = 2; }},
        {"exact support", [](BrelParams& p) { p.support_reduction = 2; }},
        {"no support reduction", [](BrelParams& p) { p.support_reduction = 0; }},
        {"first cube",
         [](BrelParams& p) {
             p.vertex_choice = 1;
             p.greedy_mode = 0;
             p.greedy_each = 0;
         }},
        {"whole set",
         [](BrelParams& p) {
             p.vertex_choice = 2;
             p.greedy_mode = 0;
             p.greedy_each = 0;
         }},
        {"random output",
         [](BrelParams& p) {
             p.random_output = 1;
             p.greedy_mode = 0;
         }},
        {"level rounds",
         [](BrelParams& p) {
             p.level_rounds = 2;
             p.greedy_mode = 0;
             p.greedy_each = 0;
         }},
        {"short queue",
         [](BrelParams& p) {
             p.max_queue_length = 2;
             p.greedy_mode = 0;
             p.greedy_each = 0;
             p.max_explored = 200;
         }},
        {"no improvement", [](BrelParams& p) { p.greedy_improve = 0; }},
    };
    const std::vector<unsigned> inputs = {0, 2, 5};
    const std::vector<unsigned> outputs = {1, 4, 6};
    std::mt19937 rng(7);
    // Built once, before the loop over the variants, so that all option sets solve the same six
    // relations. Even positions have the outputs 1, 4 and 6, odd ones 1 and 4; the choice of
    // `outs` below must follow the same rule.
    std::vector<BddHandle> relations;
    for (int k = 0; k < 6; ++k)
        relations.push_back(
            random_total_relation(rng, inputs, k % 2 ? std::vector<unsigned>{1, 4} : outputs));
    for (const Variant& v : variants) {
        for (size_t k = 0; k < relations.size(); ++k) {
            const std::vector<unsigned> outs = k % 2 ? std::vector<unsigned>{1, 4} : outputs;
            Options o;
            v.set(o.p());
            testing::internal::CaptureStderr();
            std::vector<BddHandle> f = solve(relations[k], cube_of(outs), o);
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(compatible_everywhere(relations[k], inputs, outs, f))
                << v.name << " relation " << k;
            EXPECT_TRUE(reads_only(f, inputs)) << v.name;
            // A solution that fails the solver's own check is reported with this word, so the
            // solver and the point-by-point check must agree.
            EXPECT_EQ(err.find("ERROR"), std::string::npos) << v.name;
        }
    }
}

TEST(Brel, MissingArgumentsAndEmptyRelation)
{
    Options o;
    BddHandle y = bdd_and(var(1), var(4));
    // Calls brel_solve directly, because the local helper fills in the manager and the options. A
    // missing argument gives an empty vector.
    EXPECT_TRUE(brel_solve(nullptr, var(1), y, o.options).empty());
    EXPECT_TRUE(brel_solve(global_bdd_manager(), BddHandle(), y, o.options).empty());
    EXPECT_TRUE(brel_solve(global_bdd_manager(), var(1), BddHandle(), o.options).empty());
    EXPECT_TRUE(brel_solve(global_bdd_manager(), var(1), y, nullptr).empty());

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::vector<BddHandle> f = solve(BddHandle::constant(false), y, o);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Unlike a missing argument, an empty relation gives one entry per output, and the entries are
    // empty handles. A caller has to look at the entries, not just at the size.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_TRUE(f[0].is_empty() && f[1].is_empty());
    EXPECT_EQ(g_easy_calls + g_exact_calls, 0);
}

TEST(Brel, RelationWithoutAnAllowedVectorSomewhereReportsTheFailedCheck)
{
    // At a = 1 nothing is allowed; the greedy solutions cannot be compatible.
    BddHandle r = bdd_and(bdd_not(var(0)), bdd_xor(var(1), var(4)));
    Options o;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::vector<BddHandle> f = solve(r, bdd_and(var(1), var(4)), o);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(err.find("BrelCheckSolution failed:\nCharacteristic function:\n"), std::string::npos);
    EXPECT_NE(err.find("ERROR: Solution isn't correct\n"), std::string::npos);
    // The failed check is reported but does not discard the result: two functions still come back,
    // so the size does not tell success from failure.
    EXPECT_EQ(f.size(), 2u);
}

TEST(Brel, TiesBetweenChildrenKeepTheChildForcingZero)
{
    // Exactly one of the two outputs is 1; both children cost the same.
    BddHandle r = bdd_xor(var(1), var(4));
    for (int breadth_first : {0, 1}) {
        Options o;
        o.options->callbacks.cost = zero_cost;
        o.p().breadth_first = breadth_first;
        // With the greedy pass on, one of its solutions could be recorded first and decide the tie
        // in place of the children.
        o.p().greedy_mode = 0;
        o.p().greedy_each = 0;
        std::vector<BddHandle> f = solve(r, bdd_and(var(1), var(4)), o);
        ASSERT_EQ(f.size(), 2u);
        // Once the first output is forced to 0, the XOR leaves only 1 for the second.
        EXPECT_TRUE(f[0].is_zero()) << breadth_first;
        EXPECT_TRUE(f[1].is_one()) << breadth_first;
    }
}

TEST(Brel, MaxExploredZeroRunsOnlyGreedyAndSeed)
{
    // At a = 0 exactly one output is 1; at a = 1 only the vector (1, 1) is ruled out.
    BddHandle r = bdd_or(bdd_xor(var(1), var(4)), bdd_and(var(0), bdd_not(var(1))));
    for (auto [max_explored, at_least] : {std::pair{0, false}, std::pair{5, true}}) {
        Options o;
        o.p().max_explored = max_explored;
        std::vector<BddHandle> f = solve(r, bdd_and(var(1), var(4)), o);
        EXPECT_TRUE(compatible_everywhere(r, {0}, {1, 4}, f));
        // Two rotated greedy solutions and the seed's candidate.
        if (at_least)
            EXPECT_GT(g_easy_calls, 3);
        else
            EXPECT_EQ(g_easy_calls, 3);
    }
}

TEST(Brel, GreedyFreeOutputBecomesTheConstantOfTheLargerRestriction)
{
    BddHandle a = var(0), y1 = var(1), y2 = var(2);
    struct Case {
        BddHandle relation;
        bool y1_value;
        BddHandle y2_function;
    };
    // The first relation does not read y1, so setting y1 to 0 or 1 leaves the same BDD and the tie
    // goes to false.
    const Case cases[] = {
        // Both restrictions have the same size: false.
        {bdd_xnor(y2, a), false, a},
        // y1 = 1 leaves y2 = a (5 nodes), y1 = 0 leaves y2 = 1 (3 nodes).
        {bdd_or(bdd_and(y1, bdd_xnor(y2, a)), bdd_and(bdd_not(y1), y2)), true, a},
    };
    for (const Case& c : cases) {
        Options o;
        // Without a store a recorded solution is written straight into the target record, which is
        // what lets the checks below read it from root. With improvement also off, it is the plain
        // greedy choice.
        o.p().stored_solutions = 0;
        o.p().greedy_improve = 0;
        BrelSolver solver;
        brel_solver_init(solver, global_bdd_manager(), *o.options, c.relation);
        BrelRelation* root = brel_relation_new(global_bdd_manager());
        auto vars = std::make_shared<BrelVariables>();
        vars->outputs = {y1, y2};
        vars->inputs = {a};
        vars->output_cube = bdd_and(y1, y2);
        vars->input_cube = a;
        root->variables = vars;
        root->relation = c.relation;
        // One empty slot per output has to exist before the pass fills it.
        root->functions.assign(2, BddHandle());
        brel_greedy_rotated(solver, *root, 0);
        // The cost is set together with the functions, so a null here means that no solution was
        // recorded.
        ASSERT_NE(root->cost, nullptr);
        EXPECT_EQ(root->functions[0], BddHandle::constant(c.y1_value));
        EXPECT_EQ(root->functions[1], c.y2_function);
        brel_relation_free(solver, root, false);
    }
}

namespace {

// A context and a root record over outputs 1, 4 and input 0 for store tests.
struct StoreFixture {
    // The options are declared before the solver and so outlive it, and the destructor body frees
    // the root while both still exist.
    Options o;
    BrelSolver solver;
    BrelRelation* root = nullptr;

    explicit StoreFixture(int stored)
    {
        // Has to be set before brel_solver_init, which sets the solver up from these options.
        o.p().stored_solutions = stored;
        BddHandle r = bdd_xor(var(1), var(4));
        brel_solver_init(solver, global_bdd_manager(), *o.options, r);
        root = brel_relation_new(global_bdd_manager());
        auto vars = std::make_shared<BrelVariables>();
        vars->outputs = {var(1), var(4)};
        vars->inputs = {var(0)};
        vars->output_cube = bdd_and(var(1), var(4));
        vars->input_cube = var(0);
        root->variables = vars;
        root->relation = r;
        root->functions.assign(2, BddHandle());
    }
    ~StoreFixture() { brel_relation_free(solver, root, false); }

    // A solution whose first function tags it.
    void offer(double cost, unsigned tag)
    {
        // The new record is handed over to brel_record_solution whether it is admitted or dropped;
        // nothing is freed here.
        BrelRelation* s = brel_relation_derive(*root, root->relation);
        // Indices from 10 up stay clear of the relation's variables 0, 1 and 4, and tags()
        // subtracts the 10 again. The functions need not satisfy the relation, because these tests
        // look only at cost and order.
        s->functions = {var(10 + tag), BddHandle::constant(false)};
        s->cost = brel_new_cost(cost);
        brel_record_solution(solver, s, *root);
    }

    // Lists the store from front to back, so the first tag is the solution that wins ties in the
    // final choice.
    std::vector<unsigned> tags() const
    {
        std::vector<unsigned> t;
        for (const BrelRelation* s : solver.store)
            t.push_back(s->functions[0].top_index() - 10);
        return t;
    }
};

}  // namespace

namespace {

// The exact-cost calls of the bridge, in order: a kept exploration must make
// the final choice from the same functions as a fresh one.
std::vector<std::vector<BddHandle>> g_exact_arguments;

// Copies the handles, since the array belongs to the caller. Calls pile up across solves, so
// g_exact_arguments is cleared before a solve whose calls are to be compared.
double* recording_exact(BddManager* m, const BddHandle* f, unsigned n, void* u)
{
    g_exact_arguments.emplace_back(f, f + n);
    return brel_builtin_cost(0)(m, f, n, u);
}

}  // namespace

TEST(BrelExplorationCache, KeptExplorationsRepeatTheFreshSolve)
{
    std::mt19937 rng(2027);
    const std::vector<unsigned> inputs{0, 1, 2, 3};
    const std::vector<std::vector<unsigned>> output_sets{{4}, {4, 5}, {4, 5, 6}};
    BrelExplorationCache cache;
    // Twelve rounds go through the three output sets four times, so the one-output case is covered
    // along with the larger ones.
    for (int round = 0; round < 12; ++round) {
        const std::vector<unsigned>& outputs = output_sets[round % output_sets.size()];
        const BddHandle r = random_total_relation(rng, inputs, outputs);
        std::vector<BddHandle> ys;
        for (unsigned i : outputs)
            ys.push_back(var(i));
        const BrelCostFunction easy = brel_builtin_cost(3);

        g_exact_arguments.clear();
        const std::vector<BddHandle> fresh =
            bool_decompose_with_brel(r, ys, nullptr, easy, recording_exact);
        // A copy, because the cached solves below clear and refill the global list.
        const auto fresh_calls = g_exact_arguments;
        ASSERT_TRUE(compatible_everywhere(r, inputs, outputs, fresh)) << round;

        // The first cached solve explores and keeps; the second reuses.
        for (int pass = 0; pass < 2; ++pass) {
            g_exact_arguments.clear();
            const std::vector<BddHandle> cached =
                bool_decompose_with_brel(r, ys, nullptr, easy, recording_exact, &cache);
            // Equal functions alone could hide a different path to them; the next check also asks
            // for the same exact-cost calls in the same order.
            EXPECT_EQ(cached, fresh) << round << " pass " << pass;
            EXPECT_EQ(g_exact_arguments, fresh_calls) << round << " pass " << pass;
        }
        // Another exploration cost is another exploration.
        g_exact_arguments.clear();
        // Solved without the cache first, as the reference. The cached solve after it must not
        // pick up what was kept for the same relation under measure 3.
        const std::vector<BddHandle> by_nodes =
            bool_decompose_with_brel(r, ys, nullptr, brel_builtin_cost(1), recording_exact);
        const auto node_calls = g_exact_arguments;
        g_exact_arguments.clear();
        EXPECT_EQ(
            bool_decompose_with_brel(r, ys, nullptr, brel_builtin_cost(1), recording_exact, &cache),
            by_nodes);
        EXPECT_EQ(g_exact_arguments, node_calls);
    }
    // Twelve relations times two exploration costs, 3 and 1. The second pass of a round finds its
    // entry and adds none.
    EXPECT_EQ(cache.size(), 24u);
}

TEST(BrelExplorationCache, RenamedRelationsReuseTheExplorationInTheirOwnVariables)
{
    struct Naming {
        std::vector<unsigned> inputs, outputs;
        // Whether an entry left by an earlier naming in the list is expected to serve, so the
        // order of the list matters: the first has nothing to reuse.
        bool reuses;
    };
    const std::vector<Naming> namings{
        {{0, 1, 2, 3}, {4, 5, 6}, false},
        // The same relation over other variables in the same order.
        {{1, 3, 8, 9}, {10, 12, 13}, true},
        // Outputs between the inputs: another order, another exploration.
        {{0, 2, 3, 6}, {1, 4, 5}, false},
    };
    const BrelCostFunction easy = brel_builtin_cost(3);
    for (unsigned seed : {5u, 6u, 7u}) {
        // A new cache per seed, so that a hit can come only from another naming of the same
        // relation.
        BrelExplorationCache cache;
        for (const Naming& naming : namings) {
            // The same draws give the same relation up to the naming.
            std::mt19937 rng(seed);
            const BddHandle r = random_total_relation(rng, naming.inputs, naming.outputs);
            std::vector<BddHandle> ys;
            for (unsigned i : naming.outputs)
                ys.push_back(var(i));
            g_exact_arguments.clear();
            // The reference is solved in this naming's own variables, so a reused exploration
            // passes only if its functions are translated back into them.
            const std::vector<BddHandle> fresh =
                bool_decompose_with_brel(r, ys, nullptr, easy, recording_exact);
            const auto fresh_calls = g_exact_arguments;
            ASSERT_TRUE(compatible_everywhere(r, naming.inputs, naming.outputs, fresh)) << seed;

            const size_t kept = cache.size();
            g_exact_arguments.clear();
            EXPECT_EQ(bool_decompose_with_brel(r, ys, nullptr, easy, recording_exact, &cache),
                      fresh)
                << seed;
            EXPECT_EQ(g_exact_arguments, fresh_calls) << seed;
            // A hit leaves the size as it was; a miss adds one entry.
            EXPECT_EQ(cache.size(), kept + (naming.reuses ? 0 : 1)) << seed;
        }
    }
}

TEST(BrelStore, AdmissionOrderAndLength)
{
    {
        StoreFixture s(5);
        s.offer(4.0, 0);  // first: always stored
        s.offer(4.0, 1);  // equal: in front
        s.offer(6.0, 2);  // worse: dropped
        EXPECT_EQ(s.tags(), (std::vector<unsigned>{1, 0}));
        ASSERT_NE(s.solver.best_cost(), nullptr);
        EXPECT_EQ(*s.solver.best_cost(), 4.0);
    }
    {
        // The costs fall from 10 to 4, so each offer goes to the front. After the fifth the store
        // is full, and the last two offers push tags 0 and 1 off the back.
        StoreFixture s(5);
        for (unsigned k = 0; k < 7; ++k)
            s.offer(10.0 - k, k);
        EXPECT_EQ(s.tags(), (std::vector<unsigned>{6, 5, 4, 3, 2}));
        EXPECT_EQ(*s.solver.best_cost(), 4.0);
    }
    {
        // Without a store the target takes each admitted solution.
        StoreFixture s(0);
        // Cost 4 is admitted, 5 is refused as worse, and 3 replaces 4. Tag 2 therefore ends up in
        // the root, as variable 12.
        s.offer(4.0, 0);
        s.offer(5.0, 1);
        s.offer(3.0, 2);
        EXPECT_TRUE(s.solver.store.empty());
        EXPECT_EQ(s.root->functions[0], var(12));
        EXPECT_EQ(*s.root->cost, 3.0);
    }
}

TEST(BrelStore, FinalChoiceByExactCostKeepsTheEarlierOnTies)
{
    StoreFixture s(5);
    // Equal costs go in front, so the store reads 2, 1, 0 and its front is variable 12.
    s.offer(1.0, 0);
    s.offer(1.0, 1);
    s.offer(1.0, 2);
    // Exact cost: node counts, equal for the three; the store's front wins.
    EXPECT_TRUE(brel_choose_by_exact_cost(s.solver, *s.root));
    EXPECT_EQ(s.root->functions[0], var(12));
    EXPECT_EQ(g_exact_calls, 3);
    EXPECT_TRUE(s.solver.store.empty());
    // The choice moves functions into the root but leaves no cost there, so the root's cost cannot
    // be read after it.
    EXPECT_EQ(s.root->cost, nullptr);
}

TEST(BrelStore, FinalChoicePricesFunctionsStoredTwiceOnce)
{
    // The same functions stored more than once: each vector is priced once,
    // and the choice is still the cheapest by exact cost (node counts), the
    // store's front among equals.
    StoreFixture s(10);
    // Has more nodes than a single variable, so it must lose by exact cost although it is stored
    // twice.
    const BddHandle wide = bdd_and(bdd_and(var(10), var(11)), var(12));
    // All have cost 1.0, so the store reads v11, v10, wide, v11, wide from the front. Three
    // distinct vectors mean three exact-cost calls, and v11 wins its tie with v10 by standing in
    // front.
    for (const BddHandle& f : {wide, var(11), wide, var(10), var(11)}) {
        BrelRelation* solution = brel_relation_derive(*s.root, s.root->relation);
        solution->functions = {f, BddHandle::constant(false)};
        solution->cost = brel_new_cost(1.0);
        brel_record_solution(s.solver, solution, *s.root);
    }
    // The store itself keeps repeated functions; they are recognised only when the final choice
    // prices them.
    ASSERT_EQ(s.solver.store.size(), 5u);
    EXPECT_TRUE(brel_choose_by_exact_cost(s.solver, *s.root));
    EXPECT_EQ(s.root->functions[0], var(11));
    EXPECT_EQ(g_exact_calls, 3);
    EXPECT_TRUE(s.solver.store.empty());
}

TEST(BrelStore, NoStoreComputesNoExactCost)
{
    BddHandle r = bdd_or(bdd_xor(var(1), var(4)), bdd_and(var(0), var(2)));
    Options o;
    o.p().stored_solutions = 0;
    std::vector<BddHandle> f = solve(r, bdd_and(var(1), var(4)), o);
    EXPECT_TRUE(compatible_everywhere(r, {0, 2}, {1, 4}, f));
    EXPECT_GT(g_easy_calls, 0);
    // Without stored solutions there is no final choice, and the exact cost, priced there, is not
    // asked for.
    EXPECT_EQ(g_exact_calls, 0);
}

TEST(BrelQuickSolve, IntervalAndCareSetPaths)
{
    // Single output y = 1 over inputs a = 0, b = 2, c = 3: allowed values
    // per vertex drawn at random, including vertices that allow nothing.
    const std::vector<unsigned> inputs = {0, 2, 3};
    std::mt19937 rng(3);
    for (int k = 0; k < 12; ++k) {
        BddHandle r = BddHandle::constant(false);
        std::vector<int> allowed(8);  // bit 0: 0 allowed, bit 1: 1 allowed
        for (unsigned m = 0; m < 8; ++m) {
            // The value 0 allows nothing, 1 forces y = 0, 2 forces y = 1, and 3 leaves y free.
            allowed[m] = static_cast<int>(rng() % 4);
            BddHandle vertex = BddHandle::constant(true);
            for (unsigned j = 0; j < 3; ++j)
                vertex = bdd_and(vertex, ((m >> j) & 1) ? var(inputs[j]) : bdd_not(var(inputs[j])));
            BddHandle values = BddHandle::constant(false);
            if (allowed[m] & 1)
                values = bdd_or(values, bdd_not(var(1)));
            if (allowed[m] & 2)
                values = bdd_or(values, var(1));
            r = bdd_or(r, bdd_and(vertex, values));
        }
        for (int minimizer : {0, 1, 2}) {
            for (int reduction : {0, 1, 2}) {
                Options o;
                o.p().minimizer = minimizer;
                o.p().support_reduction = reduction;
                BrelSolver solver;
                brel_solver_init(solver, global_bdd_manager(), *o.options, r);
                BrelRelation* root = brel_relation_new(global_bdd_manager());
                auto vars = std::make_shared<BrelVariables>();
                // The record gets only its output, relation and function slot; inputs and cubes
                // stay unset for this direct call.
                vars->outputs = {var(1)};
                root->variables = vars;
                root->relation = r;
                root->functions.assign(1, BddHandle());
                brel_quick_solve(solver, *root, 0);
                const BddHandle& f = root->functions[0];
                // Entry 1 belongs to the output and stays 0, as f is to be a function of the
                // inputs.
                std::vector<int> point(4, 0);
                for (unsigned m = 0; m < 8; ++m) {
                    for (unsigned j = 0; j < 3; ++j)
                        point[inputs[j]] = (m >> j) & 1;
                    int v = bdd_eval(f, point);
                    // Only a forced vertex determines f; where both values are allowed, either
                    // result passes.
                    if (allowed[m] == 1 || allowed[m] == 2) {
                        EXPECT_EQ(v, allowed[m] == 2) << minimizer << reduction << m;
                    }
                    // No value can satisfy R here. Minimizer 0 is expected to give 0, while the
                    // result of the other two is left open.
                    if (allowed[m] == 0 && minimizer == 0) {
                        EXPECT_EQ(v, 0);
                    }
                }
                brel_relation_free(solver, root, false);
            }
        }
    }
}

TEST(BrelQuickSolve, ExactSupportIsMinimal)
{
    // Random intervals over variables 0..4: the joint support the search
    // ends with equals the smallest set S such that some function of S lies
    // in the interval, found by truth tables.
    const unsigned nv = 5;
    std::mt19937 rng(11);
    // Bit m of t is the value where variable i takes bit i of m, so 32 bits hold a function of
    // five variables.
    auto from_table = [&](uint32_t t) {
        BddHandle f = BddHandle::constant(false);
        for (unsigned m = 0; m < (1u << nv); ++m) {
            if (!((t >> m) & 1))
                continue;
            BddHandle c = BddHandle::constant(true);
            for (unsigned i = 0; i < nv; ++i)
                c = bdd_and(c, ((m >> i) & 1) ? var(i) : bdd_not(var(i)));
            f = bdd_or(f, c);
        }
        return f;
    };
    for (int k = 0; k < 30; ++k) {
        // Three ANDed draws leave about one bit in eight, so the lower bound is sparse.
        uint32_t lt = static_cast<uint32_t>(rng()) & static_cast<uint32_t>(rng()) &
                      static_cast<uint32_t>(rng());
        // ORing lt in keeps the lower bound inside the upper one, without which no function would
        // fit. The two further draws make the upper bound dense and leave room to drop variables.
        uint32_t ut = lt | static_cast<uint32_t>(rng()) | static_cast<uint32_t>(rng());
        // Minimum over subsets S of a function of S inside [lt, ut]: for each
        // class of assignments agreeing on S, lower's class must not meet
        // upper's zeros.
        unsigned best = nv;
        // s is a bit mask of the variables in S. The full set works, since lt lies inside ut, so
        // nv is a valid starting value for the minimum.
        for (unsigned s = 0; s < (1u << nv); ++s) {
            // With s = 3, the assignments m = 5 and m2 = 1 agree on variables 0 and 1. If lower
            // holds at 5 and upper is 0 at 1, a function of those two variables would have to be
            // both 1 and 0, so S fails.
            bool ok = true;
            for (unsigned m = 0; m < (1u << nv) && ok; ++m) {
                if (!((lt >> m) & 1))
                    continue;
                for (unsigned m2 = 0; m2 < (1u << nv) && ok; ++m2)
                    if ((m & s) == (m2 & s) && !((ut >> m2) & 1))
                        ok = false;
            }
            if (ok)
                best = std::min(best, static_cast<unsigned>(__builtin_popcount(s)));
        }
        BddHandle lower = from_table(lt), upper = from_table(ut);
        // The search changes the bounds in place, so it works on copies; the originals are needed
        // for the containment checks.
        BddHandle l1 = lower, u1 = upper;
        brel_min_support(l1, u1);
        EXPECT_EQ(bdd_vector_support_size({l1, u1}), best) << k;
        BddHandle f = bdd_isop(l1, u1);
        // The narrowed interval must lie inside the original one, so a function taken from it has
        // to respect the original bounds too.
        EXPECT_TRUE(bdd_leq(lower, f) && bdd_leq(f, upper));
        BddHandle l2 = lower, u2 = upper;
        // This reduction is not required to reach the minimum: its result must stay inside the
        // interval and cannot have a smaller support than the exhaustive search found.
        brel_reduce_support(l2, u2);
        BddHandle g = bdd_isop(l2, u2);
        EXPECT_TRUE(bdd_leq(lower, g) && bdd_leq(g, upper));
        EXPECT_GE(g.support_indices().size(), best);
    }
}

TEST(Brel, BuiltInCostMeasures)
{
    BddHandle a = var(0), b = var(2), c = var(3);
    const BddHandle one = BddHandle::constant(true);
    struct Case {
        int measure;
        std::vector<BddHandle> functions;
        // Totals over the list. For measure 1 the nodes add up as 3 + 3 + 1 = 7, so a constant
        // counts as one node; for measure 2 the gate estimates give 2 + 3 + 0 = 5.
        double expected;
    };
    // a AND b: 3 nodes, gate estimate 2; a XOR b: 3 nodes, estimate 3.
    const Case cases[] = {
        {0, {bdd_or(bdd_and(a, b), c), a, bdd_not(b), one}, 4.0},
        {1, {bdd_and(a, b), bdd_xor(a, b), one}, 7.0},
        {2, {bdd_and(a, b), bdd_xor(a, b), one}, 5.0},
        {3, {bdd_and(a, b), b, one}, 3.0},
        {4, {bdd_and(a, b), one}, 10.0},
        {5, {bdd_and(a, b), one}, 20.0},
    };
    for (const Case& k : cases) {
        double* cost =
            brel_builtin_cost(k.measure)(global_bdd_manager(), k.functions.data(),
                                         static_cast<unsigned>(k.functions.size()), nullptr);
        EXPECT_EQ(*cost, k.expected) << k.measure;
        brel_default_release_cost(cost, nullptr);
    }
    // The measures end at 5; an index beyond them gives a null function, not a fallback.
    EXPECT_EQ(brel_builtin_cost(6), nullptr);
}

TEST(Brel, InconsistencyMessagesStayOffTheStandardOutput)
{
    // A record whose relation is not inside the context's root relation
    // makes the split report its children.
    BddHandle r = bdd_xor(var(1), var(4));
    for (uint32_t verbosity : {0u, 1u}) {
        Options o;
        BrelSolver solver;
        // The solver is set up with the part of r where variable 0 is 1, while the record below
        // holds all of r, so the record is the larger of the two.
        brel_solver_init(solver, global_bdd_manager(), *o.options, bdd_and(r, var(0)));
        BrelRelation* root = brel_relation_new(global_bdd_manager());
        auto vars = std::make_shared<BrelVariables>();
        vars->outputs = {var(1), var(4)};
        vars->inputs = {var(0)};
        vars->output_cube = bdd_and(var(1), var(4));
        vars->input_cube = var(0);
        root->variables = vars;
        root->relation = r;
        // Both outputs at 1 break the XOR at both values of the input, which gives the split
        // conflicts to work on.
        root->functions = {BddHandle::constant(true), BddHandle::constant(true)};
        BddHandle conflicts = brel_conflicts(r, vars->outputs, root->functions);
        // The verbosity is global to the process; it is put back after the split so that the next
        // round and later tests do not inherit it.
        uint32_t saved = g_verbosity;
        g_verbosity = verbosity;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        double depth = 0.0;
        o.p().breadth_first = 0;
        // The solver was set up before this change to the options, so its own parameters are set
        // as well.
        solver.params.breadth_first = 0;
        brel_split(solver, *root, conflicts, &depth);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        g_verbosity = saved;
        // The report appears on standard error at verbosity 1 and is silent at 0; standard output
        // stays empty in both cases.
        EXPECT_EQ(err.find("ERROR\n") != std::string::npos, verbosity == 1);
        brel_relation_free(solver, root, false);
    }
}

TEST(Brel, VerboseReportAndDotStream)
{
    BddHandle r = bdd_or(bdd_xor(var(1), var(4)), bdd_and(var(0), bdd_not(var(1))));
    Options o;
    o.p().verbose = 1;
    o.p().greedy_mode = 0;
    o.p().greedy_each = 0;
    char* dot_text = nullptr;
    size_t dot_size = 0;
    // The memory stream sets dot_text and dot_size when it is flushed or closed. The solve closes
    // the stream and clears dot_file, so the text is read only after it returns.
    o.p().dot_file = open_memstream(&dot_text, &dot_size);
    testing::internal::CaptureStdout();
    std::vector<BddHandle> f = solve(r, bdd_and(var(1), var(4)), o);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(compatible_everywhere(r, {0}, {1, 4}, f));
    EXPECT_EQ(o.p().dot_file, nullptr);
    ASSERT_NE(dot_text, nullptr);
    // Copied with its length first, because the stream's buffer came from malloc and is freed by
    // hand on the next line.
    std::string dot(dot_text, dot_size);
    free(dot_text);
    EXPECT_NE(dot.find("-0\"];\n"), std::string::npos);
    EXPECT_NE(dot.find("-1\"];\n"), std::string::npos);
    // A closing brace at the very end shows that the graph was finished before the stream was
    // closed.
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
    // Stops just before the CPU time, which varies from run to run. The 32, the 5 and the missing
    // time limit are the defaults.
    const std::string head =
        "Used options:\n\tMaximum number of explored BR: 32\n\tNumber of stored solutions: 5\n"
        "\tMaximum cpu time allowed: no limit\nUsed CPU time: ";
    // An assertion rather than an expectation, since cutting off the head below would throw on a
    // shorter output.
    ASSERT_EQ(out.substr(0, head.size()), head);
    std::string tail = out.substr(head.size());
    // Whole seconds only: the hundredths are always 00.
    EXPECT_EQ(tail.substr(tail.size() - 8), ".00 sec\n");
}
