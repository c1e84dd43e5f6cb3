#include <gtest/gtest.h>

#include <map>

#include "sis_test_util.h"

namespace {

// Signals a, b, c, d as fan-in nodes and nodes built over them from cubes.
struct Signals {
    std::vector<NodePtr> nodes;
    Signals()
    {
        for (const char* name : {"a", "b", "c", "d"}) {
            nodes.push_back(node_alloc());
            nodes.back()->name = util_strsav(name);
        }
    }
    SisNode* operator[](int i) const { return nodes[i].get(); }

    // Node over the named fan-ins (letters) from cube texts over them.
    NodePtr node(const std::string& fanins, const std::vector<std::string>& cubes) const
    {
        std::vector<SisNode*> in;
        for (char c : fanins)
            in.push_back(nodes[c - 'a'].get());
        return node_from_cover(in, *family_of(static_cast<int>(fanins.size()), cubes));
    }
};

// Value of a node under an assignment of the signals a..d (bit i = signal i).
bool eval_node(const SisNode* node, uint32_t assignment, const Signals& s)
{
    const SetFamily* f = node_get_function(node);
    for (int i = 0; i < f->count(); ++i) {
        bool in = true;
        for (int v = 0; v < node_num_fanin(node) && in; ++v) {
            int index = 0;
            while (s[index] != node_get_fanin(node, v))
                ++index;
            int bit = (assignment >> index) & 1;
            in = f->value(i, v) & (bit ? SIS_VALUE_1 : SIS_VALUE_0);
        }
        if (in)
            return true;
    }
    return false;
}

struct Kernel {
    NodePtr kernel, co_kernel;
};

void collect(NodePtr kernel, NodePtr co_kernel, void* user)
{
    static_cast<std::vector<Kernel>*>(user)->push_back({std::move(kernel), std::move(co_kernel)});
}

}  // namespace

TEST(NodeAlgebra, CountsConstantsAndLiterals)
{
    Signals s;
    NodePtr f = s.node("abc", {"11-", "1-1"});  // a b + a c
    EXPECT_EQ(node_num_literal(f.get()), 4);
    EXPECT_EQ(node_num_cube(f.get()), 2);
    EXPECT_EQ(node_function(node_constant(0).get()), NODE_0);
    EXPECT_EQ(node_function(node_constant(1).get()), NODE_1);
    NodePtr lit = node_literal(s[1], 0);
    EXPECT_EQ(node_function(lit.get()), NODE_INV);
    EXPECT_EQ(node_get_fanin(lit.get(), 0), s[1]);
    EXPECT_EQ(node_get_fanin(lit.get(), 1), nullptr);
    EXPECT_EQ(node_from_cover({s[0]}, *family_of(2, {"1-"})), nullptr);
}

TEST(NodeAlgebra, AndOrNotMergeFaninsByIdentity)
{
    Signals s;
    NodePtr x = s.node("ab", {"1-", "-0"});  // a + b'
    NodePtr y = s.node("cb", {"11"});        // c b
    NodePtr both = node_and(x.get(), y.get());
    NodePtr either = node_or(x.get(), y.get());
    NodePtr not_x = node_not(x.get());
    ASSERT_TRUE(both && either && not_x);
    EXPECT_EQ(node_num_fanin(both.get()), 3);  // a, b, c once each
    EXPECT_EQ(node_num_fanin(either.get()), 3);
    EXPECT_EQ(node_num_cube(both.get()), 1);  // a b c; b' c contradicts
    for (uint32_t m = 0; m < 16; ++m) {
        bool vx = eval_node(x.get(), m, s), vy = eval_node(y.get(), m, s);
        EXPECT_EQ(eval_node(both.get(), m, s), vx && vy) << m;
        EXPECT_EQ(eval_node(either.get(), m, s), vx || vy) << m;
        EXPECT_EQ(eval_node(not_x.get(), m, s), !vx) << m;
    }
    // The cube of a literal AND a constant.
    NodePtr one = node_constant(1);
    NodePtr lit = node_and(one.get(), node_literal(s[2], 1).get());
    EXPECT_EQ(node_function(lit.get()), NODE_BUF);
    NodePtr zero = node_constant(0);
    EXPECT_EQ(node_function(node_and(zero.get(), lit.get()).get()), NODE_0);
    EXPECT_EQ(node_and(s[0], s[1]), nullptr);  // bare fan-in nodes have no function
}

