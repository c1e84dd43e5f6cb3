/*
 * Checks the equation reader and the factoring of covers by comparing truth tables. Text goes
 * through read_eqn_string into a network, last_internal picks the node that holds the function,
 * and truth_of expands its cover into one bool per minterm. Bit v of a minterm index is the value
 * of fanin v, so the fanin order decides what a table row means. The factoring tests count the
 * literals of the resulting tree and use eval_form to hold the tree against the table of the cover
 * it came from.
 */
#include <gtest/gtest.h>

#include "sis_test_util.h"

namespace {

// Recurses over the tree for one assignment m, where bit i is the value of variable i. AND and OR
// stop at the first child that decides the result, and without children they give true and false.
// For example, an inverter over leaf 1 with m = 2 reads (2 >> 1) & 1 = 1 and returns false.
bool eval_form(const FactorNode& f, uint32_t m)
{
    switch (f.type) {
        case FACTOR_0:
            return false;
        case FACTOR_1:
            return true;
        case FACTOR_AND:
            for (const auto& c : f.children)
                if (!eval_form(*c, m))
                    return false;
            return true;
        case FACTOR_OR:
            for (const auto& c : f.children)
                if (eval_form(*c, m))
                    return true;
            return false;
        case FACTOR_INV:
            // at() throws if an inverter has no child, where [] would read past the end.
            return !eval_form(*f.children.at(0), m);
        case FACTOR_LEAF:
            return (m >> f.index) & 1;
    }
    // Reached only if type holds none of the values above, since every case returns.
    return false;
}

// Overwrites its result on each match, so the last INTERNAL node in network_nodes order wins.
// Returns null if there is none. The pointer belongs to the network and must not be used after it
// is freed.
const SisNode* last_internal(const SisNetwork& network)
{
    const SisNode* last = nullptr;
    for (const NodePtr& node : network_nodes(network))
        if (node_type(node.get()) == INTERNAL)
            last = node.get();
    return last;
}

// Keeps the fanin order, because position i in the result is bit i of a minterm.
std::vector<std::string> fanin_names(const SisNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node_num_fanin(node); ++i)
        names.push_back(node_name(node_get_fanin(node, i)));
    return names;
}

}  // namespace

TEST(EquationReader, SopTextGivesInputsInFirstAppearanceOrder)
{
    NetworkPtr net = read_eqn_string("__aux = a c' + b;");
    ASSERT_TRUE(net);
    EXPECT_EQ(network_num_pi(*net), 3);
    EXPECT_EQ(network_num_po(*net), 1);
    const SisNode* node = last_internal(*net);
    ASSERT_TRUE(node);
    EXPECT_EQ(node_name(node), "__aux");
    EXPECT_EQ(fanin_names(node), (std::vector<std::string>{"a", "c", "b"}));
    // a c' + b over (a, c, b): minterm bits a=1, c=2, b=4.
    std::vector<bool> t = truth_of(*node_get_function(node));
    // Minterm 1 (a alone) is true, 3 (a and c) is false, and 4 (b alone) is true.
    for (uint32_t m = 0; m < 8; ++m)
        EXPECT_EQ(t[m], ((m & 1) && !(m & 2)) || (m & 4)) << m;
    network_free(net);
    EXPECT_EQ(net, nullptr);
}

