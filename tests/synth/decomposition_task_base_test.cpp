// The -T task base: its BDD variable tables, the initial value of an
// inserted signal, the solution record and the equation texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

#include "formats/pnml_input.h"
#include "model/stg_check.h"
#include "unfold/stg_builder.h"
#include "resolve/resolve_options.h"
#include "runtime/globals.h"
#include "synth/decomposition_task_base.h"

namespace {

// A task that is never run for a result document.
class TestTask : public DecompositionTaskBase {
public:
    using DecompositionTaskBase::DecompositionTaskBase;
    XmlNode* make_xml_result(XmlDocument&) override { return nullptr; }
};

struct Fixture {
    explicit Fixture(const char* name)
        : input(read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + name)),
          prefix(std::get<StgPrefix>(*input)),
          task(prefix, resolve_options())
    {
    }
    Signal* signal(const char* name) const
    {
        for (Signal* s : prefix.signals)
            if (s->name == name)
                return s;
        return nullptr;
    }
    StgTransition* transition(const char* name) const
    {
        for (StgTransition* t : prefix.transitions)
            if (t->name == name)
                return t;
        return nullptr;
    }
    BddHandle var(const char* name) const { return task.signal_variable(signal(name)); }

    LoadedInputPtr input;
    StgPrefix& prefix;
    TestTask task;
};

TEST(DecompositionTaskBase, VariableTablesCoverEverySignal)
{
    Fixture f("synth/fx_c.pnml");
    const uint32_t signals = f.prefix.dummies_begin;
    ASSERT_EQ(signals, 3u);
    EXPECT_EQ(f.task.next_bdd_variable, 11 + signals);
    ASSERT_EQ(f.task.aux_variables.size(), 8u);
    EXPECT_EQ(f.task.aux_variables[0].top_index(), 3u);
    EXPECT_EQ(f.task.aux_variables[7].top_index(), 10u);
    for (uint32_t s = 0; s < signals; ++s) {
        const unsigned v = f.task.signal_variables[s].top_index();
        EXPECT_EQ(v, 11 + s);
        EXPECT_EQ(f.task.variable_signals[v], f.prefix.signals[s]);
        EXPECT_EQ(f.task.signal_of_variable(v), f.prefix.signals[s]);
    }
    for (unsigned v = 0; v < 11; ++v)
        EXPECT_EQ(f.task.variable_signals.size() > v ? f.task.variable_signals[v] : nullptr, nullptr);
    EXPECT_EQ(f.task.signal_of_variable(3), &f.task.new_signal);
    EXPECT_EQ(f.task.new_signal.name, "$1");
    EXPECT_EQ(f.task.new_signal.kind, SIGNAL_INTERNAL);
    EXPECT_EQ(std::count(f.prefix.signals.begin(), f.prefix.signals.end(), &f.task.new_signal), 0);
}

TEST(DecompositionTaskBase, SupportSignalsSortNewSignalFirst)
{
    Fixture f("synth/fx_c.pnml");
    BddHandle g = kxbdd::bdd_and(f.var("c"), kxbdd::bdd_or(f.var("a"), f.task.aux_variables[0]));
    std::vector<Signal*> support = f.task.support_signals_of(g);
    ASSERT_EQ(support.size(), 3u);
    EXPECT_EQ(support[0], &f.task.new_signal);
    EXPECT_EQ(support[1], f.signal("a"));
    EXPECT_EQ(support[2], f.signal("c"));
}