TEST(NodeAlgebra, DivisionTable)
{
    Signals s;
    struct Case {
        NodePtr f, d;
        int q_cubes, r_cubes;
    };
    std::vector<Case> cases;
    cases.push_back({s.node("abc", {"11-", "1-1"}), s.node("bc", {"1-", "-1"}), 1,
                     0});  // (a b + a c) / (b + c)
    cases.push_back({s.node("abc", {"11-", "--1"}), s.node("a", {"1"}), 1, 1});  // (a b + c) / a
    cases.push_back(
        {s.node("ac", {"11"}), node_not(s.node("ab", {"11"}).get()), 0, 1});  // a c / (a b)'
    cases.push_back({s.node("ab", {"11"}), s.node("d", {"1"}), 0, 1});        // foreign divisor
    cases.push_back({s.node("abcd", {"1-1-", "1--1", "-11-", "-1-1", "--11"}),
                     s.node("ab", {"1-", "-1"}), 2, 1});
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        NodePtr r;
        NodePtr q = node_div(c.f.get(), c.d.get(), &r);
        ASSERT_TRUE(q && r) << i;
        EXPECT_EQ(node_num_cube(q.get()), c.q_cubes) << i;
        EXPECT_EQ(node_num_cube(r.get()), c.r_cubes) << i;
        // f = d q + r as functions.
        NodePtr rebuilt = node_or(node_and(c.d.get(), q.get()).get(), r.get());
        for (uint32_t m = 0; m < 16; ++m)
            EXPECT_EQ(eval_node(rebuilt.get(), m, s), eval_node(c.f.get(), m, s)) << i << " " << m;
    }
    // (a b + c) / a = b with remainder c.
    NodePtr r;
    NodePtr q = node_div(cases[1].f.get(), cases[1].d.get(), &r);
    for (uint32_t m = 0; m < 16; ++m) {
        EXPECT_EQ(eval_node(q.get(), m, s), bool(m & 2)) << m;
        EXPECT_EQ(eval_node(r.get(), m, s), bool(m & 4)) << m;
    }
}

TEST(NodeAlgebra, KernelsWithCoKernels)
{
    Signals s;
    std::vector<Kernel> found;
    NodePtr f = s.node("abc", {"11-", "1-1"});  // a b + a c
    node_kernel_gen(f.get(), collect, &found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(node_num_cube(found[0].kernel.get()), 2);
    EXPECT_EQ(node_num_literal(found[0].kernel.get()), 2);
    for (uint32_t m = 0; m < 16; ++m) {
        EXPECT_EQ(eval_node(found[0].kernel.get(), m, s), bool(m & 6)) << m;     // b + c
        EXPECT_EQ(eval_node(found[0].co_kernel.get(), m, s), bool(m & 1)) << m;  // a
    }

    found.clear();
    NodePtr g = s.node("abcd", {"11--", "--11"});  // a b + c d: cube-free, no other kernel
    node_kernel_gen(g.get(), collect, &found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(node_function(found[0].co_kernel.get()), NODE_1);
    EXPECT_EQ(node_num_cube(found[0].kernel.get()), 2);
}

TEST(NodeAlgebra, KernelsOfALargerFunctionAreExact)
{
    // f = a c + a d + b c + b d + a b: every kernel K with co-kernel C has
    // C·K inside f (algebraically) and K cube-free.
    Signals s;
    NodePtr f = s.node("abcd", {"1-1-", "1--1", "-11-", "-1-1", "11--"});
    std::vector<Kernel> found;
    node_kernel_gen(f.get(), collect, &found);
    ASSERT_GE(found.size(), 3u);
    std::map<std::string, int> seen;
    for (const Kernel& k : found) {
        NodePtr r;
        NodePtr q = node_div(f.get(), k.kernel.get(), &r);
        // The co-kernel divides the quotient, so C·K is part of f.
        NodePtr r2;
        NodePtr q2 = node_div(q.get(), k.co_kernel.get(), &r2);
        EXPECT_GE(node_num_cube(q2.get()), 1);
        std::string key;
        for (int i = 0; i < k.kernel->function->count(); ++i)
            key += cube_text(*k.kernel->function, i) + "|";
        for (int i = 0; i < k.co_kernel->function->count(); ++i)
            key += cube_text(*k.co_kernel->function, i);
        EXPECT_EQ(++seen[key], 1) << "kernel reported twice: " << key;
    }
}
