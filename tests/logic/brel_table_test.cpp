// The truth-table exploration of small relations against the BDD one: the
// same functions and the same cost calls, in the same order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "boolean/bdd_operations.h"
#include "logic/brel.h"
#include "logic/brel_internal.h"
#include "logic/brel_table_nodes.h"

using namespace kxbdd;

// Named: the unity build joins this file with the other solver tests.
namespace brel_table_check {
namespace {

BddHandle var(unsigned i)
{
    return BddHandle::variable(i);
}

BddHandle minterm(const std::vector<unsigned>& variables, unsigned values)
{
    BddHandle m = BddHandle::constant(true);
    for (size_t k = 0; k < variables.size(); ++k)
        m = bdd_and(m, ((values >> k) & 1) ? var(variables[k]) : bdd_not(var(variables[k])));
    return m;
}

// Per input vertex a random set of allowed output vectors: with `total`
// at least one, otherwise sometimes none; some vertices allow every vector.
BddHandle random_relation(std::mt19937& rng, const std::vector<unsigned>& inputs,
                          const std::vector<unsigned>& outputs, bool total)
{
    BddHandle r = BddHandle::constant(false);
    const unsigned vectors = 1u << outputs.size();
    for (unsigned x = 0; x < (1u << inputs.size()); ++x) {
        const unsigned kind = rng() % 8;
        BddHandle allowed = BddHandle::constant(kind == 0);
        if (kind != 0) {
            for (unsigned y = 0; y < vectors; ++y)
                if (rng() % 4 == 0)
                    allowed = bdd_or(allowed, minterm(outputs, y));
            if (total || kind > 1)
                allowed = bdd_or(allowed, minterm(outputs, rng() % vectors));
        }
        r = bdd_or(r, bdd_and(minterm(inputs, x), allowed));
    }
    return r;
}

// The calls of both callbacks, with their arguments, in order.
struct Calls {
    std::vector<std::vector<BddHandle>> easy, exact;
};
Calls g_calls;

double* easy_cost(BddManager* m, const BddHandle* f, unsigned n, void* u)
{
    g_calls.easy.emplace_back(f, f + n);
    return brel_builtin_cost(1)(m, f, n, u);
}

// Literal-like functions are cheap, so that ties between solutions occur.
double* exact_cost(BddManager* m, const BddHandle* f, unsigned n, void* u)
{
    g_calls.exact.emplace_back(f, f + n);
    return brel_builtin_cost(2)(m, f, n, u);
}

struct Outcome {
    std::vector<BddHandle> functions;
    Calls calls;
    std::string errors;
};

Outcome solve(const BddHandle& r, const std::vector<unsigned>& outputs, int table_path,
              void (*set)(BrelParams&))
{
    BrelOptions* options = brel_options_new();
    options->callbacks.cost = easy_cost;
    options->callbacks.exact_cost = exact_cost;
    options->params->table_path = table_path;
    set(*options->params);
    g_calls = Calls();
    BddHandle cube = BddHandle::constant(true);
    for (unsigned o : outputs)
        cube = bdd_and(cube, var(o));
    testing::internal::CaptureStderr();
    Outcome outcome;
    outcome.functions = brel_solve(global_bdd_manager(), r, cube, options);
    outcome.errors = testing::internal::GetCapturedStderr();
    outcome.calls = g_calls;
    brel_options_free(options);
    return outcome;
}

void expect_same_paths(const BddHandle& r, const std::vector<unsigned>& outputs,
                       void (*set)(BrelParams&), const std::string& what)
{
    const Outcome bdds = solve(r, outputs, 0, set);
    const Outcome tables = solve(r, outputs, 1, set);
    EXPECT_EQ(tables.functions, bdds.functions) << what;
    EXPECT_EQ(tables.calls.easy, bdds.calls.easy) << what;
    EXPECT_EQ(tables.calls.exact, bdds.calls.exact) << what;
    EXPECT_EQ(tables.errors, bdds.errors) << what;
}

void bridge(BrelParams& p)
{
    p.max_explored = 1000;
    p.stored_solutions = 500;
}

// Inputs and outputs interleaved in the variable order, from none to eight
// inputs and up to five outputs, under the bridge's parameters and others
// the tables follow: `rounds` random relations per case.
void check_random_relations(int rounds)
{
    struct Case {
        std::vector<unsigned> inputs, outputs;
        size_t unread = 0;  // the last outputs, free everywhere
    };
    const Case cases[] = {
        {{}, {0, 1}},
        {{1}, {0, 2}},
        {{0, 2}, {1, 3}},
        {{3, 4, 5}, {0, 1, 2}},
        {{0, 1, 2, 3}, {4, 5}},
        {{0, 2, 4, 6}, {1, 3, 5}},
        {{1, 2, 3, 4, 5}, {0, 6}},
        {{0, 2, 4, 6, 8}, {1, 3, 5, 7}},
        {{5, 6, 7, 8, 9}, {0, 1, 2, 3, 4}},
        {{0, 1, 3, 4, 6, 7}, {2, 5}},
        {{0, 2, 3, 5, 6, 8}, {1, 4, 7}},
        {{0, 1, 2}, {3, 4, 11}, 1},
        {{0, 1, 2, 3, 4, 5, 6}, {7, 8}},
        {{0, 2, 3, 5, 6, 8, 9}, {1, 4, 7}},
        {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9}},
        {{0, 1, 3, 4, 6, 7, 9, 10}, {2, 5, 8}},
    };
    struct Variant {
        const char* name;
        void (*set)(BrelParams&);
    };
    const Variant variants[] = {
        {"bridge", bridge},
        {"defaults", [](BrelParams&) {}},
        {"no store", [](BrelParams& p) { p.stored_solutions = 0; }},
        {"no greedy",
         [](BrelParams& p) {
             p.greedy_mode = 0;
             p.greedy_each = 0;
         }},
        {"no improvement", [](BrelParams& p) { p.greedy_improve = 0; }},
        {"short queue",
         [](BrelParams& p) {
             p.max_queue_length = 2;
             p.max_explored = 200;
         }},
    };
    std::mt19937 rng(70);
    for (size_t c = 0; c < std::size(cases); ++c) {
        for (int round = 0; round < rounds; ++round) {
            const std::vector<unsigned> read(cases[c].outputs.begin(),
                                             cases[c].outputs.end() - cases[c].unread);
            const BddHandle r = random_relation(rng, cases[c].inputs, read, round % 3 != 2);
            for (const Variant& v : variants)
                expect_same_paths(r, cases[c].outputs, v.set,
                                  std::string(v.name) + " case " + std::to_string(c) + " round " +
                                      std::to_string(round));
        }
    }
}

// Relations in the form of the Boolean decomposition: a gate's pins as
// outputs, its function required at the vertices of a target; on six pins
// some are free once others are chosen.
void check_gate_relations(int rounds)
{
    const std::vector<unsigned> five = {3, 4, 6, 7, 9};
    const std::vector<unsigned> six = {3, 4, 6, 7, 9, 11};
    const std::vector<unsigned> seven = {3, 4, 6, 7, 9, 11, 12};
    const std::vector<unsigned> four = {0, 1, 2, 5};
    const std::vector<unsigned> six_pins = {0, 1, 2, 5, 8, 10};
    std::mt19937 rng(2026);
    for (int round = 0; round < rounds; ++round) {
        // A random gate as a sum of random cubes of its pins.
        const std::vector<unsigned>& pins = round % 2 ? six_pins : four;
        // Every third round the inputs lie below every pin.
        std::vector<unsigned> inputs = round % 4 < 2 ? five : round % 4 == 2 ? six : seven;
        if (round % 3 == 0)
            for (unsigned& x : inputs)
                x += 10;
        BddHandle gate = BddHandle::constant(false);
        for (int term = 0; term < (round % 2 ? 3 : 2); ++term) {
            BddHandle cube = BddHandle::constant(true);
            for (unsigned p : pins)
                if (rng() % 2)
                    cube = bdd_and(cube, rng() % 3 ? var(p) : bdd_not(var(p)));
            gate = bdd_or(gate, cube);
        }
        BddHandle on = BddHandle::constant(false), care = BddHandle::constant(false);
        for (unsigned x = 0; x < (1u << inputs.size()); ++x) {
            const unsigned kind = rng() % 3;
            if (kind == 2)
                continue;
            care = bdd_or(care, minterm(inputs, x));
            if (kind == 1)
                on = bdd_or(on, minterm(inputs, x));
        }
        const BddHandle r = bdd_or(bdd_not(care), bdd_and(care, bdd_xnor(on, gate)));
        expect_same_paths(r, pins, bridge, "round " + std::to_string(round));
    }
}

}  // namespace

