// The algebraic and collapsing decompositions of -T: bipartitions, the
// decomposer's records (checked by recomposing them), the candidates built
// from them and the collapsing of candidates into wider gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "logic/bdd_conversions.h"
#include "model/stg_check.h"
#include "runtime/verbosity.h"
#include "synth/algebraic_decomposer.h"
#include "synth/logic_decomposition_task.h"
#include "synth/synthesis_solution.h"
#include "unfold/stg_builder.h"
#include "../logic/gate_names.h"
#include "decomposition_support.h"

using namespace kxbdd;

namespace {

// A ring of seven signals a .. g: the task only lends its signal variables;
// g is the signal decomposed.
const char* const kVariableRing = R"(
a+: p0 -> p1
b+: p1 -> p2
c+: p2 -> p3
d+: p3 -> p4
e+: p4 -> p5
f+: p5 -> p6
a-: p6 -> p7
b-: p7 -> p8
c-: p8 -> p9
d-: p9 -> p10
e-: p10 -> p11
f-: p11 -> p12
g+: p12 -> p13
g-: p13 -> p0
marking: p0
)";

// Every signal starts at 0, which fits the ring: from the marking p0 each of a to g rises before
// it falls.
StgPrefix unfold_ring()
{
    std::unique_ptr<StgNet> net = unfold_test::build_stg(kVariableRing);
    for (Signal* s : net->signals)
        s->initial_value = VALUE_0;
    PrefixUnfolder unfolder(*net, unfold_test::options(1));
    return unfolder.run_all();
}

// One task per library for the whole suite: setting up the gates is the
// slow part.
struct Ring : testing::Test {
    // The task is built over *prefix, so load fills prefix first. Members are destroyed in reverse
    // order, so the task also goes before the prefix it was given.
    struct Shared {
        std::unique_ptr<StgPrefix> prefix;
        std::unique_ptr<LogicDecompositionTask> task;
    };
    // Keyed by the library text itself, so tests that pass the same text share one task. The
    // function-local static is built on first use, and TearDownTestSuite empties it while the test
    // program is still running rather than at static destruction.
    static std::map<std::string, Shared>& shared()
    {
        static std::map<std::string, Shared> tasks;
        return tasks;
    }
    static void TearDownTestSuite() { shared().clear(); }

    // The exit status is a global, so an error raised by one test would otherwise make the check
    // in load fail for the next one.
    void SetUp() override { g_exit_status = 0; }
    void TearDown() override { g_exit_status = 0; }