TEST(EquationReader, BothNotationsMatchTheirTruthTables)
{
    struct Case {
        const char* text;
        int inputs;
        // Takes three values whatever the case's input count; a function of fewer inputs leaves
        // the rest unnamed. Null means that only the input count is checked.
        bool (*f)(bool, bool, bool);
    };
    // The last case keeps its fanin a although a*!a is false for both values of a.
    const Case cases[] = {
        {"o=!(!i1+i2);", 2, [](bool a, bool b, bool) { return a && !b; }},
        {"o=!(!i1*i2);", 2, [](bool a, bool b, bool) { return a || !b; }},
        {"O=!((A+B)*(C+D));", 4, nullptr},
        {"C = A*B+(A+B)*C_NEXT;", 3,
         [](bool a, bool b, bool c) { return (a && b) || ((a || b) && c); }},
        {"Q=!S+R*Q_NEXT;", 3, [](bool s, bool r, bool q) { return !s || (r && q); }},
        {"__aux = x0 x1' + x2;", 3, [](bool a, bool b, bool c) { return (a && !b) || c; }},
        {"o = (a + b)' c;", 3, [](bool a, bool b, bool c) { return !(a || b) && c; }},
        {"o=a*!a;", 1, [](bool, bool, bool) { return false; }},
    };
    for (const Case& c : cases) {
        NetworkPtr net = read_eqn_string(c.text);
        ASSERT_TRUE(net) << c.text;
        const SisNode* node = last_internal(*net);
        // Stops the test on a wrong count, because the masks below assume that bits 0 to 2 are the
        // fanins in text order.
        ASSERT_EQ(node_num_fanin(node), c.inputs) << c.text;
        // The four-input case has no f, since f takes only three values.
        if (!c.f)
            continue;
        std::vector<bool> t = truth_of(*node_get_function(node));
        for (uint32_t m = 0; m < t.size(); ++m)
            EXPECT_EQ(t[m], c.f(m & 1, m & 2, m & 4)) << c.text << " minterm " << m;
    }
}

TEST(EquationReader, ConstantsAndNodeFunctions)
{
    struct Case {
        const char* text;
        node_function_t function;
    };
    // The class follows from the function and not from the spelling: a+!a names an input, yet must
    // come out as NODE_1.
    const Case cases[] = {
        {"__aux = 0;", NODE_0}, {"__aux =  1;", NODE_1}, {"o=CONST1;", NODE_1},
        {"o=CONST0;", NODE_0},  {"o=a;", NODE_BUF},      {"o=!a;", NODE_INV},
        {"o=a*b;", NODE_AND},   {"o=a+!b;", NODE_OR},    {"o=a*b+c;", NODE_COMPLEX},
        {"o=a+!a;", NODE_1},
    };
    for (const Case& c : cases) {
        NetworkPtr net = read_eqn_string(c.text);
        ASSERT_TRUE(net) << c.text;
        EXPECT_EQ(node_function(last_internal(*net)), c.function) << c.text;
    }
}

TEST(EquationReader, SyntaxErrorsGiveNoNetwork)
{
    // Some of these lack a part, such as the ';' after "o=a"; others carry too much, such as the
    // second equation in "o=a; p=b;".
    const char* bad[] = {
        "",        "o",    "o=",        "o=a",    "o=a+;", "o=a & b;", "o=(a+b;",
        "o=a+b);", "= a;", "o=a; p=b;", "o=a^b;", "o=!;",  "o=a'';x",  "o=a|b;",
    };
    for (const char* text : bad)
        EXPECT_EQ(read_eqn_string(text), nullptr) << text;
    // Deep nesting is refused, not a stack overflow.
    std::string deep = "o=" + std::string(100000, '(') + "a" + std::string(100000, ')') + ";";
    EXPECT_EQ(read_eqn_string(deep), nullptr);
    std::string nots = "o=" + std::string(100000, '!') + "a;";
    EXPECT_EQ(read_eqn_string(nots), nullptr);
    // A syntax or nesting failure leaves the message empty, unlike a function that grows too
    // large, which is given a text.
    EXPECT_EQ(eqn_read_error(), "");
}