TEST(BrelTable, SameFunctionsAndCostCallsAsTheBddPath)
{
    check_random_relations(2);
}

TEST(BrelTable, GateRelationsGiveTheSameFunctions)
{
    check_gate_relations(6);
}

TEST(BrelTableSlow, ManyRandomAndGateRelations)
{
    check_random_relations(8);
    check_gate_relations(24);
}

namespace {

struct CountCase {
    std::vector<unsigned> inputs, outputs;
};

// The count read off the table against the BDD's, on random relations.
template <typename Bits>
void expect_node_counts(const std::vector<CountCase>& cases, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (const CountCase& c : cases) {
        std::vector<unsigned> levels_x, levels_y;
        for (unsigned x : c.inputs)
            levels_x.push_back(var(x).top_level());
        for (unsigned y : c.outputs)
            levels_y.push_back(var(y).top_level());
        const TableNodeCounter<Bits> counter(levels_x, levels_y);
        auto table_of = [&](const BddHandle& r) {
            std::vector<Bits> table(size_t{1} << c.outputs.size(), 0u);
            for (unsigned y = 0; y < table.size(); ++y)
                for (unsigned x = 0; x < (1u << c.inputs.size()); ++x)
                    if (!bdd_and(r, bdd_and(minterm(c.inputs, x), minterm(c.outputs, y))).is_zero())
                        table[y] |= Bits{1} << x;
            return table;
        };
        BddHandle previous = BddHandle::constant(false);
        for (int round = 0; round < 6; ++round) {
            const std::string what = std::to_string(c.inputs.size()) + " inputs, " +
                                     std::to_string(c.outputs.size()) + " outputs, round " +
                                     std::to_string(round);
            const std::vector<unsigned> read(c.outputs.begin(),
                                             c.outputs.end() - (round % 3 == 2 ? 2 : 0));
            const BddHandle r = random_relation(rng, c.inputs, read, round % 2 == 0);
            EXPECT_EQ(counter.count(table_of(r)), bdd_node_count(r)) << what;
            // Two at once: a relation with an output fixed either way, as
            // the greedy pass compares them, where the top input's cofactor
            // that does not read the output is shared; and two unrelated
            // relations.
            const BddHandle y = var(c.outputs[round % c.outputs.size()]);
            const BddHandle shared =
                c.inputs.empty() ? r : bdd_ite(var(c.inputs[0]), bdd_exist_abstract(r, y), r);
            const BddHandle r1 = bdd_and(shared, y), r0 = bdd_and(shared, bdd_not(y));
            EXPECT_EQ(counter.count_both(table_of(r1), table_of(r0)),
                      std::make_pair(bdd_node_count(r1), bdd_node_count(r0)))
                << what;
            EXPECT_EQ(counter.count_both(table_of(previous), table_of(r)),
                      std::make_pair(bdd_node_count(previous), bdd_node_count(r)))
                << what;
            previous = r;
        }
    }
}

}  // namespace