    // The library's gates; null for the built-in one.
    void load(const char* library = nullptr)
    {
        Shared& s = shared()[library ? library : ""];
        // A null task marks an entry that operator[] has just created; a filled entry is reused as
        // it is.
        if (!s.task) {
            s.prefix = std::make_unique<StgPrefix>(unfold_ring());
            s.task = std::make_unique<LogicDecompositionTask>(
                *s.prefix, decomposition_options(false), resolve_coefficients(),
                library ? write_genlib("algebraic.genlib", library) : std::string());
        }
        ASSERT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
        prefix = s.prefix.get();
        task = s.task.get();
        // The task outlives the single test, so candidates and the decomposed signal left by an
        // earlier test are replaced on each load, also when the task came from the map.
        task->set_candidates_for_test({});
        task->set_decomposed_for_test(signal("g"), LogicExpr::make_literal("a"), 9);
    }
    const Signal* signal(const char* name) const { return find_signal(*prefix, name); }
    GateId gate(const char* name) const { return gate_id(task->gate_library(), name); }
    // The BDD variable the task lends for the signal with this one-letter name; the ring declares
    // only a to g.
    BddHandle v(char name) const
    {
        return task->signal_variable(signal(std::string(1, name).c_str()));
    }
    // A product of literals written as "ab'c": a quote complements.
    BddHandle cube(const std::string& text) const
    {
        // True is the neutral element of AND, so an empty text yields the constant true.
        BddHandle f = BddHandle::constant(true);
        for (size_t i = 0; i < text.size(); ++i) {
            // Looks one character ahead for the quote. In "ab'c", index 1 is b with a quote behind
            // it, so b is complemented and the extra step below moves on to c at index 3.
            const bool negated = i + 1 < text.size() && text[i + 1] == '\'';
            f = bdd_and(f, negated ? bdd_not(v(text[i])) : v(text[i]));
            i += negated;
        }
        return f;
    }
    // A sum of products written as "ab + c'd".
    BddHandle sop(const std::string& text) const
    {
        // False is the neutral element of OR. For "ab + c'd" the first pass cuts "ab " up to the
        // plus at index 3, the second takes " c'd" to the end of the text and leaves the loop.
        BddHandle f = BddHandle::constant(false);
        size_t start = 0;
        while (start <= text.size()) {
            size_t plus = text.find('+', start);
            std::string term =
                text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            // Spaces must go before cube sees the term, since cube looks up each character other
            // than a quote as a signal name.
            term.erase(std::remove(term.begin(), term.end(), ' '), term.end());
            f = bdd_or(f, cube(term));
            if (plus == std::string::npos)
                break;
            start = plus + 1;
        }
        return f;
    }
    // Uses a fresh decomposer each time, so nothing is carried over between calls inside the
    // decomposer object. Auxiliary variable 0 is handed to it as the placeholder for the extracted
    // function; recomposed and candidate_function substitute for that same variable.
    std::vector<AlgebraicRecord> decompose(const BddHandle& f)
    {
        AlgebraicDecomposer decomposer(*task, &task->aux_variable(0));
        return decomposer.decompose(f);
    }
    // The function a record stands for.
    BddHandle recomposed(const AlgebraicRecord& r) const
    {
        if (r.kind == ALG_AND)
            return bdd_and(r.g, r.h);
        if (r.kind == ALG_OR)
            return bdd_or(r.g, r.h);
        // In the remaining kind, h contains the placeholder x and g is what x stands for, so the
        // function is h with x replaced by g. With h = a x + d and g = b + c this gives ab + ac +
        // d.
        std::vector<BddHandle> substitution;
        const unsigned x = task->aux_variable(0).top_index();
        // Entry i replaces variable i. Each variable below x maps to itself, so only x changes.
        for (unsigned i = 0; i <= x; ++i)
            substitution.push_back(i == x ? r.g : BddHandle::variable(i));
        return bdd_vector_compose(r.h, substitution);
    }
    // The function of a candidate: its gate over its pin functions.
    BddHandle candidate_function(const Decomposition& d) const
    {
        // A collapsed candidate has no matched gate to compose; its function is kept directly in
        // collapsed_function, written over the placeholder x.
        if (d.kind == COLLAPSED) {
            std::vector<BddHandle> substitution;
            const unsigned x = task->aux_variable(0).top_index();
            BddHandle g;
            // The literals among the sub-functions already appear in collapsed_function as
            // ordinary variables, so the one that is not a literal is what x stands for.
            for (const SubFunction& s : d.subfunctions)
                if (!is_literal(s.function))
                    g = s.function;
            for (unsigned i = 0; i <= x; ++i)
                substitution.push_back(i == x ? g : BddHandle::variable(i));
            return bdd_vector_compose(d.collapsed_function, substitution);
        }
        // For a gate candidate each sub-function drives a pin, in the stored order, and
        // compose_gate yields the function at the gate output. An inverted candidate realises the
        // complement there, so it is negated to get back to the signal's function.
        std::vector<const SubFunction*> all;
        for (const SubFunction& s : d.subfunctions)
            all.push_back(&s);
        const BddHandle on = task->compose_gate(d, all).er_plus;
        return d.inverted ? bdd_not(on) : on;
    }

    // Borrowed from the shared map: null until load has run, and valid until the suite is torn
    // down.
    StgPrefix* prefix = nullptr;
    LogicDecompositionTask* task = nullptr;
};