// The complement of a sum of k products of three literals over distinct
// variables has 3^k cubes: up to k = 8 (6,561) it is read, beyond the
// reader refuses it instead of growing without end.
TEST(EquationReader, ComplementBeyondTheCubeLimitIsRefused)
{
    // Product i uses v(3i), v(3i+1) and v(3i+2), so no two products share a variable and no cubes
    // of the complement can merge. complement(2) gives "O=!(v0*v1*v2+v3*v4*v5);".
    auto complement = [](int k) {
        std::string text = "O=!(";
        for (int i = 0; i < k; ++i)
            text += (i ? "+" : "") + std::string("v") + std::to_string(3 * i) + "*v" +
                    std::to_string(3 * i + 1) + "*v" + std::to_string(3 * i + 2);
        return text + ");";
    };
    NetworkPtr net = read_eqn_string(complement(8));
    ASSERT_TRUE(net);
    EXPECT_EQ(eqn_read_error(), "");
    // Each cube picks one complemented literal from each of the eight products, which makes 3^8
    // choices.
    EXPECT_EQ(last_internal(*net)->function->count(), 6561);
    // k = 9 would already need 19,683 cubes. 3^40 is about 1.2e19, too large for a signed 64-bit
    // count, so the limit has to stop the work early and not after the full expansion.
    for (int k : {9, 13, 40}) {
        EXPECT_EQ(read_eqn_string(complement(k)), nullptr) << k;
        EXPECT_EQ(eqn_read_error(), "the gate function is too large") << k;
    }
}

TEST(Factor, LiteralCountsAndForms)
{
    struct Case {
        const char* text;
        int literals;
    };
    // The counts are those of the factored form: x y + x z becomes x (y + z) with 3 literals, and
    // the four products over a, b, c, d become (a + b)(c + d) with 4 instead of 8. In a b + a b c
    // the second product is absorbed by the first, leaving 2.
    const Case cases[] = {
        {"__aux = x y + x z;", 3},   {"__aux = a b + c;", 3}, {"__aux = a c + a d + b c + b d;", 4},
        {"__aux = a;", 1},           {"__aux = a';", 1},      {"__aux = a b c;", 3},
        {"__aux = a b + a b c;", 2},
    };
    for (const Case& c : cases) {
        NetworkPtr net = read_eqn_string(c.text);
        ASSERT_TRUE(net) << c.text;
        // factor stores its result in the node, so the const that last_internal adds has to be
        // cast away.
        SisNode* node = const_cast<SisNode*>(last_internal(*net));
        factor(node);
        ASSERT_TRUE(node_factored_form(node));
        EXPECT_EQ(factor_num_literal(*node_factored_form(node)), c.literals) << c.text;
        EXPECT_EQ(node_factored_literal_count(node), c.literals);
    }
    for (auto [text, type] :
         {std::pair{"__aux = 0;", FACTOR_0}, std::pair{"__aux = 1;", FACTOR_1}}) {
        NetworkPtr net = read_eqn_string(text);
        SisNode* node = const_cast<SisNode*>(last_internal(*net));
        factor(node);
        EXPECT_EQ(node_factored_form(node)->type, type) << text;
    }
    // A complemented literal is an inverter over a leaf.
    FactorPtr inv = factor_cover(*family_of(2, {"-0"}));
    ASSERT_EQ(inv->type, FACTOR_INV);
    ASSERT_EQ(inv->children.size(), 1u);
    EXPECT_EQ(inv->children[0]->type, FACTOR_LEAF);
    EXPECT_EQ(inv->children[0]->index, 1);
}

TEST(Factor, RandomCoversKeepTheirFunction)
{
    // The fixed seed gives the same covers on each run, so a reported round can be repeated.
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        // n runs from 1 to 6. The cube count asked for runs from 0 to 9, so empty covers are asked
        // for too.
        int n = 1 + static_cast<int>(rng() % 6);
        FamilyPtr f = random_cover(rng, n, static_cast<int>(rng() % 10));
        FactorPtr form = factor_cover(*f);
        std::vector<bool> t = truth_of(*f);
        // Each position that is not a don't-care is one literal of the sum of products. Factoring
        // may share literals but must not add any, so this sum is the upper bound.
        int sop_literals = 0;
        for (int i = 0; i < f->count(); ++i)
            for (int v = 0; v < n; ++v)
                sop_literals += f->value(i, v) != SIS_VALUE_DC;
        EXPECT_LE(factor_num_literal(*form), sop_literals);
        for (uint32_t m = 0; m < t.size(); ++m)
            ASSERT_EQ(eval_form(*form, m), t[m]) << "round " << round << " minterm " << m;
    }
}
