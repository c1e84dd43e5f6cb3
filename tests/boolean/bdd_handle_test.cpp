/*
 * Checks the BDD handles against truth tables kept in 32-bit words, where bit r is the function's
 * value when each variable v has the value of bit v of r. A random table becomes a handle through
 * from_table, the library works on the handle, and the result is read back with truth_table or
 * compared with a plain enumeration over the table. The structural tests rest on one rule of
 * complement edges: a regular node's function is 1 when its variables are all 1. The generators
 * have fixed seeds, so a failing round can be run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>
#include <unordered_map>

#include "bdd_random.h"
#include "boolean/bdd_handle.h"

namespace {

using namespace bddtest;
using namespace kxbdd;

// Regular nodes counted by enumeration: the regular subfunctions plus one constant.
unsigned enumerated_node_count(uint32_t table)
{
    // Keeping the subfunctions in a set counts one reached along several paths once, as the
    // diagram shares its node. For x0 xor x1 the regular ones are x0 xnor x1 and x1, which with
    // the constant gives the 3 nodes of the hand-worked case.
    std::set<uint32_t> classes;
    insert_regular_subfunctions(table, classes);
    return static_cast<unsigned>(classes.size()) + 1;
}

TEST(BddOperations, AgreeWithTruthTables)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        uint32_t tf = random_table(rng), tg = random_table(rng), th = random_table(rng);
        BddHandle f = from_table(tf), g = from_table(tg), h = from_table(th);
        // The comparisons that follow rely on from_table and truth_table being inverses, so the
        // test stops here if they are not.
        ASSERT_EQ(truth_table(f), tf);
        EXPECT_EQ(truth_table(bdd_not(f)), ~tf);
        EXPECT_EQ(truth_table(bdd_and(f, g)), tf & tg);
        EXPECT_EQ(truth_table(bdd_or(f, g)), tf | tg);
        EXPECT_EQ(truth_table(bdd_xor(f, g)), tf ^ tg);
        EXPECT_EQ(truth_table(bdd_xnor(f, g)), ~(tf ^ tg));
        EXPECT_EQ(truth_table(bdd_ite(f, g, h)), (tf & tg) | (~tf & th));

        // Cofactor by a random cube over two variables.
        unsigned i = rng() % kVars, j = (i + 1 + rng() % (kVars - 1)) % kVars;
        bool vi = rng() % 2, vj = rng() % 2;
        BddHandle xi = BddHandle::variable(i), xj = BddHandle::variable(j);
        // The offset added to i runs from 1 to kVars - 1, so j is never i. With equal indices and
        // opposite values the cube would be constant false, which is no cube to cofactor by.
        BddHandle cube = bdd_and(vi ? xi : bdd_not(xi), vj ? xj : bdd_not(xj));
        EXPECT_EQ(truth_table(bdd_cofactor(f, cube)),
                  cofactor_table(cofactor_table(tf, i, vi), j, vj));
        // Constant true is the cube without literals, so nothing is fixed. Comparing handles
        // rather than tables also checks that the result is the same node.
        EXPECT_EQ(bdd_cofactor(f, BddHandle::constant(true)), f);

        // Simultaneous substitution of every variable.
        std::vector<uint32_t> tables;
        std::vector<BddHandle> vector;
        for (unsigned v = 0; v < kVars; ++v) {
            tables.push_back(random_table(rng));
            vector.push_back(from_table(tables.back()));
        }
        // Row r of the composition reads f at the row formed by the substituted functions' values
        // at r. If only tables[0] and tables[2] are 1 there, image is 5 and bit r comes from bit 5
        // of tf. All images are taken from the original r, which makes the substitution
        // simultaneous.
        uint32_t composed = 0;
        for (unsigned r = 0; r < kRows; ++r) {
            unsigned image = 0;
            for (unsigned v = 0; v < kVars; ++v)
                image |= ((tables[v] >> r) & 1u) << v;
            composed |= ((tf >> image) & 1u) << r;
        }
        EXPECT_EQ(truth_table(bdd_vector_compose(f, vector)), composed);

        EXPECT_EQ(f.support_indices(), table_support(tf));
        std::vector<BddHandle> vars = f.support_variables();
        // The loop below indexes the table's support by k, so the sizes must match before it runs.
        ASSERT_EQ(vars.size(), table_support(tf).size());
        for (size_t k = 0; k < vars.size(); ++k)
            EXPECT_EQ(vars[k], BddHandle::variable(table_support(tf)[k]));
    }
}

TEST(BddOperations, CofactorSignatureIsTheMintermFractionOfPositiveCofactors)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 100; ++round) {
        uint32_t tf = random_table(rng);
        std::vector<double> signature = bdd_cofactor_signature(from_table(tf));
        // The manager may hold more variables than the tested ones, so only a lower bound is
        // known: one entry per tested variable and a last one for the function itself.
        ASSERT_GE(signature.size(), kVars + 1);
        // The row count is a power of two, so these fractions are exact in a double and can be
        // compared with EXPECT_EQ. For example, 12 of 32 rows give exactly 0.375.
        double whole = std::popcount(tf) / double(kRows);
        for (size_t i = 0; i + 1 < signature.size(); ++i) {
            // The function does not depend on a variable past kVars, so fixing it at 1 changes
            // nothing and the entry equals the whole fraction.
            double expected =
                i < kVars ? std::popcount(cofactor_table(tf, i, true)) / double(kRows) : whole;
            EXPECT_EQ(signature[i], expected) << "variable " << i;
        }
        EXPECT_EQ(signature.back(), whole);
    }
}

// The expected flag is the function's value with its variables all at 1, negated: x0 xor x1 is 0
// there and so complemented, while the parity of three is 1 and so regular. Majority has 5 nodes:
// the root, x1 or x2, x1 and x2, x2, and the constant.
TEST(BddComplementEdges, HandWorkedExamples)
{
    BddHandle x0 = BddHandle::variable(0), x1 = BddHandle::variable(1), x2 = BddHandle::variable(2);
    struct Case {
        const char* name;
        BddHandle f;
        bool complemented;
        unsigned nodes;
    } cases[] = {
        {"one", BddHandle::constant(true), false, 1},
        {"zero", BddHandle::constant(false), true, 1},
        {"x0", x0, false, 2},
        {"not x0", bdd_not(x0), true, 2},
        {"x0 and x1", bdd_and(x0, x1), false, 3},
        {"x0 nor x1", bdd_not(bdd_or(x0, x1)), true, 3},
        {"x0 xor x1", bdd_xor(x0, x1), true, 3},
        {"parity of three", bdd_xor(bdd_xor(x0, x1), x2), false, 4},
        {"majority", bdd_or(bdd_and(x0, x1), bdd_and(x2, bdd_or(x0, x1))), false, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.f.is_complemented(), c.complemented) << c.name;
        EXPECT_EQ(bdd_node_count(c.f), c.nodes) << c.name;
        EXPECT_EQ(bdd_nodes(c.f).size(), c.nodes) << c.name;
    }
    // x0 xor x1: its regular node is x0 xnor x1, whose then child is x1 and
    // whose else edge is the complement of x1.
    BddHandle f = bdd_xor(x0, x1);
    // f is 0 when both variables are 1, so its own edge is complemented and its regular node is
    // its negation. The child accessors describe that regular node, not f.
    EXPECT_EQ(f.regular(), bdd_not(f));
    EXPECT_EQ(f.then_child(), x1);
    EXPECT_EQ(f.else_child(), x1);
    EXPECT_TRUE(f.else_is_complemented());
    EXPECT_EQ(f.top_index(), 0u);
    EXPECT_EQ(BddHandle::constant(true).top_index(), kBddConstantIndex);
    EXPECT_EQ(BddHandle::constant(false).top_level(), kBddConstantIndex);
    // An empty handle has no nodes at all, unlike a constant, which has one.
    EXPECT_EQ(bdd_node_count(BddHandle()), 0u);
}

TEST(BddComplementEdges, ChildrenAndCountsAgreeWithEnumeration)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        uint32_t tf = random_table(rng);
        BddHandle f = from_table(tf);
        // Then edges are never complemented, so following them from a regular node ends at
        // constant one. A regular function is therefore 1 in the last row, where the variables are
        // all 1, and a 0 there means that the edge to f is complemented.
        bool complemented = !((tf >> (kRows - 1)) & 1);
        EXPECT_EQ(f.is_complemented(), complemented);
        uint32_t tr = complemented ? ~tf : tf;
        BddHandle r = f.regular();
        EXPECT_EQ(truth_table(r), tr);
        EXPECT_FALSE(r.is_complemented());
        EXPECT_EQ(bdd_node_count(f), enumerated_node_count(tf));
        EXPECT_EQ(bdd_node_count(bdd_not(f)), bdd_node_count(f));
        // A constant has no top variable and no children to examine.
        if (f.is_constant())
            continue;
        unsigned v = f.top_index();
        ASSERT_LT(v, kVars);
        EXPECT_TRUE(depends_on(tf, v));
        // The top variable must be the first in the order on which f depends, so the function may
        // not depend on any earlier one.
        for (unsigned u = 0; u < v; ++u)
            EXPECT_FALSE(depends_on(tf, u));
        BddHandle t = f.then_child(), e = f.else_child();
        EXPECT_FALSE(t.is_complemented());
        EXPECT_FALSE(e.is_complemented());
        EXPECT_EQ(truth_table(t), cofactor_table(tr, v, true));
        uint32_t else_table = truth_table(e);
        // The else child is handed out as a regular handle with its complement kept in a separate
        // flag. The flag must be applied again to recover the cofactor.
        EXPECT_EQ(f.else_is_complemented() ? ~else_table : else_table,
                  cofactor_table(tr, v, false));
    }
}

TEST(BddNodes, RegularNodesByLevelWithChildrenAfterParents)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        BddHandle f = from_table(random_table(rng));
        std::vector<BddHandle> nodes = bdd_nodes(f);
        ASSERT_FALSE(nodes.empty());
        EXPECT_EQ(nodes.front(), f.regular());
        EXPECT_TRUE(nodes.back().is_one());
        EXPECT_EQ(nodes.size(), bdd_node_count(f));
        // Maps a node number to its place in the list, both to find repeats and to compare a
        // child's place with its parent's.
        std::unordered_map<int, size_t> position;
        for (size_t k = 0; k < nodes.size(); ++k) {
            EXPECT_FALSE(nodes[k].is_complemented());
            EXPECT_TRUE(position.emplace(nodes[k].node(), k).second) << "repeated node";
            if (k > 0) {
                EXPECT_LE(nodes[k - 1].top_level(), nodes[k].top_level());
            }
        }
        // Stops before the last entry, the constant, which has no children.
        for (size_t k = 0; k + 1 < nodes.size(); ++k) {
            for (const BddHandle& child : {nodes[k].then_child(), nodes[k].else_child()}) {
                auto found = position.find(child.node());
                // Must hold before the iterator is dereferenced; it also shows that the list is
                // closed under children.
                ASSERT_NE(found, position.end());
                EXPECT_GT(found->second, k);
            }
        }
    }
    EXPECT_TRUE(bdd_nodes(BddHandle()).empty());
}

TEST(BddHash, DependsOnlyOnTheFunction)
{
    std::mt19937 rng(13);
    for (int round = 0; round < 100; ++round) {
        uint32_t tf = random_table(rng);
        BddHandle f = from_table(tf);
        uint32_t h = bdd_hash(f);
        EXPECT_EQ(bdd_hash(bdd_not(bdd_not(f))), h);
        EXPECT_EQ(bdd_hash(bdd_and(f, f)), h);
        BddHandle g = from_table(random_table(rng));
        // Splits f on g and joins the halves again, which gives f by another route. The hash must
        // not depend on the operations that built the function.
        EXPECT_EQ(bdd_hash(bdd_or(bdd_and(f, g), bdd_and(f, bdd_not(g)))), h);
    }
    EXPECT_EQ(bdd_hash(BddHandle()), 12345u);
    EXPECT_NE(bdd_hash(BddHandle::constant(true)), bdd_hash(BddHandle::constant(false)));
}

// The order by enumeration: smaller support first, then the lexicographically
// smaller support, then the value of g at the first differing assignment, with
// earlier indices weighing more and 0 before 1.
bool enumerated_less(uint32_t tf, uint32_t tg)
{
    if (tf == tg)
        return false;
    std::vector<unsigned> sf = table_support(tf), sg = table_support(tg);
    if (sf.size() != sg.size())
        return sf.size() < sg.size();
    if (sf != sg)
        return sf < sg;
    size_t n = sf.size();
    // The highest bit of k belongs to the first support variable, so counting up visits
    // assignments in lexicographic order. With support {1, 3}, k = 1 sets variable 3 and gives row
    // 8, and k = 2 sets variable 1 and gives row 2. Variables outside the support stay 0, which
    // cannot affect either value.
    for (unsigned k = 0; k < (1u << n); ++k) {
        unsigned row = 0;
        for (size_t j = 0; j < n; ++j)
            if ((k >> (n - 1 - j)) & 1)
                row |= 1u << sf[j];
        bool vf = (tf >> row) & 1, vg = (tg >> row) & 1;
        // The function that is 0 at the first difference comes first. For x0 and x1 against x0 or
        // x1, the rows agree at 00 and differ at 01, where the second is 1, so the first is less.
        if (vf != vg)
            return vg;
    }
    return false;
}

TEST(BddCanonicalOrder, StrictTotalOrderAgreeingWithEnumeration)
{
    std::mt19937 rng(17);
    std::vector<uint32_t> tables;
    std::vector<BddHandle> functions;
    for (int k = 0; k < 200; ++k) {
        tables.push_back(random_table(rng));
        functions.push_back(from_table(tables.back()));
    }
    // The constants have empty support and so precede the others. Between them the loop of
    // enumerated_less runs once, on row 0, and puts false before true.
    tables.push_back(0);
    functions.push_back(BddHandle::constant(false));
    tables.push_back(all_rows());
    functions.push_back(BddHandle::constant(true));
    for (size_t a = 0; a < functions.size(); ++a) {
        EXPECT_FALSE(bdd_canonical_less(functions[a], functions[a]));
        for (size_t b = 0; b < functions.size(); ++b) {
            bool less = bdd_canonical_less(functions[a], functions[b]);
            ASSERT_EQ(less, enumerated_less(tables[a], tables[b])) << a << " " << b;
            // Random tables may repeat, and for equal functions neither direction may hold, so
            // only distinct ones must be ordered one way.
            if (tables[a] != tables[b]) {
                EXPECT_NE(less, bdd_canonical_less(functions[b], functions[a]));
            }
        }
    }
    EXPECT_TRUE(bdd_canonical_less(BddHandle::variable(3), BddHandle::variable(5)));
    EXPECT_FALSE(bdd_canonical_less(BddHandle::variable(5), BddHandle::variable(3)));
    EXPECT_TRUE(bdd_canonical_less(BddHandle::constant(false), BddHandle::constant(true)));
}

TEST(BddHandleLifetime, CopiesAndMovesKeepTheFunction)
{
    BddHandle f = bdd_and(BddHandle::variable(0), BddHandle::variable(1));
    uint32_t table = truth_table(f);
    BddHandle copy = f;
    // Self-assignment must not release the node before taking it again.
    copy = copy;
    BddHandle moved = std::move(copy);
    EXPECT_TRUE(copy.is_empty());
    EXPECT_EQ(moved, f);
    moved = BddHandle::variable(2);
    // Assigns over a handle that already holds another function, so the old reference is given up
    // and the new one taken.
    moved = f;
    // After this, moved is the only handle here that still holds the conjunction, so its own
    // reference has to keep the node alive.
    f = BddHandle();
    EXPECT_EQ(truth_table(moved), table);
}

}  // namespace