// Has an AND gate for each width from two to six but no OR, so flattening a product of up to six
// literals always finds a gate of the right width.
const char* const kWideAnds =
    "GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\n"
    "GATE bf 0 O=A;\nPIN * NONINV 1 999 1 .2 1 .2\n"
    "GATE inv 1 O=!A;\nPIN * INV 1 999 1 .2 1 .2\n"
    "GATE and2 2 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n"
    "GATE and3 3 O=A*B*C;\nPIN * NONINV 1 999 1 .2 1 .2\n"
    "GATE and4 4 O=A*B*C*D;\nPIN * NONINV 1 999 1 .2 1 .2\n"
    "GATE and5 5 O=A*B*C*D*E;\nPIN * NONINV 1 999 1 .2 1 .2\n"
    "GATE and6 6 O=A*B*C*D*E*F;\nPIN * NONINV 1 999 1 .2 1 .2\n";

}  // namespace

TEST(Bipartitions, EveryUnorderedSplitOnce)
{
    // With 7 items the expected count is 63, so the limit of 100 inside the loop only serves to
    // stop an enumeration that fails to end.
    for (size_t n = 1; n <= 7; ++n) {
        // This is the state before the first split, not a split itself: next_bipartition has to be
        // called once before the bits may be read. For n = 1 that first call must already return
        // false.
        std::vector<bool> bits = first_bipartition(n);
        std::set<std::vector<bool>> seen;
        size_t count = 0;
        while (next_bipartition(bits)) {
            ++count;
            const size_t in_b = static_cast<size_t>(std::count(bits.begin(), bits.end(), true));
            ASSERT_GT(in_b, 0u);
            ASSERT_LT(in_b, n);
            // B is the larger part, or holds the last item at equal sizes.
            EXPECT_TRUE(2 * in_b > n || (2 * in_b == n && bits[n - 1])) << n;
            // Swapping the two parts gives the same unordered split, so the complement must not
            // have turned up either.
            std::vector<bool> other(n);
            for (size_t i = 0; i < n; ++i)
                other[i] = !bits[i];
            EXPECT_TRUE(seen.insert(bits).second) << n;
            EXPECT_FALSE(seen.count(other)) << n;
            ASSERT_LE(count, 100u);
        }
        // There are 2^n ways to assign n items to two sides, half of them after ignoring which
        // side is which, less the one with an empty side. For n = 3 that is 4 - 1 = 3.
        EXPECT_EQ(count, (size_t{1} << (n - 1)) - 1) << n;
    }
}

TEST_F(Ring, RecordsOfSmallFunctions)
{
    load();
    // Literals cannot be split, so their lists are empty. The product abc has three literals and
    // so 2^2 - 1 = 3 splits, while ab + ac can be both factored and divided into its cubes.
    struct Case {
        const char* f;
        // Expected records: kind, then the operands as sums of products.
        std::vector<std::tuple<uint32_t, const char*, const char*>> records;
    } cases[] = {
        {"a", {}},
        {"a'", {}},
        {"abc", {{ALG_AND, "a", "bc"}, {ALG_AND, "b", "ac"}, {ALG_AND, "c", "ab"}}},
        {"a + b", {{ALG_OR, "a", "b"}}},
        {"ab + ac", {{ALG_AND, "a", "b + c"}, {ALG_OR, "ab", "ac"}}},
    };
    for (const Case& c : cases) {
        std::set<std::tuple<uint32_t, int, int>> expected, found;
        for (const auto& [kind, g, h] : c.records) {
            BddHandle x = sop(g), y = sop(h);
            // AND and OR are commutative, so the table may name the operands either way round.
            // They are put in canonical order here, which is the order the records must have for
            // the sets to match.
            if (bdd_canonical_less(y, x))
                std::swap(x, y);
            expected.insert({kind, x.node(), y.node()});
        }
        std::vector<AlgebraicRecord> records = decompose(sop(c.f));
        for (const AlgebraicRecord& r : records)
            found.insert({r.kind, r.g.node(), r.h.node()});
        // The set drops repeats, so equal sizes mean that no record was returned twice.
        EXPECT_EQ(found.size(), records.size()) << c.f;
        EXPECT_EQ(found, expected) << c.f;
    }
    // Constants have no operands to split into, so both must give an empty list instead of a
    // trivial record.
    for (bool value : {false, true})
        EXPECT_TRUE(decompose(BddHandle::constant(value)).empty());
}

