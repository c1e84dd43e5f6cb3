/*
 * Checks parity sums at two levels: the table that hands out one literal per operand set and later
 * defines it by clauses, and the tree that lets overlapping sets share their common ids. The table
 * tests request literals with sum_literal, call define_sums, and then have the solver compare each
 * literal with a brute-force parity. The tree tests build trees from seeded random lists and check
 * them by walking their paths, by comparing their text with a slower pairwise builder, and by
 * building them on several threads. The last tests cover the small counting and id-list helpers on
 * fixed values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "boolean/sat_formula.h"
#include "encode/sums_set_tree.h"
#include "encode/sums_table.h"
#include "runtime/verbosity.h"

namespace {

// Fresh frozen positive literals.
std::vector<Literal> fresh_literals(SatFormula& formula, uint32_t n)
{
    // The order matters to callers: position i is bit i of an input assignment, and the index used
    // in the case tables.
    std::vector<Literal> out;
    for (uint32_t i = 0; i < n; ++i)
        out.push_back(formula.new_frozen_literal(false));
    return out;
}

// Parity of a literal list under an assignment of variables (bit v of values).
bool parity(const LiteralVector& operands, uint64_t values)
{
    // Bits are picked by variable number, not by position in the list, so variables must stay
    // below 64. Repeated operands cancel by flipping twice. For the operands not-v2 and v3 with
    // values 12, both bits are 1: not-v2 is false and leaves `odd` alone, v3 is true and flips it,
    // so the result is true.
    bool odd = false;
    for (Literal l : operands) {
        if (l == LIT_TRUE)
            odd = !odd;
        else if (l != LIT_FALSE)
            odd = odd != (((values >> l.variable()) & 1u) != l.is_negated());
    }
    return odd;
}

// The definitions in the formula make each sum equal to the parity of its
// operands: every assignment of the inputs extends to a model, and for each
// sum no model has sum != parity. The second part adds, for every
// assignment of the sum's operand variables, a clause that excludes sum ==
// parity; written out by brute force, independent of the gate encoders.
void expect_sums_equal_parity(SatFormula& formula, const std::vector<Literal>& inputs,
                              const std::vector<LiteralVector>& operand_lists,
                              const std::vector<Literal>& sums, const std::string& where)
{
    const uint32_t n = static_cast<uint32_t>(inputs.size());
    // This part is needed beside the second one: a formula that contradicts itself would pass
    // every unsatisfiability check below, and so would definitions that forbid the inputs for
    // which a sum is wrong.
    for (uint64_t a = 0; a < (1u << n); ++a) {
        // The inputs are fixed in a group of their own, deleted after the solve, so that one
        // assignment does not carry over into the next.
        int32_t group = formula.push_clause_group();
        for (uint32_t i = 0; i < n; ++i) {
            Literal l = inputs[i];
            formula.add_unit_clauses(1, &l, group, ((a >> i) & 1u) == 0);
        }
        EXPECT_TRUE(formula.solve()) << where << " inputs " << a;
        formula.delete_clause_group(group);
    }
    for (size_t k = 0; k < sums.size(); ++k) {
        std::vector<uint32_t> vars;
        for (Literal l : operand_lists[k])
            if (!l.is_constant())
                vars.push_back(l.variable());
        // Repeated operands are reduced to one variable each, since the loop below must give a
        // variable a single value. If only constants remain, the loop runs once and the clause is
        // just the sum literal.
        std::sort(vars.begin(), vars.end());
        vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
        int32_t group = formula.push_clause_group();
        for (uint64_t a = 0; a < (1u << vars.size()); ++a) {
            uint64_t values = 0;
            LiteralVector clause;
            for (size_t i = 0; i < vars.size(); ++i) {
                bool v = (a >> i) & 1u;
                if (v)
                    values |= uint64_t(1) << vars[i];
                // The literal is chosen to be false under this assignment, so the clause has an
                // effect for this one assignment and is satisfied under all others.
                clause.push_back(make_literal(vars[i], v));
            }
            // Excludes sum == parity under this assignment.
            clause.push_back(parity(operand_lists[k], values) ? sums[k].negated() : sums[k]);
            formula.add_normalised_clause(clause, group);
        }
        EXPECT_FALSE(formula.solve()) << where << " sum " << k;
        formula.delete_clause_group(group);
    }
}

std::string captured_define_sums(SumsTable& table, int32_t group)
{
    // The statistics line depends on the verbosity, which is global, so the old value is put back
    // for the tests that follow.
    const uint32_t saved = g_verbosity;
    g_verbosity = 5;
    testing::internal::CaptureStderr();
    table.define_sums(group);
    std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = saved;
    return err;
}

TEST(SumsTable, SumLiteralNormalisesTheOperandSet)
{
    SatFormula formula(1, false, false);
    SumsTable table(formula);
    auto x = fresh_literals(formula, 3);
    const Literal a = x[0], b = x[1], c = x[2];
    // Equal operands cancel in pairs, and an operand with its own negation leaves the constant
    // true.
    EXPECT_EQ(table.sum_literal({a, a}), LIT_FALSE);
    EXPECT_EQ(table.sum_literal({a, a.negated()}), LIT_TRUE);
    EXPECT_EQ(table.sum_literal({}), LIT_FALSE);
    EXPECT_EQ(table.sum_literal({a}), a);
    EXPECT_EQ(table.sum_literal({a, b, b}), a);
    // Negation and the constant true each flip the sum, so together they leave plain b.
    EXPECT_EQ(table.sum_literal({b.negated(), LIT_TRUE}), b);
    // None of the requests so far leaves two different variables, so none of them needs a table
    // entry.
    EXPECT_EQ(table.size(), 0u);
    const Literal ab = table.sum_literal({a, b});
    EXPECT_FALSE(ab.is_constant());
    EXPECT_FALSE(ab.is_negated());
    EXPECT_NE(ab.variable(), a.variable());
    EXPECT_NE(ab.variable(), b.variable());
    EXPECT_EQ(table.sum_literal({b, a}), ab);
    // Signs are moved out of the operand set: negating one operand negates the sum, so the same
    // entry serves both requests.
    EXPECT_EQ(table.sum_literal({a.negated(), b}), ab.negated());
    EXPECT_EQ(table.sum_literal({a, c, b, c}), ab);
    EXPECT_NE(table.sum_literal({a, c}), ab);
    // One entry for {a, b} and one for {a, c}; the reordered, negated and repeated forms added
    // none.
    EXPECT_EQ(table.size(), 2u);
}

// The statistics line and the definitions of small cases.
TEST(SumsTable, DefinesOverSharedSubsets)
{
    // In the expected lines, the second weight is the total size of the sets and the first the
    // number of ids kept in the tree; the root counts as a node. {0, 1, 2} and {0, 1, 3} become
    // {0, 1} with children {2} and {3}: four nodes and 4 ids instead of 6. The nested case becomes
    // {1, 2} with children {0} and {3}, and another {3} below {0}: five nodes and 5 ids instead of
    // 10.
    struct Case {
        const char* name;
        std::vector<std::vector<uint32_t>> sets;  // indices into a, b, c, d
        const char* line;
    } cases[] = {
        {"nothing requested", {}, "\n SUMS set tree is empty"},
        {"one set",
         {{0, 1, 2}},
         "\n SUMS set tree: nodes=2, optimised/non-optimised weight=3/3=1.00\n"},
        {"two sets share a pair",
         {{0, 1, 2}, {0, 1, 3}},
         "\n SUMS set tree: nodes=4, optimised/non-optimised weight=4/6=0.67\n"},
        {"a set inside another",
         {{0, 1}, {0, 1, 2}},
         "\n SUMS set tree: nodes=3, optimised/non-optimised weight=3/5=0.60\n"},
        {"disjoint sets",
         {{0, 1}, {2, 3}},
         "\n SUMS set tree: nodes=3, optimised/non-optimised weight=4/4=1.00\n"},
        {"three sets, nested shares",
         {{0, 1, 2, 3}, {0, 1, 2}, {1, 2, 3}},
         "\n SUMS set tree: nodes=5, optimised/non-optimised weight=5/10=0.50\n"},
    };
    for (const Case& c : cases) {
        for (int solver : {0, 1}) {
            SatFormula formula(solver, false, false);
            SumsTable table(formula);
            auto x = fresh_literals(formula, 4);
            std::vector<LiteralVector> operands;
            std::vector<Literal> sums;
            for (const auto& s : c.sets) {
                LiteralVector ops;
                for (uint32_t i : s)
                    ops.push_back(x[i]);
                operands.push_back(ops);
                sums.push_back(table.sum_literal(ops));
            }
            int32_t group = formula.push_clause_group();
            EXPECT_EQ(captured_define_sums(table, group), c.line) << c.name;
            // Defining the sums empties the table, so a later round starts with no pending
            // requests.
            EXPECT_EQ(table.size(), 0u);
            expect_sums_equal_parity(formula, x, operands, sums, c.name);
        }
    }
}

// Random operand lists (signs, repeats and constants included): every
// literal handed out is the parity of its operands once defined, also for
// sums asked for again after an earlier definition round.
TEST(SumsTable, RandomSumsAreTheParityOfTheirOperands)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        const int solver = static_cast<int>(seed % 2);
        SatFormula formula(solver, false, false);
        SumsTable table(formula);
        // Four to six inputs keep the exhaustive check at no more than 64 assignments.
        const uint32_t n = 4 + seed % 3;
        auto x = fresh_literals(formula, n);
        std::vector<LiteralVector> operands;
        std::vector<Literal> sums;
        // Operands and sums pile up over both rounds and are checked together at the end. The
        // group of the first round is not deleted, so its definitions must still hold after the
        // second.
        for (int round = 0; round < 2; ++round) {
            const uint32_t count = 3 + rng() % 8;
            for (uint32_t k = 0; k < count; ++k) {
                LiteralVector ops;
                // Length 0 is possible, and with at most six inputs repeats are common, so
                // cancelling is exercised along with signs and constants.
                const uint32_t len = rng() % 7;
                for (uint32_t i = 0; i < len; ++i) {
                    uint32_t r = rng() % 20;
                    if (r == 0)
                        ops.push_back(LIT_TRUE);
                    else if (r == 1)
                        ops.push_back(LIT_FALSE);
                    else
                        ops.push_back(rng() % 4 == 0 ? x[rng() % n].negated() : x[rng() % n]);
                }
                operands.push_back(ops);
                sums.push_back(table.sum_literal(ops));
            }
            table.define_sums(formula.push_clause_group());
            EXPECT_EQ(table.size(), 0u);
        }
        expect_sums_equal_parity(formula, x, operands, sums, "seed " + std::to_string(seed));
    }
}

// Tree text: ids and values of every node, depth first.
std::string tree_text(const SumsSetTree::Node& node)
{
    // Children are written in their stored order, so equal text means equal shape and order, not
    // just the same sets. A leaf with ids 0 and 2 and a value of code 100 gives "(0 2 : 100)".
    std::string s = "(";
    for (uint32_t id : node.ids)
        s += std::to_string(id) + " ";
    s += ":";
    for (Literal v : node.values)
        s += " " + std::to_string(v.code);
    for (const auto& c : node.children)
        s += tree_text(*c);
    return s + ")";
}

SumsSetList random_set_list(unsigned seed)
{
    std::mt19937 rng(seed);
    SumsSetList list;
    const uint32_t count = 2 + rng() % 12;
    for (uint32_t k = 0; k < count; ++k) {
        // Ids are added in ascending order, which the set algorithms used on these lists require.
        // Sets with fewer than two ids and repeats are dropped, leaving distinct sets that a sum
        // would need a definition for.
        std::vector<uint32_t> set;
        for (uint32_t id = 0; id < 12; ++id)
            if (rng() % 3 == 0)
                set.push_back(2 * id);
        if (set.size() < 2)
            continue;
        if (std::find(list.sets.begin(), list.sets.end(), set) != list.sets.end())
            continue;
        list.sets.push_back(set);
        // The value comes from k, not from the position in the list: dropped sets leave gaps, but
        // values stay distinct and can identify their set.
        list.values.push_back(Literal(100 + 2 * k));
    }
    return list;
}

// Each set is the union of the ids on the path to the node carrying its
// value, the ids along a path never repeat, and every node with no value
// below the root is shared by at least two sets.
void check_tree_paths(const SumsSetTree::Node& node, std::vector<uint32_t> path,
                      const SumsSetList& list, std::vector<int>& found, bool is_root,
                      const std::string& where)
{
    // The path is passed by value, so ids added for one child are not seen by its siblings.
    path.insert(path.end(), node.ids.begin(), node.ids.end());
    std::vector<uint32_t> sorted = path;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << where;
    for (Literal v : node.values) {
        // The value leads back to the set it was given for, which is then compared with all ids
        // from the root to this node.
        auto it = std::find(list.values.begin(), list.values.end(), v);
        ASSERT_NE(it, list.values.end()) << where;
        const size_t k = static_cast<size_t>(it - list.values.begin());
        EXPECT_EQ(sorted, list.sets[k]) << where;
        ++found[k];
    }
    // The root is exempt because it may hold a single top node, as it does for a list of one set.
    if (!is_root && node.values.empty()) {
        EXPECT_GE(node.children.size(), 2u) << where;
    }
    for (const auto& c : node.children)
        check_tree_paths(*c, path, list, found, false, where);
}

TEST(SumsSetTree, RandomTreesHoldEverySetOnce)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        const SumsSetList list = random_set_list(seed);
        auto root = build_sums_set_tree(list);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->ids.empty());
        std::vector<int> found(list.sets.size(), 0);
        const std::string where = "seed " + std::to_string(seed);
        check_tree_paths(*root, {}, list, found, true, where);
        // Exactly one hit per set: a lost value leaves 0 and a doubled one gives 2.
        EXPECT_EQ(std::count(found.begin(), found.end(), 1), static_cast<long>(found.size()))
            << where;
        uint32_t total = 0;
        for (const auto& s : list.sets)
            total += static_cast<uint32_t>(s.size());
        // Weighs the tree as if nothing were shared, each value costing the full length of its
        // path, which must give back the total size of the sets. For {0, 1, 2} and {0, 1, 3} that
        // is 3 + 3 = 6, while count_ids sees 4.
        uint32_t plain = 0;
        for (const auto& c : root->children)
            plain += c->weight(static_cast<uint32_t>(c->ids.size()));
        EXPECT_EQ(plain, total) << where;
        EXPECT_LE(root->count_ids(), total) << where;
    }
    EXPECT_EQ(build_sums_set_tree(SumsSetList()), nullptr);
}

// The plain builder: every pair of top-level nodes intersected by merging,
// after each merge of the shared subset into a new node.
std::unique_ptr<SumsSetTree::Node> pairwise_tree(const SumsSetList& list)
{
    using SumsSetTree::Node;
    auto intersect = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        std::vector<uint32_t> out;
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
        return out;
    };
    // The index holds the intersections of all pairs of top-level nodes. The loop below has to
    // keep it in step with `top` by removing the pairs of a node that leaves and adding those of a
    // node that enters.
    PairIntersectionIndex index;
    index.build(list.sets);
    std::vector<std::unique_ptr<Node>> top;
    for (size_t i = 0; i < list.sets.size(); ++i)
        top.push_back(std::make_unique<Node>(list.sets[i], list.values[i]));
    while (top.size() >= 2) {
        const std::vector<uint32_t>* shared = index.next_shared_subset();
        if (shared == nullptr)
            break;
        auto n = std::make_unique<Node>(*shared);
        // The subset is copied before the index changes, so nothing below reads through the
        // pointer that the index returned.
        const std::vector<uint32_t> s = n->ids;
        // Running backwards makes the removal by swapping safe for the loop: the node moved into
        // slot k comes from a higher slot that has already been visited.
        for (size_t k = top.size(); k-- > 0;) {
            if (!std::includes(top[k]->ids.begin(), top[k]->ids.end(), s.begin(), s.end()))
                continue;
            // Pairs are withdrawn while the node is still in `top` with its full ids. As it leaves
            // right afterwards, a pair of two nodes that both contain the subset is withdrawn
            // once.
            for (size_t o = 0; o < top.size(); ++o)
                if (o != k && !intersect(top[k]->ids, top[o]->ids).empty())
                    index.remove_pair(intersect(top[k]->ids, top[o]->ids));
            std::unique_ptr<Node> m = std::move(top[k]);
            if (k + 1 != top.size())
                top[k] = std::move(top.back());
            top.pop_back();
            // A node containing the subset and of equal size is the subset itself, so it dissolves
            // into the new node, which takes over its values and children. Otherwise it keeps just
            // the remaining ids: {0, 2, 4} with the shared {0, 2} becomes the child {4}.
            if (m->ids.size() == s.size()) {
                n->values.insert(n->values.end(), m->values.begin(), m->values.end());
                for (auto& c : m->children)
                    n->adopt_child(std::move(c));
            } else {
                std::vector<uint32_t> rest;
                std::set_difference(m->ids.begin(), m->ids.end(), s.begin(), s.end(),
                                    std::back_inserter(rest));
                m->ids = rest;
                n->adopt_child(std::move(m));
            }
        }
        // The new node is not in `top` yet, so it is not paired with itself.
        for (const auto& o : top)
            if (!intersect(n->ids, o->ids).empty())
                index.add_pair(intersect(n->ids, o->ids));
        top.push_back(std::move(n));
    }
    return join_top_nodes(std::move(top));
}

// Overlapping sets over a wider range of ids, some of them repeated
// inside larger ones, so that shared subsets nest.
SumsSetList nested_set_list(unsigned seed)
{
    std::mt19937 rng(seed);
    SumsSetList list;
    std::vector<std::vector<uint32_t>> bases;
    const uint32_t count = 10 + rng() % 60;
    for (uint32_t k = 0; k < count; ++k) {
        std::set<uint32_t> ids;
        // The emptiness test comes first, as there is no base to choose from at the start.
        // Extending an earlier set produces the chains of supersets that make shared subsets nest.
        if (!bases.empty() && rng() % 2 == 0) {
            const auto& b = bases[rng() % bases.size()];
            ids.insert(b.begin(), b.end());
        }
        const uint32_t extra = 1 + rng() % 6;
        for (uint32_t i = 0; i < extra; ++i)
            ids.insert(2 * (rng() % 40));
        // Going through std::set gives ascending ids without repeats. If the extra ids were all in
        // the base already, the result equals an earlier set and is skipped.
        std::vector<uint32_t> set(ids.begin(), ids.end());
        if (set.size() < 2 || std::find(list.sets.begin(), list.sets.end(), set) != list.sets.end())
            continue;
        bases.push_back(set);
        list.sets.push_back(set);
        list.values.push_back(Literal(1000 + 2 * k));
    }
    return list;
}

// The builder makes the very tree of the plain pairwise one (node order,
// ids and values), so the clauses it leads to do not change.
TEST(SumsSetTree, SameTreeAsThePairwiseBuilder)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        for (const SumsSetList& list : {random_set_list(seed), nested_set_list(seed)}) {
            // An empty list has no tree, and the comparison below dereferences the result.
            if (list.sets.empty())
                continue;
            EXPECT_EQ(tree_text(*build_sums_set_tree(list)), tree_text(*pairwise_tree(list)))
                << "seed " << seed;
        }
    }
}

// Trees built at once on several threads are those built on one.
TEST(SumsSetTree, ThreadsBuildTheSameTrees)
{
    // The reference texts are made before any thread starts.
    std::vector<std::string> expected;
    for (unsigned seed = 1; seed <= 40; ++seed)
        expected.push_back(tree_text(*build_sums_set_tree(random_set_list(seed))));
    // The outer vector gets its final size here and each thread appends to its own element, so no
    // lock is needed. Results are read after all joins.
    std::vector<std::vector<std::string>> got(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&got, t] {
            for (int repeat = 0; repeat < 5; ++repeat)
                for (unsigned seed = 1; seed <= 40; ++seed)
                    got[t].push_back(tree_text(*build_sums_set_tree(random_set_list(seed))));
        });
    for (auto& th : threads)
        th.join();
    for (const auto& g : got)
        for (size_t i = 0; i < g.size(); ++i)
            EXPECT_EQ(g[i], expected[i % expected.size()]) << i;
}

TEST(SumsSetTree, ShareLevelOfTriangularCounts)
{
    // A subset contained in m nodes is the overlap of m(m-1)/2 pairs, and share_level turns the
    // pair count back into m: 6 pairs mean 4 nodes.
    for (uint32_t m = 2; m < 3000; ++m)
        EXPECT_EQ(share_level(m * (m - 1) / 2), m) << m;
    EXPECT_EQ(share_level(0), 1u);
    // A count between two triangular numbers is rounded up: 2 lies between 1 for two nodes and 3
    // for three nodes, so the level is 3.
    EXPECT_EQ(share_level(2), 3u);
}

TEST(SumsSetTree, IntersectionAndDifferenceIds)
{
    const std::vector<uint32_t> a = {1, 3, 5, 7, 9}, b = {2, 3, 4, 9, 11};
    // The leading 0 shows that results are appended and existing content is kept.
    std::vector<uint32_t> out = {0};
    append_intersection_ids(a.data(), a.data() + a.size(), b.data(), b.data() + b.size(), out);
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 3, 9}));
    out.clear();
    append_difference_ids(a.data(), a.data() + a.size(), b.data(), b.data() + b.size(), out);
    EXPECT_EQ(out, (std::vector<uint32_t>{1, 5, 7}));
}

}  // namespace
