/*
 * Checks the larger BDD operations, such as quantification, implication, care-set cofactors,
 * irredundant covers, path cubes and counts, against the same results computed row by row on truth
 * tables. Cubes are vectors with one entry per manager variable: 0 and 1 fix the variable and 2
 * leaves it free. The helpers turn such cubes into tables, so that covers and paths can be
 * compared by bitwise operations. Where an operation may choose among several results, the tests
 * check the properties it must have instead of one expected answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <set>
#include <sstream>
#include <vector>

#include "bdd_random.h"
#include "boolean/bdd_handle.h"
#include "boolean/bdd_operations.h"

namespace {

using namespace bddtest;
using namespace kxbdd;

// Truth table of a cube given per manager variable; variables past the
// tested ones must be free.
uint32_t cube_table(const BddCube& cube)
{
    for (size_t i = kVars; i < cube.size(); ++i)
        EXPECT_EQ(cube[i], 2) << "variable " << i;
    // A cube without literals is constant true, and each fixed variable halves the rows. With five
    // variables, x0 = 1 and x2 = 0 leave 8 of the 32 rows.
    uint32_t table = all_rows();
    for (unsigned i = 0; i < kVars && i < cube.size(); ++i) {
        if (cube[i] == 1)
            table &= variable_table(i);
        else if (cube[i] == 0)
            table &= ~variable_table(i);
    }
    return table;
}

// Counts the fixed entries, since 2 marks a free variable. Fewer literals mean a larger cube.
unsigned literal_count(const BddCube& cube)
{
    unsigned n = 0;
    for (uint8_t v : cube)
        n += v != 2;
    return n;
}

// Bit i of the mask selects variable i, so mask 5 gives x0 and x2. Mask 0 gives constant true, the
// cube that quantifies nothing.
BddHandle positive_cube(unsigned mask)
{
    BddHandle cube = BddHandle::constant(true);
    for (unsigned i = 0; i < kVars; ++i)
        if ((mask >> i) & 1)
            cube = bdd_and(cube, BddHandle::variable(i));
    return cube;
}

TEST(BddAbstraction, QuantifiersComposeAndDifferenceAgreeWithTruthTables)
{
    std::mt19937 rng(21);
    for (int round = 0; round < 200; ++round) {
        uint32_t tf = random_table(rng), tg = random_table(rng);
        BddHandle f = from_table(tf), g = from_table(tg);
        // There are as many subsets of the variables as rows, so this draws any set of quantified
        // variables, the empty one included.
        unsigned mask = rng() % kRows;
        uint32_t exists = tf, forall = tf;
        for (unsigned i = 0; i < kVars; ++i) {
            if ((mask >> i) & 1) {
                // Variables are quantified one after another: existentially by joining the two
                // cofactors, universally by intersecting them. The order does not matter, because
                // quantifiers of the same kind commute.
                exists = cofactor_table(exists, i, false) | cofactor_table(exists, i, true);
                forall = cofactor_table(forall, i, false) & cofactor_table(forall, i, true);
            }
        }
        EXPECT_EQ(truth_table(bdd_exist_abstract(f, positive_cube(mask))), exists);
        EXPECT_EQ(truth_table(bdd_univ_abstract(f, positive_cube(mask))), forall);
        // The conjunction is formed before quantifying. Quantifying f and g apart could join a
        // model of one with a different model of the other, and so give too many rows.
        uint32_t and_exists = tf & tg;
        for (unsigned i = 0; i < kVars; ++i)
            if ((mask >> i) & 1)
                and_exists =
                    cofactor_table(and_exists, i, false) | cofactor_table(and_exists, i, true);
        EXPECT_EQ(truth_table(bdd_and_exist_abstract(f, g, positive_cube(mask))), and_exists);
        EXPECT_EQ(bdd_exist_meets(f, positive_cube(mask), g), (exists & tg) != 0);
        // The witness, its free variables at 0: a model of f, and one of g
        // where only quantified variables change.
        BddCube witness;
        if (bdd_exist_meets(f, positive_cube(mask), g, &witness)) {
            // A row lies in g_exists when changing only quantified variables can turn it into a
            // model of g. That is the second half of what the witness promises.
            uint32_t g_exists = tg;
            for (unsigned i = 0; i < kVars; ++i)
                if ((mask >> i) & 1)
                    g_exists =
                        cofactor_table(g_exists, i, false) | cofactor_table(g_exists, i, true);
            // Setting the free variables to 0 narrows the cube to a single row, so the two checks
            // below speak about the same assignment.
            for (unsigned i = 0; i < kVars && i < witness.size(); ++i)
                witness[i] = witness[i] == 2 ? 0 : witness[i];
            const uint32_t row = cube_table(witness);
            EXPECT_NE(row & tf, 0u) << round;
            EXPECT_NE(row & g_exists, 0u) << round;
        }
        // Polarity in the cube does not matter.
        BddHandle mixed = positive_cube(mask);
        // Variable 0 enters negated in place of its positive literal. The cube only names the
        // variables to quantify, so the result must stay the same.
        if (mask & 1)
            mixed = bdd_and(bdd_not(BddHandle::variable(0)), positive_cube(mask & ~1u));
        EXPECT_EQ(truth_table(bdd_exist_abstract(f, mixed)), exists);

        unsigned x = rng() % kVars;
        // Where g is 1 the result takes f with x at 1, and elsewhere f with x at 0. The cofactors
        // of f no longer depend on x, so g may itself contain x.
        uint32_t composed =
            (tg & cofactor_table(tf, x, true)) | (~tg & cofactor_table(tf, x, false));
        EXPECT_EQ(truth_table(bdd_compose(f, g, x)), composed);
        // Substituting the negation of x exchanges the two cofactors, a case in which the
        // substituted function depends on the replaced variable.
        EXPECT_EQ(truth_table(bdd_compose(f, bdd_not(BddHandle::variable(x)), x)),
                  (variable_table(x) & cofactor_table(tf, x, false)) |
                      (~variable_table(x) & cofactor_table(tf, x, true)));
        // The difference is 1 exactly where flipping x changes f.
        EXPECT_EQ(truth_table(bdd_boolean_diff(f, x)),
                  cofactor_table(tf, x, false) ^ cofactor_table(tf, x, true));
    }
}

TEST(BddAbstraction, ANonCubeIsRejected)
{
    // The disjunction of two variables is not a conjunction of literals, so it names no set of
    // variables to quantify.
    BddHandle f = BddHandle::variable(0);
    BddHandle non_cube = bdd_or(BddHandle::variable(1), BddHandle::variable(2));
    EXPECT_EXIT(bdd_exist_abstract(f, non_cube), testing::ExitedWithCode(5),
                "an invalid argument provided to a BDD function");
}

TEST(BddImplication, LeqAgreesWithTruthTables)
{
    std::mt19937 rng(22);
    for (int round = 0; round < 300; ++round) {
        uint32_t tf = random_table(rng), tg = random_table(rng);
        BddHandle f = from_table(tf), g = from_table(tg);
        EXPECT_EQ(bdd_leq(f, g), (tf & ~tg) == 0);
        EXPECT_TRUE(bdd_leq(bdd_and(f, g), f));
        EXPECT_TRUE(bdd_leq(f, bdd_or(f, g)));
        // f can lie below its own negation only if it has no model.
        EXPECT_EQ(bdd_leq(f, bdd_not(f)), tf == 0);
    }
}

TEST(BddImplication, QuantifiedLeqAgreesWithTruthTables)
{
    std::mt19937 rng(23);
    int held = 0;
    for (int round = 0; round < 400; ++round) {
        const uint32_t tg = random_table(rng);
        const unsigned x = rng() % kVars;
        const uint32_t g_forall = cofactor_table(tg, x, false) & cofactor_table(tg, x, true);
        // Every other f lies below g quantified universally, some with one
        // row flipped: the implication holds often enough to be tried.
        uint32_t tf = random_table(rng);
        // Even rounds cut f down to rows where g holds for both values of x, and about a third of
        // these then flip one row. The flip may add a row outside and so break the implication
        // narrowly, which random tables would rarely do.
        if (round % 2 == 0)
            tf = (tf & g_forall) ^ (rng() % 3 == 0 ? 1u << (rng() % kRows) : 0u);
        const uint32_t f_exists = cofactor_table(tf, x, false) | cofactor_table(tf, x, true);
        // The existential of f lies below the universal of g when each model of f, with x set
        // either way, is a model of g.
        const bool implies = (f_exists & ~g_forall) == 0;
        held += implies;
        EXPECT_EQ(bdd_exist_leq_univ(from_table(tf), from_table(tg), x), implies)
            << tf << " " << tg << " " << x;
    }
    // Guards the test itself: if the implication rarely held, an answer of false each time would
    // nearly pass.
    EXPECT_GT(held, 100);
}

TEST(BddImplication, QuantifiedLeqQuestionsInTurnAgreeWithTruthTables)
{
    // One pair, every variable asked in a random order: what one walk keeps
    // about node pairs must not answer a later question wrongly.
    std::mt19937 rng(24);
    int held = 0, failed = 0;
    for (int round = 0; round < 200; ++round) {
        const uint32_t tg = random_table(rng);
        // f below g, mostly inside g's universal quantification by some
        // variable, so that some questions hold.
        const unsigned near = rng() % kVars;
        const uint32_t inside = cofactor_table(tg, near, false) & cofactor_table(tg, near, true);
        // The universal quantification of g lies inside g, so in even rounds f is exactly
        // `inside`. That no longer depends on `near`, so at least the question for that variable
        // holds. In odd rounds f is a random part of g.
        const uint32_t tf = tg & (round % 2 == 0 ? inside : random_table(rng));
        std::vector<unsigned> order(kVars);
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin(), order.end(), rng);
        // One object answers the questions for this pair, so what it learned for one variable is
        // still there when the next is asked. Building it inside the loop would leave that reuse
        // untested.
        ExistLeqUnivQuestions questions(from_table(tf), from_table(tg));
        for (unsigned x : order) {
            const uint32_t f_exists = cofactor_table(tf, x, false) | cofactor_table(tf, x, true);
            const uint32_t g_forall = cofactor_table(tg, x, false) & cofactor_table(tg, x, true);
            const bool implies = (f_exists & ~g_forall) == 0;
            (implies ? held : failed) += 1;
            EXPECT_EQ(questions.holds(x), implies) << tf << " " << tg << " " << x;
        }
    }
    EXPECT_GT(held, 100);
    EXPECT_GT(failed, 100);
}

TEST(BddCareSetCofactors, AgreeWithTheFunctionOnTheCareSet)
{
    std::mt19937 rng(23);
    for (int round = 0; round < 300; ++round) {
        uint32_t tf = random_table(rng), tc = random_table(rng);
        BddHandle f = from_table(tf), c = from_table(tc);
        BddHandle constrained = bdd_constrain(f, c);
        BddHandle compacted = bdd_li_compaction(f, c);
        // Off the care set either operation may return any value, so both sides are masked with tc
        // before comparing.
        EXPECT_EQ(truth_table(constrained) & tc, tf & tc);
        EXPECT_EQ(truth_table(compacted) & tc, tf & tc);
        // Compaction must not bring in variables that only the care set has. This is asked of the
        // compacted result alone, not of the constrained one.
        for (unsigned i : compacted.support_indices())
            EXPECT_TRUE(depends_on(tf, i)) << "variable " << i;
        // With no row to agree on, any function would fit; both operations settle on zero.
        if (tc == 0) {
            EXPECT_TRUE(constrained.is_zero());
            EXPECT_TRUE(compacted.is_zero());
        }
        EXPECT_EQ(bdd_constrain(f, BddHandle::constant(true)), f);
        // By a cube, the generalised cofactor is the plain cofactor.
        unsigned x = rng() % kVars;
        BddHandle literal = BddHandle::variable(x);
        EXPECT_EQ(bdd_constrain(f, literal), bdd_cofactor(f, literal));
    }
}

// A cube is prime for `upper` when dropping any literal leaves upper.
bool is_prime(const BddCube& cube, uint32_t upper)
{
    for (unsigned i = 0; i < kVars; ++i) {
        if (cube[i] == 2)
            continue;
        // Dropping one literal at a time is enough, since dropping more only adds rows. With upper
        // = x0, the cube x0 x1 is not prime, because without x1 it still lies inside.
        BddCube wider = cube;
        wider[i] = 2;
        if ((cube_table(wider) & ~upper) == 0)
            return false;
    }
    return true;
}

TEST(BddIsop, IrredundantPrimeCoverInsideTheInterval)
{
    std::mt19937 rng(24);
    for (int round = 0; round < 300; ++round) {
        uint32_t tl = random_table(rng), extra = random_table(rng);
        // Adding rows to the lower bound keeps it below the upper one, so the interval is never
        // empty.
        uint32_t tu = tl | extra;
        BddHandle lower = from_table(tl), upper = from_table(tu);
        BddHandle f = bdd_isop(lower, upper);
        uint32_t tf = truth_table(f);
        // The cover must contain all of lower, and by the next check stay inside upper. The rows
        // between are free.
        EXPECT_EQ(tl & ~tf, 0u);
        EXPECT_EQ(tf & ~tu, 0u);
        std::vector<BddCube> cubes = bdd_isop_cubes(lower, upper);
        uint32_t sum = 0;
        for (const BddCube& cube : cubes)
            sum |= cube_table(cube);
        EXPECT_EQ(sum, tf);
        for (size_t k = 0; k < cubes.size(); ++k) {
            EXPECT_TRUE(is_prime(cubes[k], tu)) << round;
            uint32_t others = 0;
            for (size_t j = 0; j < cubes.size(); ++j)
                if (j != k)
                    others |= cube_table(cubes[j]);
            // Each cube must cover some row of lower that no other cube covers. Rows only in upper
            // do not count, since the cover need not contain them.
            EXPECT_NE(tl & ~others, 0u) << "cube " << k << " is redundant";
        }
    }
    // Nothing has to be covered here, so the cover is empty although upper would allow anything.
    EXPECT_TRUE(bdd_isop(BddHandle::constant(false), BddHandle::constant(true)).is_zero());
    EXPECT_TRUE(bdd_isop(BddHandle::constant(true), BddHandle::constant(true)).is_one());
}

TEST(BddIsop, AnEmptyIntervalIsRejected)
{
    // x does not lie below its negation, so no function fits between the bounds.
    BddHandle x = BddHandle::variable(0);
    EXPECT_EXIT(bdd_isop(x, bdd_not(x)), testing::ExitedWithCode(5),
                "an invalid argument provided to a BDD function");
}

TEST(BddIsop, CoverTextReadsBackAsTheFunction)
{
    std::mt19937 rng(25);
    for (int round = 0; round < 50; ++round) {
        uint32_t tf = random_table(rng);
        std::istringstream text(bdd_cover_text(from_table(tf), from_table(tf)));
        uint32_t sum = 0;
        std::string cube, output;
        // Each cube is followed by its output value, both separated by white space. Text without
        // cubes ends the loop at once and leaves the sum at 0, the table of constant false.
        while (text >> cube >> output) {
            EXPECT_EQ(output, "1");
            BddCube values;
            for (char ch : cube) {
                ASSERT_TRUE(ch == '0' || ch == '1' || ch == '-') << cube;
                // A dash becomes 2, the mark of a free variable, and positions follow the variable
                // indices. So 1-0 reads as x0 = 1, x1 free and x2 = 0.
                values.push_back(ch == '0' ? 0 : ch == '1' ? 1 : 2);
            }
            sum |= cube_table(values);
        }
        EXPECT_EQ(sum, tf);
    }
    EXPECT_EQ(bdd_cover_text(BddHandle::constant(false), BddHandle::constant(false)), "");
}

TEST(BddPaths, PathCubesPartitionTheFunctionAndTheLargestIsShortest)
{
    std::mt19937 rng(26);
    for (int round = 0; round < 300; ++round) {
        uint32_t tf = random_table(rng);
        BddHandle f = from_table(tf);
        std::vector<BddCube> paths = bdd_path_cubes(f);
        uint32_t sum = 0;
        unsigned shortest = ~0u;
        for (const BddCube& cube : paths) {
            uint32_t t = cube_table(cube);
            // Two different paths part at some node and take opposite values of its variable, so
            // no assignment can follow both.
            EXPECT_EQ(sum & t, 0u) << "paths overlap";
            sum |= t;
            shortest = std::min(shortest, literal_count(cube));
        }
        EXPECT_EQ(sum, tf);

        BddCube first;
        // The return value tells whether there is a path at all; the cube is compared only when
        // there is one.
        EXPECT_EQ(bdd_first_cube(f, first), tf != 0);
        if (tf != 0) {
            EXPECT_EQ(first, paths.front());
        }

        unsigned length = 99;
        BddHandle largest = bdd_largest_cube(f, &length);
        if (tf == 0) {
            EXPECT_TRUE(largest.is_zero());
            continue;
        }
        uint32_t tc = truth_table(largest);
        EXPECT_EQ(tc & ~tf, 0u);
        // A path with fewer literals covers more rows, so the largest cube has the length of the
        // shortest path.
        EXPECT_EQ(length, shortest);
        // Each free variable doubles the rows: 3 literals among five variables leave 4 rows.
        EXPECT_EQ(std::popcount(tc), 1 << (kVars - length));
    }
}

TEST(BddPaths, CheapestPathCostIsTheFewestWeightedOnesOverTheModels)
{
    std::mt19937 rng(31);
    for (int round = 0; round < 200; ++round) {
        const uint32_t weighted_mask = static_cast<uint32_t>(rng()) & ((1u << kVars) - 1);
        std::vector<bool> weighted(kVars);
        for (unsigned i = 0; i < kVars; ++i)
            weighted[i] = (weighted_mask >> i) & 1;
        // The weights are fixed for the lifetime of the object, which is what allows a node's cost
        // to be reused from one function to the next.
        BddCheapestPaths paths(weighted);
        // Several functions through one instance: the costs it keeps per
        // node must hold for every function that shares the node.
        for (int k = 0; k < 4; ++k) {
            const uint32_t tf = random_table(rng);
            // The cost of a model is the number of weighted variables it sets to 1. With weights
            // on variables 0 and 2, row 7 costs 2 and row 2 costs 0. A function without models
            // keeps kBddNoPath.
            unsigned fewest = kBddNoPath;
            for (unsigned r = 0; r < kRows; ++r)
                if ((tf >> r) & 1)
                    fewest =
                        std::min(fewest, static_cast<unsigned>(std::popcount(r & weighted_mask)));
            EXPECT_EQ(paths.cost(from_table(tf)), fewest) << tf;
        }
        EXPECT_EQ(paths.cost(BddHandle::constant(false)), kBddNoPath);
        // Constant true has the row of zeros among its models, so its cost is 0 whatever the
        // weights.
        EXPECT_EQ(paths.cost(BddHandle::constant(true)), 0u);
    }
}

TEST(BddCounts, MintermsSharingAndJointSupportAgreeWithEnumeration)
{
    std::mt19937 rng(27);
    for (int round = 0; round < 200; ++round) {
        uint32_t tf = random_table(rng), tg = random_table(rng);
        BddHandle f = from_table(tf), g = from_table(tg);
        double fraction = std::popcount(tf) / double(kRows);
        // The second argument sets the scale: with 0 variables the count is the fraction of rows,
        // and with kVars it is the number of rows.
        EXPECT_EQ(bdd_count_minterm(f, 0), fraction);
        EXPECT_EQ(bdd_count_minterm(f, kVars), double(std::popcount(tf)));

        std::set<uint32_t> classes;
        insert_regular_subfunctions(tf, classes);
        insert_regular_subfunctions(tg, classes);
        // A node used by both functions counts once, and so does the constant, hence one set for
        // both and a single 1 added.
        EXPECT_EQ(bdd_sharing_size({f, g}), classes.size() + 1);
        // A function and its negation differ only in the complement flag of the edge that leads to
        // them, so they share all their nodes.
        EXPECT_EQ(bdd_sharing_size({f, bdd_not(f)}), bdd_node_count(f));

        // The set merges the two supports without repeats and in ascending order, which is the
        // order expected of the index list.
        std::set<unsigned> support;
        for (unsigned i : table_support(tf))
            support.insert(i);
        for (unsigned i : table_support(tg))
            support.insert(i);
        std::vector<unsigned> expected(support.begin(), support.end());
        EXPECT_EQ(bdd_vector_support_indices({f, g}), expected);
        EXPECT_EQ(bdd_vector_support_size({f, g}), expected.size());
        BddHandle cube = BddHandle::constant(true);
        for (unsigned i : expected)
            cube = bdd_and(cube, BddHandle::variable(i));
        EXPECT_EQ(bdd_vector_support({f, g}), cube);
    }
    // Without functions not even the constant is counted; a lone constant counts as its one node.
    EXPECT_EQ(bdd_sharing_size({}), 0u);
    EXPECT_EQ(bdd_sharing_size({BddHandle::constant(false)}), 1u);
}

}  // namespace