TEST_F(Ring, RecordsRecomposeToTheFunction)
{
    load();
    const char* functions[] = {"ab + ac + bd",  "ab'c + a'bc + abc'", "ab + cd + ef",
                               "a + bc + bd'e", "abc + abd + ae + f", "a'b'c'd'"};
    for (const char* text : functions) {
        const BddHandle f = sop(text);
        std::vector<AlgebraicRecord> records = decompose(f);
        EXPECT_FALSE(records.empty()) << text;
        std::vector<std::string> texts;
        for (const AlgebraicRecord& r : records) {
            EXPECT_EQ(recomposed(r), f) << text << ": " << algebraic_record_to_string(r, *task);
            if (r.kind != ALG_COLLAPSED) {
                // With a constant operand, AND or OR would give back the other operand or a
                // constant, so nothing would have been decomposed.
                EXPECT_FALSE(r.g.is_constant() || r.h.is_constant()) << text;
                // Equal operands just repeat f, and complementary ones make the result constant.
                EXPECT_FALSE(r.g == r.h || r.g == bdd_not(r.h)) << text;
            } else {
                const BddHandle x = task->aux_variable(0);
                // The cofactors are h at x = 0 and x = 1. If they are equal, h ignores x and g is
                // useless. If one is constant, the form is really an AND or OR: f0 = 0 gives f = g
                // f1, and f1 = 1 gives f = g + f0. Such cases must not come back as collapsed
                // records.
                const BddHandle f0 = bdd_cofactor(r.h, bdd_not(x)), f1 = bdd_cofactor(r.h, x);
                EXPECT_FALSE(f0 == f1 || f0.is_constant() || f1.is_constant()) << text;
            }
            texts.push_back(algebraic_record_to_string(r, *task));
        }
        // Ordered by text, and the same on a second call.
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end())) << text;
        std::vector<AlgebraicRecord> again = decompose(f);
        EXPECT_TRUE(again == records) << text;
    }
}

TEST_F(Ring, NewRecordsAreReportedOnce)
{
    load();
    // The messages go to stderr only at a raised verbosity. It is a global that SetUp does not
    // reset, so the test puts it back to 0 itself.
    g_verbosity = 4;
    testing::internal::CaptureStderr();
    std::vector<AlgebraicRecord> records = decompose(sop("ab + ac + ad"));
    const std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = 0;
    size_t count = 0;
    for (size_t at = err.find("\n\nNew alg. decomposition: "); at != std::string::npos;
         at = err.find("\n\nNew alg. decomposition: ", at + 1))
        ++count;
    // Equal counts here, together with the search for each record's text below, tie each message
    // to one returned record.
    EXPECT_EQ(count, records.size());
    for (const AlgebraicRecord& r : records)
        EXPECT_NE(err.find("\n\nNew alg. decomposition: " + algebraic_record_to_string(r, *task)),
                  std::string::npos);
    // Which operand is printed first depends on the canonical order of the BDDs, so both spellings
    // are accepted.
    EXPECT_TRUE(err.find("\n\nNew alg. decomposition: AND(a, b + c + d)") != std::string::npos ||
                err.find("\n\nNew alg. decomposition: AND(b + c + d, a)") != std::string::npos)
        << err;
}