TEST(BrelTable, NodeCountOfATableIsThatOfItsBdd)
{
    // Relations of up to eight inputs and ten outputs, the outputs above the
    // inputs (as the Boolean decomposition orders them) or among them, some
    // outputs free: the count read off the table is the BDD's.
    expect_node_counts<uint64_t>({{{8, 9, 10, 11, 12}, {0, 1, 2, 3, 4, 5, 6, 7}},
                                  {{10, 11, 12, 13, 14, 15}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                  {{2, 3, 4}, {0, 1}},
                                  {{0, 2, 4, 6, 8}, {1, 3, 5, 7, 9, 10}},
                                  {{6}, {0, 1, 2, 3, 4, 5}}},
                                 80);
    expect_node_counts<BrelWideBits>({{{9, 10, 11, 12, 13, 14, 15}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                                      {{0, 2, 4, 6, 8, 10, 12}, {1, 3, 5, 7}},
                                      {{1, 2, 3, 4, 5, 6, 7}, {0, 8, 9}}},
                                     81);
    expect_node_counts<BrelWord256>({{{9, 10, 11, 12, 13, 14, 15, 16}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                                     {{0, 2, 4, 6, 8, 10, 12, 13}, {1, 3, 5, 7}}},
                                    82);
}

// Relations of nine inputs stay on the BDD path, and so does a caller's
// own release: the tables hand back fresh copies of the costs, which only
// the plain release frees.
TEST(BrelTable, AppliesOnlyUpToEightInputsAndWithThePlainRelease)
{
    const struct {
        unsigned inputs;
        BrelReleaseCost release;
        bool applies;
    } cases[] = {
        {6, nullptr, true},
        {7, nullptr, true},
        {8, nullptr, true},
        {9, nullptr, false},
        {8, [](double* cost, void*) { brel_default_release_cost(cost, nullptr); }, false},
    };
    for (const auto& c : cases) {
        BrelOptions* options = brel_options_new();
        if (c.release)
            options->callbacks.release_cost = c.release;
        std::vector<BddHandle> inputs, outputs{var(20), var(21)};
        for (unsigned j = 0; j < c.inputs; ++j)
            inputs.push_back(var(j));
        BrelSolver solver;
        BddHandle r = bdd_or(bdd_conjunction(inputs), outputs[0]);
        brel_solver_init(solver, global_bdd_manager(), *options, r);
        BrelRelation* root = brel_relation_new(global_bdd_manager());
        auto variables = std::make_shared<BrelVariables>();
        variables->inputs = inputs;
        variables->outputs = outputs;
        root->variables = variables;
        EXPECT_EQ(brel_table_applies(solver, *root), c.applies) << c.inputs;
        brel_relation_free(solver, root, false);
        brel_options_free(options);
    }
}

}  // namespace brel_table_check