TEST(DecompositionTaskBase, EquationTextsUseSignalNames)
{
    Fixture f("synth/fx_c.pnml");
    struct Case {
        BddHandle function;
        const char* text;
    } cases[] = {
        {kxbdd::bdd_and(f.var("a"), kxbdd::bdd_not(f.var("b"))), "a b'"},
        {kxbdd::bdd_or(f.var("c"), f.task.aux_variables[0]), "$1 + c"},
        {kxbdd::bdd_not(f.var("b")), "b'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.task.function_to_text(c.function), c.text);
}

TEST(DecompositionTaskBase, ApplyFlagIsTheInitialValueUnlessAnInstanceFiresAtOnce)
{
    Fixture f("synth/fx_c.pnml");
    // Every signal starts at 0: a' b' is 1 in the initial state.
    f.task.set_insertion_target(kxbdd::bdd_and(kxbdd::bdd_not(f.var("a")), kxbdd::bdd_not(f.var("b"))), nullptr,
                                false, BddHandle::constant(true));
    EXPECT_TRUE(f.task.insertion_apply_flag({}));
    StgTransition* a_plus = f.transition("a+");
    ASSERT_NE(a_plus, nullptr);
    // Before a+ on its initially marked place: no source event.
    SignalInsertion before = SignalInsertion::before(a_plus, {a_plus->preset.begin(), a_plus->preset.end()});
    ASSERT_FALSE(f.task.insertion_instances(before).empty());
    EXPECT_FALSE(f.task.insertion_apply_flag({before}));
    // After c+: its instance follows the event of c+.
    StgTransition* c_plus = f.transition("c+");
    SignalInsertion after = SignalInsertion::after(c_plus, {c_plus->postset.begin(), c_plus->postset.end()});
    ASSERT_FALSE(f.task.insertion_instances(after).empty());
    EXPECT_TRUE(f.task.insertion_apply_flag({after}));
    EXPECT_FALSE(f.task.insertion_apply_flag({after, before}));
}

TEST(SubfunctionInsertion, CopiesKeepBothFieldsAndTheBasePart)
{
    SubfunctionInsertion s(resolve_options());
    s.expected_implementation = false;
    s.acknowledgements = 2;
    s.delay = 1;
    s.logic = 3;
    s.lock = 4;
    std::unique_ptr<SubfunctionInsertion> copy = clone_subfunction_insertion(s);
    EXPECT_FALSE(copy->expected_implementation);
    EXPECT_EQ(copy->acknowledgements, 2u);
    EXPECT_EQ(copy->total_cost(), s.total_cost());
    EXPECT_EQ(copy->cost_breakdown(), s.cost_breakdown());
    EXPECT_EQ(s.cost_breakdown().rfind("UNEXP_IMPL ACK(2) ", 0), 0u);
    SubfunctionInsertion fresh(resolve_options());
    EXPECT_TRUE(fresh.expected_implementation);
    EXPECT_EQ(fresh.acknowledgements, ~uint64_t{0});
}

TEST(SubfunctionInsertion, BetterOrder)
{
    auto make = [](bool expected, uint64_t acks, uint64_t delay) {
        SubfunctionInsertion s(resolve_options());
        s.expected_implementation = expected;
        s.acknowledgements = acks;
        s.delay = delay;
        s.logic = 0;
        s.lock = 0;
        return s;
    };
    struct Case {
        SubfunctionInsertion a, b;
        bool a_first;
    } cases[] = {
        {make(true, 5, 9), make(false, 1, 0), true},
        {make(false, 1, 0), make(true, 5, 9), false},
        {make(true, 1, 9), make(true, 2, 0), true},
        {make(true, 2, 1), make(true, 2, 3), true},
        {make(true, 2, 3), make(true, 2, 3), false},
        // An unset term makes the total all ones: it sorts last.
        {make(true, 2, ~uint64_t{0}), make(true, 2, 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(insertion_better(c.a, c.b), c.a_first);
}

}  // namespace

namespace {

// a+ b+ c+ a- b- c- in a ring: c's next state is b, or $1 + c b with $1 = a b.
const char* kRing = R"(
a+: p0 -> p1
b+: p1 -> p2
c+: p2 -> p3
a-: p3 -> p4
b-: p4 -> p5
c-: p5 -> p0
marking: p0
)";

struct RingFixture {
    RingFixture() : net(unfold_test::build_stg(kRing)), prefix(unfold(*net)), task(prefix, resolve_options()) {}
    static StgPrefix unfold(StgNet& source)
    {
        for (Signal* s : source.signals)
            s->initial_value = VALUE_0;
        StgNet copy;
        copy.copy_from(source);
        PrefixUnfolder unfolder(copy, unfold_test::options(1));
        StgPrefix prefix = unfolder.run_all();
        EXPECT_TRUE(check_stg(prefix));
        return prefix;
    }
    Signal* signal(const char* name) const { return find_signal(prefix, name); }
    BddHandle var(const char* name) const { return task.signal_variable(signal(name)); }

    std::unique_ptr<StgNet> net;
    StgPrefix prefix;
    TestTask task;
};

TEST(InsertSubfunctionProbe, Ring)
{
    RingFixture f;
    BddHandle a = f.var("a"), b = f.var("b"), c = f.var("c");
    BddHandle g = kxbdd::bdd_and(a, b);
    BddHandle F = kxbdd::bdd_or(f.task.aux_variables[0], kxbdd::bdd_and(c, b));
    g_verbosity = 6;
    auto r = f.task.insert_subfunction(g, f.signal("c"), false, F);
    g_verbosity = 0;
    ASSERT_NE(r, nullptr);
}

}  // namespace