TEST_F(Ring, DivisionLimitBoundsALargeFunction)
{
    load();
    // Seven cubes: more divisors than the small limit allows.
    const BddHandle f = sop("ab + bc + cd + de + ef + fa' + ac'");
    // The third argument caps the work at 20 divisions. Reaching the cap may lose records, but
    // those already found must still recompose to f exactly.
    AlgebraicDecomposer limited(*task, &task->aux_variable(0), 20);
    std::vector<AlgebraicRecord> few = limited.decompose(f);
    for (const AlgebraicRecord& r : few)
        EXPECT_EQ(recomposed(r), f);
    AlgebraicDecomposer decomposer(*task, &task->aux_variable(0));
    // The default limit has to find strictly more, which shows that the small one did cut the
    // search short.
    EXPECT_GT(decomposer.decompose(f).size(), few.size());
}

TEST_F(Ring, SingleCubeGivesTwoInputAndCandidates)
{
    // The second library has no AND gate, so a two-input AND must be made from nor2 with
    // complemented inputs: ab = !(a' + b').
    struct Case {
        const char* what;
        const char* library;
    } cases[] = {{"built-in", nullptr},
                 {"nor only",
                  "GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\n"
                  "GATE bf 0 O=A;\nPIN * NONINV 1 999 1 .2 1 .2\n"
                  "GATE inv 1 O=!A;\nPIN * INV 1 999 1 .2 1 .2\n"
                  "GATE nor2 2 O=!(A+B);\nPIN * INV 1 999 1 .2 1 .2\n"}};
    for (const Case& c : cases) {
        load(c.library);
        SynthesisAlternative alternative;
        alternative.equation =
            LogicExpr::make_and({LogicExpr::make_literal("a"), LogicExpr::make_literal("b", true),
                                 LogicExpr::make_literal("c")});
        alternative.cost = 3;
        SynthesisSolution solution(*signal("d"), {}, {alternative}, false);
        task->set_candidates_for_test({});
        task->algebraic_decomposition(solution);
        const BddHandle f = cube("ab'c");
        // The three literals a, b' and c split in three ways: a with b'c, b' with ac, and c with
        // ab'.
        ASSERT_EQ(task->candidates().size(), 3u) << c.what;
        for (const Decomposition& d : task->candidates().items()) {
            EXPECT_EQ(d.kind, BOOL) << c.what;
            // The signal is taken from the solution, which is for d, and not from the g that load
            // registered as decomposed.
            EXPECT_EQ(d.signal, signal("d")) << c.what;
            // Comparing with the task's own two-input AND match keeps the check valid for both
            // libraries, whichever gate realises the AND.
            EXPECT_EQ(d.gate, task->and2_gate_match().gate) << c.what;
            EXPECT_EQ(d.literal_count, 3u) << c.what;
            EXPECT_EQ(candidate_function(d), f) << c.what << "\n"
                                                << task->decomposition_to_string(d);
        }
    }
}

TEST_F(Ring, CandidatesImplementTheAlternative)
{
    load();
    SynthesisAlternative alternative;
    alternative.equation = LogicExpr::make_or(
        {LogicExpr::make_and({LogicExpr::make_literal("a"), LogicExpr::make_literal("b")}),
         LogicExpr::make_and({LogicExpr::make_literal("a"), LogicExpr::make_literal("c")}),
         LogicExpr::make_and({LogicExpr::make_literal("d"), LogicExpr::make_literal("e")}),
         LogicExpr::make_literal("f")});
    // Seven is the number of literals in the equation: two in each of the three products, plus f.
    alternative.cost = 7;
    SynthesisSolution solution(*signal("g"), {}, {alternative}, false);
    task->algebraic_decomposition(solution);
    // $1 = b + c in a $1 + d e + f matches no gate: collapsed.
    const BddHandle f = sop("ab + ac + de + f");
    ASSERT_GT(task->candidates().size(), 1u);
    bool collapsed = false;
    for (const Decomposition& d : task->candidates().items()) {
        // However the equation was split, putting the pieces back together must give the full
        // function, for gate and collapsed candidates alike.
        EXPECT_EQ(candidate_function(d), f) << task->decomposition_to_string(d);
        collapsed = collapsed || d.kind == COLLAPSED;
    }
    EXPECT_TRUE(collapsed);
}

TEST_F(Ring, SingleNonTrivialSubFunctionIsNotCollapsed)
{
    load(kWideAnds);
    // Only bc is non-trivial, as d is a literal. Absorbing bc would leave and3 over plain literals
    // with no sub-function left to extract. The library does have and3, so it is the rule and not
    // a missing gate that keeps the count at one.
    task->set_candidates_for_test({make_bool_decomposition(
        signal("g"), 4, false, {cube("bc"), v('d')}, LogicExpr::make_literal("a"), gate("and2"))});
    task->collapsing_decomposition();
    EXPECT_EQ(task->candidates().size(), 1u);
}

TEST_F(Ring, CollapsingFlattensWiderGatesLastInFirstOut)
{
    load(kWideAnds);
    const BddHandle ab = cube("ab"), cd = cube("cd"), ef = cube("ef");
    // These become items 0 and 1. Whatever collapsing adds is appended behind them, which the
    // index arithmetic further down relies on.
    task->set_candidates_for_test(
        {make_bool_decomposition(signal("g"), 6, false, {ab, cd}, LogicExpr::make_literal("a"),
                                 gate("and2")),
         make_bool_decomposition(signal("g"), 6, false, {ab, cd, ef}, LogicExpr::make_literal("a"),
                                 gate("and3"))});
    g_verbosity = 3;
    testing::internal::CaptureStderr();
    task->collapsing_decomposition();
    const std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = 0;

    const std::vector<Decomposition>& items = task->candidates().items();
    size_t messages = 0;
    for (size_t at = err.find("\nNew decomposition obtained by collapsing sub-function H");
         at != std::string::npos;
         at = err.find("\nNew decomposition obtained by collapsing sub-function H", at + 1))
        ++messages;
    // Each new candidate is reported once, repeats never.
    EXPECT_EQ(messages, items.size() - 2);
    // From and3(ab, cd, ef): the three four-input forms flattening one
    // group, then the three five-input forms (one non-trivial pin: no
    // further collapsing); from and2(ab, cd) the two three-input forms. The
    // matched gate's pin order depends on the route, so one set of pins may
    // come in several orders.
    std::set<std::multiset<int>> pin_sets;
    // Starts behind the two seeds. Flattening only moves literals from a sub-function to the
    // gate's own pins, so each result must still be abcd or abcdef.
    for (size_t i = 2; i < items.size(); ++i) {
        const Decomposition& d = items[i];
        EXPECT_EQ(d.kind, BOOL);
        const BddHandle f = candidate_function(d);
        EXPECT_TRUE(f == bdd_and(ab, cd) || f == bdd_and(bdd_and(ab, cd), ef))
            << task->decomposition_to_string(d);
        // A multiset of BDD nodes ignores pin order but keeps repeats, so the pins a, b, cd and
        // cd, b, a count as one form.
        std::multiset<int> pins;
        for (const SubFunction& s : d.subfunctions)
            pins.insert(s.function.node());
        pin_sets.insert(pins);
    }
    // From and3 come forms such as {a, b, cd, ef} and then {a, b, c, d, ef}, and from and2 the
    // forms {a, b, cd} and {ab, c, d}: eight in total.
    EXPECT_EQ(pin_sets.size(), 3u + 3u + 2u);
    // Last in, first out: the later of the two candidates first, and the
    // newest four-input form before the older ones.
    std::vector<std::string> messages_in;
    const std::string head = "\nNew decomposition obtained by collapsing sub-function H";
    // Each message names the source candidate between " in\n" and ":\n". Adding 4 skips the first
    // marker, so messages_in lists the sources in the order they were collapsed.
    for (size_t at = err.find(head); at != std::string::npos; at = err.find(head, at + 1)) {
        const size_t from = err.find(" in\n", at) + 4;
        messages_in.push_back(err.substr(from, err.find(":\n", from) - from));
    }
    ASSERT_GE(messages_in.size(), 4u);
    // Item 1, the and3 seed, was pushed last and is therefore taken first. Its three results
    // become items 2 to 4 and use up messages 0 to 2.
    EXPECT_EQ(messages_in[0], task->decomposition_to_string(items[1]));
    ASSERT_EQ(items[4].subfunctions.size(), 4u);
    // Message 3 is the first one from the next source, which has to be item 4, the newest of the
    // four-input forms. First-in, first-out order would name item 0 here instead.
    EXPECT_EQ(messages_in[3], task->decomposition_to_string(items[4]));
}

TEST_F(Ring, EqualMergesGiveOneCandidate)
{
    load(kWideAnds);
    // Both pins carry a b: absorbing either gives the same gate and pins.
    const BddHandle ab = cube("ab");
    // Absorbing H0 gives the pins a, b and ab; absorbing H1 gives the same three. The second is
    // dropped as a repeat, and the survivor has one non-trivial pin left, so collapsing ends with
    // the seed plus one candidate.
    task->set_candidates_for_test({make_bool_decomposition(
        signal("g"), 4, false, {ab, ab}, LogicExpr::make_literal("a"), gate("and2"))});
    g_verbosity = 3;
    testing::internal::CaptureStderr();
    task->collapsing_decomposition();
    const std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = 0;
    ASSERT_EQ(task->candidates().size(), 2u) << err;
    EXPECT_EQ(candidate_function(task->candidates().items()[1]), ab);
    // The repeat must not be reported either, so the only message is the one for H0.
    EXPECT_EQ(err.find("collapsing sub-function H1"), std::string::npos) << err;
    EXPECT_NE(err.find("\nNew decomposition obtained by collapsing sub-function H0 in\n"),
              std::string::npos)
        << err;
}

TEST_F(Ring, ExpressionToBdd)
{
    load();
    auto lit = [](const char* name, bool negated = false) {
        return LogicExpr::make_literal(name, negated);
    };
    // The first two cases have a single operand, the next two nest AND and OR both ways, and the
    // last two are the constants.
    struct Case {
        LogicExpr e;
        const char* f;  // as a sum of products; "0" and "1" the constants
    } cases[] = {
        {LogicExpr::make_and({lit("a")}), "a"},
        {LogicExpr::make_or({lit("b", true)}), "b'"},
        {LogicExpr::make_and({lit("a"), LogicExpr::make_or({lit("b"), lit("c", true)})}),
         "ab + ac'"},
        {LogicExpr::make_or({LogicExpr::make_and({lit("d"), lit("e")}), lit("f", true)}),
         "de + f'"},
        {LogicExpr(true), "1"},
        {LogicExpr(false), "0"},
    };
    for (const Case& c : cases) {
        const std::string text = c.f;
        // The constants need their own branch because sop would look up "0" or "1" as a signal
        // name.
        const BddHandle expected = text == "1"   ? BddHandle::constant(true)
                                   : text == "0" ? BddHandle::constant(false)
                                                 : sop(text);
        EXPECT_EQ(task->expression_to_bdd(c.e), expected) << c.f;
    }
    // The literal of the new signal is its auxiliary variable.
    EXPECT_EQ(task->expression_to_bdd(lit("$1")), task->aux_variable(0));
    // Equations never hold these; a debug build stops on them.
    EXPECT_DEBUG_DEATH(task->expression_to_bdd(LogicExpr::make_and({})), "");
    // With NDEBUG defined, EXPECT_DEBUG_DEATH just runs the statement and expects no death;
    // otherwise the statement must end the process, which googletest checks in a child process.
    EXPECT_DEBUG_DEATH(task->expression_to_bdd(LogicExpr::make_or({})), "");
    EXPECT_DEBUG_DEATH(task->expression_to_bdd(lit("nosuch")), "");
}
