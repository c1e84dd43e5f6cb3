// The -T task base: its BDD variable tables, the initial value of an
// inserted signal, the solution record and the equation texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

#include "formats/pnml_input.h"
#include "model/stg_check.h"
#include "unfold/stg_builder.h"
#include "stg_states.h"
#include "resolve/resolve_options.h"
#include "boolean/bdd_operations.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "synth/decomposition_helpers.h"
#include "synth/decomposition_task_base.h"
#include "resolve/cycle_stgs.h"
#include "resolve/net_behaviour.h"
#include "resolve/transformation_text.h"

namespace {

// A task that is never run for a result document.
class TestTask : public DecompositionTaskBase {
public:
    using DecompositionTaskBase::DecompositionTaskBase;
    // Only a concrete subclass can be instantiated; the null result means a caller must not ask
    // this task for a document node.
    XmlNode* make_xml_result(XmlDocument&) override { return nullptr; }
};

// Loads a file and builds a task on it. std::get throws if the file did not load as an StgPrefix,
// so a wrong fixture stops the test in the constructor.
struct Fixture {
    explicit Fixture(const char* name, const Options& options = resolve_options())
        : input(read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + name)),
          prefix(std::get<StgPrefix>(*input)),
          task(prefix, options, resolve_coefficients())
    {
    }
    // Gives null for an unknown name, so a test that misspells a signal fails where the pointer is
    // checked or used, not here.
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
    // Passes the lookup result on without a null check, so the name must be a signal of the loaded
    // file.
    BddHandle var(const char* name) const { return task.signal_variable(signal(name)); }

    // The order of these three members matters: prefix refers into the object held by input, and
    // task is built on prefix. Members are initialised in declaration order and destroyed in
    // reverse, so the task goes first and the input last.
    LoadedInputPtr input;
    StgPrefix& prefix;
    TestTask task;
};

TEST(DecompositionTaskBase, VariableTablesCoverEverySignal)
{
    Fixture f("synth/fx_c.pnml");
    // Signals below dummies_begin are the ones that get BDD variables; the same bound limits the
    // loop below.
    const uint32_t signals = f.prefix.dummies_begin;
    ASSERT_EQ(signals, 3u);
    // Index layout: the eight auxiliary variables take 3 to 10 and the signals start at 11. With
    // three signals these get 11, 12 and 13, and the next free index is 14.
    EXPECT_EQ(f.task.next_free_bdd_variable(), 11 + signals);
    ASSERT_EQ(f.task.aux_variable_count(), 8u);
    EXPECT_EQ(f.task.aux_variable(0).top_index(), 3u);
    EXPECT_EQ(f.task.aux_variable(7).top_index(), 10u);
    // Checks both directions for each signal: the signal table gives the variable, and the
    // variable table gives back the same record, compared by address.
    for (uint32_t s = 0; s < signals; ++s) {
        const unsigned v = f.task.signal_variable_table()[s].top_index();
        EXPECT_EQ(v, 11 + s);
        EXPECT_EQ(f.task.variable_signal_table()[v], f.prefix.signals[s]);
        EXPECT_EQ(f.task.signal_of_variable(v), f.prefix.signals[s]);
    }
    // No index below 11 belongs to a signal of the STG. The table may be shorter than that, so a
    // missing entry counts as null instead of being read out of range.
    for (unsigned v = 0; v < 11; ++v)
        EXPECT_EQ(
            f.task.variable_signal_table().size() > v ? f.task.variable_signal_table()[v] : nullptr,
            nullptr);
    // Index 3 is the first auxiliary variable. Its table entry is null, yet signal_of_variable
    // answers with the task's own record for the signal still to be inserted.
    EXPECT_EQ(f.task.signal_of_variable(3), &f.task.new_signal_record());
    EXPECT_EQ(f.task.new_signal_record().name, "$1");
    EXPECT_EQ(f.task.new_signal_record().kind, SIGNAL_INTERNAL);
    // That record is kept outside the STG, so code that walks prefix.signals must not expect to
    // meet it.
    EXPECT_EQ(
        std::count(f.prefix.signals.begin(), f.prefix.signals.end(), &f.task.new_signal_record()),
        0);
}

TEST(DecompositionTaskBase, SupportSignalsSortNewSignalFirst)
{
    Fixture f("synth/fx_c.pnml");
    // c is given first and $1 last, so the expected order $1, a, c cannot come from the order in
    // which the function was written.
    BddHandle g = kxbdd::bdd_and(f.var("c"), kxbdd::bdd_or(f.var("a"), f.task.aux_variable(0)));
    std::vector<Signal*> support = f.task.support_signals_of(g);
    ASSERT_EQ(support.size(), 3u);
    EXPECT_EQ(support[0], &f.task.new_signal_record());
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
        {kxbdd::bdd_or(f.var("c"), f.task.aux_variable(0)), "$1 + c"},
        {kxbdd::bdd_not(f.var("b")), "b'"},
    };
    // The texts use a trailing quote for NOT, a space for AND and a plus for OR. In the second
    // case c is the first operand but $1 is printed first.
    for (const Case& c : cases)
        EXPECT_EQ(f.task.function_to_text(c.function), c.text);
}

TEST(DecompositionTaskBase, ApplyFlagIsTheInitialValueUnlessAnInstanceFiresAtOnce)
{
    Fixture f("synth/fx_c.pnml");
    // Every signal starts at 0: a' b' is 1 in the initial state.
    f.task.set_insertion_target(
        kxbdd::bdd_and(kxbdd::bdd_not(f.var("a")), kxbdd::bdd_not(f.var("b"))), nullptr, false,
        BddHandle::constant(true));
    // With no insertion the flag is just the value of the target function in the initial state,
    // here 1.
    EXPECT_TRUE(f.task.insertion_apply_flag({}));
    StgTransition* a_plus = f.transition("a+");
    ASSERT_NE(a_plus, nullptr);
    // Before a+ on its initially marked place: no source event.
    SignalInsertion before =
        SignalInsertion::before(a_plus, {a_plus->preset.begin(), a_plus->preset.end()});
    ASSERT_FALSE(f.task.insertion_instances(before).empty());
    // The instance before a+ has no source event, so the new signal changes at the very start. The
    // flag is then the opposite of the function's value: 1 becomes 0.
    EXPECT_FALSE(f.task.insertion_apply_flag({before}));
    // After c+: its instance follows the event of c+.
    StgTransition* c_plus = f.transition("c+");
    SignalInsertion after =
        SignalInsertion::after(c_plus, {c_plus->postset.begin(), c_plus->postset.end()});
    ASSERT_FALSE(f.task.insertion_instances(after).empty());
    EXPECT_TRUE(f.task.insertion_apply_flag({after}));
    // One instance that fires at once is enough to flip the flag, even when it comes second in the
    // list behind one that does not.
    EXPECT_FALSE(f.task.insertion_apply_flag({after, before}));
}

TEST(SubfunctionInsertion, CopiesKeepBothFieldsAndTheBasePart)
{
    SubfunctionInsertion s(resolve_coefficients());
    // Both fields get values unlike their defaults, true and all ones, so a copy that lost one of
    // them would show.
    s.expected_implementation = false;
    s.acknowledgements = 2;
    s.delay = 1;
    s.logic = 3;
    s.lock = 4;
    std::unique_ptr<SubfunctionInsertion> copy = clone_subfunction_insertion(s);
    EXPECT_FALSE(copy->expected_implementation);
    EXPECT_EQ(copy->acknowledgements, 2u);
    // Cost and breakdown also cover the terms set in the base part (delay, logic, lock), so
    // equality here shows that the base part was copied too.
    EXPECT_EQ(copy->total_cost(), s.total_cost());
    EXPECT_EQ(copy->cost_breakdown(), s.cost_breakdown());
    // rfind with position 0 can match only at the start, so this is a prefix test: the two added
    // fields are printed before the base costs.
    EXPECT_EQ(s.cost_breakdown().rfind("UNEXP_IMPL ACK(2) ", 0), 0u);
    SubfunctionInsertion fresh(resolve_coefficients());
    EXPECT_TRUE(fresh.expected_implementation);
    // All ones marks a count that has not been set; as the largest value it cannot pass for a good
    // one.
    EXPECT_EQ(fresh.acknowledgements, ~uint64_t{0});
}

TEST(SubfunctionInsertion, BetterOrder)
{
    // Logic and lock are zero, so among records made here only the delay makes the total cost
    // differ.
    auto make = [](bool expected, uint64_t acks, uint64_t delay) {
        SubfunctionInsertion s(resolve_coefficients());
        s.expected_implementation = expected;
        s.acknowledgements = acks;
        s.delay = delay;
        s.logic = 0;
        s.lock = 0;
        return s;
    };
    // The order compares three keys in turn: an expected implementation wins even with 5
    // acknowledgements against 1, then fewer acknowledgements win even with delay 9 against 0, and
    // only then does the lower total decide. Equal records give false, as a strict order for
    // sorting must.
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

// Like Fixture, but built from text and owning its prefix by value. The net, the prefix and the
// task must stay declared in this order, because each is built from the one before.
struct RingFixture {
    explicit RingFixture(const char* text = kRing, const Options& options = resolve_options())
        : net(unfold_test::build_stg(text)),
          prefix(unfold(*net)),
          task(prefix, options, resolve_coefficients())
    {
    }
    // Static because it runs while the members are still being initialised, before there is a task
    // to use.
    static StgPrefix unfold(StgNet& source)
    {
        // The initial values are set before copy_from, so that the copy handed to the unfolder has
        // them too.
        for (Signal* s : source.signals)
            s->initial_value = VALUE_0;
        // The unfolder works on a copy, and the caller's net stays apart from the prefix that is
        // returned.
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

// Works only for a solution whose transformation is a list of insertions; std::get throws for
// another kind. The reference lives no longer than the solution.
const std::vector<SignalInsertion>& insertions_of(const ResolutionSolution& s)
{
    return std::get<std::vector<SignalInsertion>>(s.transformation);
}

// The text printed to the standard error stream while f runs at the level.
std::string stderr_of(uint32_t verbosity, const std::function<void()>& f)
{
    // gtest allows one stderr capture at a time, so f must not call stderr_of itself. Afterwards
    // the level is 0, whatever it was before the call.
    testing::internal::CaptureStderr();
    g_verbosity = verbosity;
    f();
    g_verbosity = 0;
    return testing::internal::GetCapturedStderr();
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping matches count separately:
    // "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The standard question for the ring: insert $1 = a b and let c become $1 + c b. The first
// auxiliary variable stands for $1 before it exists. The target points into the fixture, which
// must therefore outlive the question.
struct RingQuestion {
    explicit RingQuestion(RingFixture& f)
        : g(kxbdd::bdd_and(f.var("a"), f.var("b"))),
          function(kxbdd::bdd_or(f.task.aux_variable(0), kxbdd::bdd_and(f.var("c"), f.var("b")))),
          target(f.signal("c"))
    {
    }
    BddHandle g;
    BddHandle function;
    const Signal* target;
};

TEST(InsertSubfunction, TheInsertedSignalImplementsTheSubfunction)
{
    RingFixture f;
    RingQuestion q(f);
    // The false argument asks for a global answer; true would ask for a local one, which this ring
    // does not have.
    std::unique_ptr<SubfunctionInsertion> r =
        f.task.insert_subfunction(q.g, q.target, false, q.function);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->expected_implementation);
    // Acknowledged by c+ and b-.
    EXPECT_EQ(r->acknowledgements, 2u);
    // Triggers after the insertion: a 1, b 2, c 2, $1 2.
    EXPECT_EQ(r->logic, 7u);
    // b+ $1+ $1- b-: only b stops alternating with $1.
    EXPECT_EQ(r->lock, 4u);
    // The result belongs to the caller, and the search leaves nothing behind in the task's own
    // solution list.
    EXPECT_TRUE(f.task.solutions().empty());

    // Independent check: in the transformed STG every stable value of $1 is
    // a b, and c's implied value is $1 + c b.
    const uint32_t before = f.task.next_free_bdd_variable();
    // The insertion is only a proposal until it is applied; this call changes f.prefix and gives
    // the new signal a regular variable, the one that was next free.
    f.task.apply_transformation(*r);
    EXPECT_EQ(f.task.next_free_bdd_variable(), before + 1);
    const Signal* inserted = find_signal(f.prefix, f.task.inserted_signal_names().back());
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(f.task.variable_signal_table()[before], inserted);
    EXPECT_EQ(f.task.signal_variable(inserted).top_index(), before);
    const std::vector<StgState> states = reachable_states(f.prefix);
    // The order is now a+ b+ $1+ c+ a- $1- b- c-. Eight transitions with one token going round
    // make eight states.
    ASSERT_EQ(states.size(), 8u);
    for (const StgState& state : states) {
        auto values = state_values(f.prefix, state);
        const bool x = values.at(inserted->name);
        // While $1 is excited it lags behind its function: right after b+, a b is already 1 and $1
        // still 0. Only its stable values can be compared.
        if (!signal_excited(f.prefix, state, inserted)) {
            EXPECT_EQ(x, values.at("a") && values.at("b"));
        }
        // This must hold in all states, also while $1 is excited. Right after b+ both $1 and c are
        // 0, so c's implied value stays 0 and c+ has to wait for $1+.
        EXPECT_EQ(implied_value(f.prefix, state, q.target),
                  x || (values.at("c") && values.at("b")));
    }
}

TEST(InsertSubfunction, PowerOfTwoWeighsEveryTriggerCount)
{
    Options options = resolve_options();
    options.pwr_of_2 = true;
    RingFixture f(kRing, options);
    RingQuestion q(f);
    std::unique_ptr<SubfunctionInsertion> r =
        f.task.insert_subfunction(q.g, q.target, false, q.function);
    ASSERT_NE(r, nullptr);
    // A signal with n triggers now costs 2 to the power n. The counts 1, 2, 2, 2 that summed to 7
    // before give 2 + 4 + 4 + 4 = 14.
    EXPECT_EQ(r->logic, 2u + 4u + 4u + 4u);
}

TEST(InsertSubfunction, OptionsAndCandidatesAreRestored)
{
    Options options = resolve_options();
    // Values unlike those a search for one best insertion would need, so that settings changed for
    // the search and not put back become visible.
    options.all_solutions = 3;
    options.min_cost = true;
    RingFixture f(kRing, options);
    RingQuestion q(f);
    const size_t candidates = f.task.candidate_insertions().size();
    ASSERT_NE(f.task.insert_subfunction(q.g, q.target, false, q.function), nullptr);
    EXPECT_EQ(f.task.options().all_solutions, 3);
    EXPECT_EQ(f.task.options().min_cost, 1);
    EXPECT_EQ(f.task.coefficients().coeff_logic, 1);
    EXPECT_EQ(f.task.candidate_insertions().size(), candidates);
    // This table runs parallel to the candidate list, so the two must keep the same length.
    EXPECT_EQ(f.task.concurrent_signals_by_candidate().size(), candidates);
}

TEST(InsertSubfunction, SelectionListsSetsOfUsefulCandidatesForTheCaller)
{
    RingFixture f;
    RingQuestion q(f);
    // select_insertions works on the target stored in the task, so the target has to be set first.
    f.task.set_insertion_target(q.g, q.target, false, q.function);
    const InsertionSets sets = f.task.select_insertions();
    ASSERT_FALSE(sets.empty());
    const std::vector<SignalInsertion*>& useful = f.task.candidate_cache().useful();
    for (const std::unique_ptr<SubfunctionInsertion>& r : sets) {
        EXPECT_EQ(r->coefficients.coeff_logic, f.task.coefficients().coeff_logic);
        const std::vector<SignalInsertion>& chosen = insertions_of(*r);
        ASSERT_FALSE(chosen.empty());
        // The sets hold their own copies of the insertions, so they are compared by value and not
        // by address.
        for (const SignalInsertion& x : chosen)
            EXPECT_TRUE(std::any_of(useful.begin(), useful.end(),
                                    [&](const SignalInsertion* u) { return *u == x; }));
    }
    // The sets are the caller's; the search shows all candidates again.
    EXPECT_TRUE(f.task.solutions().empty());
    EXPECT_EQ(f.task.candidate_cache().view(), CandidateCache::View::kAll);
    EXPECT_EQ(f.task.candidate_insertions(), f.task.candidate_cache().all());
    // The useful candidates are strictly fewer than all, so the equality above really tells the
    // two views apart.
    EXPECT_GT(f.task.candidate_insertions().size(), useful.size());
}

TEST(InsertSubfunction, CacheAnswersRepeatedAndComplementedQuestions)
{
    RingFixture f;
    RingQuestion q(f);
    std::unique_ptr<SubfunctionInsertion> first;
    // Level 5 makes the search and the cache report themselves; counting these messages shows
    // whether an answer was computed or looked up.
    const std::string computed =
        stderr_of(5, [&] { first = f.task.insert_subfunction(q.g, q.target, false, q.function); });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(occurrences(computed, "Trying to insert subfunction"), 1u);
    EXPECT_EQ(occurrences(computed, "retrieved from the cache"), 0u);
    // NOT g with $1 negated in F is the same question.
    BddHandle not_g = kxbdd::bdd_not(q.g);
    // Composing puts NOT $1 in place of $1, which turns F into $1' + c b. With $1 = (a b)' this is
    // the same next state for c.
    BddHandle negated = kxbdd::bdd_compose(q.function, kxbdd::bdd_not(f.task.aux_variable(0)),
                                           f.task.aux_variable(0).top_index());
    std::unique_ptr<SubfunctionInsertion> again;
    const std::string cached =
        stderr_of(5, [&] { again = f.task.insert_subfunction(not_g, q.target, false, negated); });
    EXPECT_EQ(occurrences(cached, "retrieved from the cache"), 1u);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(insertions_of(*again), insertions_of(*first));
    // Still one key with one entry: the complemented question was matched to the stored one and
    // not added beside it.
    EXPECT_EQ(f.task.insertion_cache_entries().size(), 1u);
    EXPECT_EQ(f.task.insertion_cache_entries().begin()->second.size(), 1u);
    // No local answer (two acknowledgements): a local question takes the
    // global best from the cache.
    std::unique_ptr<SubfunctionInsertion> local;
    const std::string local_text =
        stderr_of(5, [&] { local = f.task.insert_subfunction(q.g, q.target, true, q.function); });
    EXPECT_EQ(occurrences(local_text, "retrieved from the cache"), 1u);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(insertions_of(*local), insertions_of(*first));
}

TEST(InsertSubfunction, LocalQuestionLeavesTheGlobalAnswerToCompute)
{
    RingFixture f;
    RingQuestion q(f);
    // The local search runs first, on an empty cache, and finds nothing. That failure must not be
    // stored as the global answer.
    std::string text = stderr_of(
        4, [&] { EXPECT_EQ(f.task.insert_subfunction(q.g, q.target, true, q.function), nullptr); });
    EXPECT_EQ(occurrences(text, "Trying to insert subfunction"), 1u);
    EXPECT_NE(text.find("Cannot insert a signal"), std::string::npos);
    InsertionCacheEntry* entry = f.task.find_cache_entry(q.g, q.target, q.function);
    ASSERT_NE(entry, nullptr);
    // The entry exists after the local failure, but its global best is marked as not computed,
    // which differs from a known "none".
    EXPECT_EQ(entry->best.choice, CachedChoice::kNotComputed);
    text = stderr_of(4, [&] {
        EXPECT_NE(f.task.insert_subfunction(q.g, q.target, false, q.function), nullptr);
    });
    // The search runs a second time, because the entry could not answer the global question.
    EXPECT_EQ(occurrences(text, "Trying to insert subfunction"), 1u);
    EXPECT_EQ(occurrences(text, "The computed best insertion EXP_IMPL"), 1u);
    // The pointer found before the second call is still used here: the answer is filled into the
    // existing entry.
    EXPECT_TRUE(entry->best.is_record());
}

TEST(InsertSubfunction, PruningDropsInsertionsTheChangedStgNoLongerTakes)
{
    RingFixture f;
    RingQuestion q(f);
    std::unique_ptr<SubfunctionInsertion> r =
        f.task.insert_subfunction(q.g, q.target, false, q.function);
    ASSERT_NE(r, nullptr);
    // The STG is unchanged so far, so the cached insertion still applies and pruning must keep the
    // entry.
    f.task.prune_insertion_cache();
    EXPECT_EQ(f.task.insertion_cache_entries().size(), 1u);
    // Applying it moves c+'s preset place to the new transition.
    f.task.apply_transformation(*r);
    f.task.prune_insertion_cache();
    EXPECT_TRUE(f.task.insertion_cache_entries().empty());
}

// Behind b- (B0) the new event is pending after the cut-off a-, so applying
// these insertions unfolds the edited STG afresh. What the task keeps across
// it (the cached insertions, its variable tables) must still name the STG's
// live records.
TEST(InsertSubfunction, CachedInsertionsOutliveAFreshUnfolding)
{
    // The exit status is global to the process, so the test starts from a known value.
    g_exit_status = STATUS_OK;
    StgPrefix prefix = behaviour::unfold_checked_stg(cycle_stgs::kTwoRounds);
    TestTask task(prefix, resolve_options(), resolve_coefficients());
    Signal* a = behaviour::signal(prefix, "a");
    Signal* b = behaviour::signal(prefix, "b");
    StgTransition* b_plus = behaviour::transition(prefix, "b+");
    StgTransition* b_minus = behaviour::transition(prefix, "b-");
    StgTransition* a_minus = behaviour::transition(prefix, "a-");
    ASSERT_TRUE(a && b && b_plus && b_minus && a_minus);
    auto place = [&](const char* name) {
        for (StgPlace* p : prefix.places)
            if (p->name == name)
                return p;
        // The cast gives both return statements the type StgPlace*; a bare nullptr would make the
        // deduced return types differ.
        return static_cast<StgPlace*>(nullptr);
    };

    // One cached answer the change leaves applicable (a- keeps A2), one it
    // does not (B1 leaves b+'s postset).
    const BddHandle g = task.signal_variable(a);
    const BddHandle f = task.aux_variable(0);
    // The entry is filled by hand, without a search, so that it holds exactly one insertion that
    // survives the change and one that does not.
    InsertionCacheEntry& entry = task.add_cache_entry_for_test(g, b, f);
    auto kept = std::make_unique<SubfunctionInsertion>(task.coefficients());
    kept->add_insertion(SignalInsertion::before(a_minus, {place("A2")}));
    auto dropped = std::make_unique<SubfunctionInsertion>(task.coefficients());
    dropped->add_insertion(SignalInsertion::after(b_plus, {place("B1")}));
    // The text is taken now because the records behind the insertion may be replaced later; names
    // can still be compared then, old addresses cannot.
    const std::string kept_text = insertion_to_string(insertions_of(*kept));
    entry.solutions.push_back(std::move(kept));
    entry.solutions.push_back(std::move(dropped));

    ResolutionSolution change(task.coefficients());
    change.add_insertion(SignalInsertion::after(b_plus, {place("B1")}));
    change.add_insertion(SignalInsertion::after(b_minus, {place("B0")}));
    // No search has set the target here, so it is set by hand before the change is applied.
    task.set_insertion_target(g, b, false, f);
    task.apply_transformation(change);
    // Shows that the STG really was unfolded afresh; without that the checks below would prove
    // nothing.
    ASSERT_EQ(task.prefix_replacement_count(), 1u);

    // Compares addresses, so a stale record with the right name does not count as held.
    auto holds = [](const auto& list, const auto* node) {
        return std::find(list.begin(), list.end(), node) != list.end();
    };
    for (const StgEvent* e : task.model().events)
        EXPECT_TRUE(holds(task.model().transitions, e->transition)) << e->index;
    for (const StgCondition* c : task.model().conditions)
        EXPECT_TRUE(holds(task.model().places, c->place)) << c->index;
    // Goes from signal to variable and back; the result must be the live record itself, not an
    // earlier one of the same name.
    for (uint32_t i = 0; i < task.model().dummies_begin; ++i) {
        Signal* s = task.model().signals[i];
        EXPECT_EQ(task.signal_of_variable(task.signal_variable(s).top_index()), s) << s->name;
    }

    task.prune_insertion_cache();
    InsertionCacheEntry* left = task.find_cache_entry(g, b, f);
    ASSERT_NE(left, nullptr);
    // Pruning works on single solutions: the entry stays as long as one of them still applies.
    ASSERT_EQ(left->solutions.size(), 1u);
    const std::vector<SignalInsertion>& records = insertions_of(*left->solutions[0]);
    ASSERT_EQ(records.size(), 1u);
    // The surviving insertion must point at a live transition, and its text must read as it did
    // before the change.
    EXPECT_TRUE(holds(task.model().transitions, records[0].t));
    EXPECT_EQ(insertion_to_string(records), kept_text);
}

TEST(InsertSubfunction, NoUsefulInsertionRecordsNothing)
{
    RingFixture f;
    // Locally c+ and c- follow only b+ and b-, which g = a does not read.
    BddHandle g = f.var("a");
    f.task.set_insertion_target(g, f.signal("c"), true, f.task.aux_variable(0));
    EXPECT_TRUE(f.task.select_insertions().empty());
    EXPECT_TRUE(f.task.candidate_cache().useful().empty());
    EXPECT_TRUE(f.task.solutions().empty());
    // The task remembers which function the candidates were chosen for even when none was useful.
    EXPECT_EQ(f.task.candidates_selected_for(), g);
}

}  // namespace

namespace {

TEST(DecompositionHelpers, SignalsByNameAndTheirVariables)
{
    Fixture f("synth/fx_c.pnml");
    // Both lists, sorted by index; a name in both stays twice; an unknown
    // name is left out.
    std::vector<const Signal*> s = signals_of_names(f.task, {"c", "a", "nosuch"}, {"a"});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], f.signal("a"));
    EXPECT_EQ(s[1], f.signal("a"));
    EXPECT_EQ(s[2], f.signal("c"));
    // The record of the signal still to be inserted is accepted next to real signals and maps to
    // the first auxiliary variable.
    std::vector<BddHandle> v =
        signal_variables_of(f.task, {f.signal("b"), &f.task.new_signal_record()});
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], f.var("b"));
    EXPECT_EQ(v[1], f.task.aux_variable(0));
}

TEST(DecompositionHelpers, SolutionCostsInOrder)
{
    std::vector<std::unique_ptr<Solution>> list;
    // The larger delay comes first, so the expected 6, 2 (2 * 3 and 2 * 1, the other terms being
    // zero) also shows that the list order is kept and not sorted.
    for (uint64_t delay : {3u, 1u}) {
        auto s = std::make_unique<SubfunctionInsertion>(resolve_coefficients());
        s->delay = delay;
        s->logic = 0;
        s->lock = 0;
        list.push_back(std::move(s));
    }
    // coeff_delay is 2 in these options.
    EXPECT_EQ(collect_solution_costs(list), (std::vector<uint64_t>{6, 2}));
}

}  // namespace

namespace {

TEST(InsertionConstraints, NoSensitiveExcitationGivesAnEmptyTriggerCover)
{
    // d never fires: a b d is sensitive to a only when d is 1, never.
    RingFixture f(R"(
a+: p0 -> p1
b+: p1 -> p2
c+: p2 -> p3
a-: p3 -> p4
b-: p4 -> p5
c-: p5 -> p0
d+: p9 -> p9
marking: p0
)");
    BddHandle g = kxbdd::bdd_and(kxbdd::bdd_and(f.var("a"), f.var("b")), f.var("d"));
    f.task.set_insertion_target(g, f.signal("c"), false, f.task.aux_variable(0));
    // An empty cover is a valid result: emitting the constraints must then work and add no clause
    // for it.
    EXPECT_EQ(f.task.trigger_cover_cubes().size(), 0u);
    const std::string text = stderr_of(5, [&] { f.task.emit_constraints(GROUP_PERMANENT); });
    EXPECT_NE(text.find("\n Fun statistics: 0 clauses, 0 literals\n"), std::string::npos);
}

}  // namespace

namespace {

using Values = std::unordered_map<std::string, bool>;

}  // namespace

TEST(InsertSubfunction, SomeSubfunctionsInsertOnlyConcurrently)
{
    // Each sub-function changes right after an output transition whose
    // successors are inputs, so its signal can only follow that transition
    // concurrently with them: c+ before deco-, c- before deco1+, sel1+
    // before activateOut1_rq+.
    struct Case {
        const char* fixture;
        const char* target;
        // The functions take the fixture because BDD handles belong to one task, and each round
        // below builds a new one.
        std::function<BddHandle(Fixture&)> g, function;  // function over $1
        // g_value and target_value repeat g and function over plain signal values, so that the
        // final check does not depend on the BDD code. Change each pair together.
        std::function<bool(const Values&)> g_value;
        std::function<bool(const Values&, bool)> target_value;
    } cases[] = {
        {"synth/fx_c_inserted.pnml", "c",
         [](Fixture& f) { return kxbdd::bdd_and(f.var("c"), f.var("deco1")); },
         [](Fixture& f) { return kxbdd::bdd_or(f.task.aux_variable(0), f.var("deco")); },
         [](const Values& v) { return v.at("c") && v.at("deco1"); },
         [](const Values& v, bool x) { return x || v.at("deco"); }},
        {"synth/fx_c_inserted.pnml", "c",
         [](Fixture& f) { return kxbdd::bdd_or(f.var("c"), f.var("deco")); },
         [](Fixture& f) { return kxbdd::bdd_and(f.task.aux_variable(0), f.var("deco1")); },
         [](const Values& v) { return v.at("c") || v.at("deco"); },
         [](const Values& v, bool x) { return x && v.at("deco1"); }},
        {"synth/case_dual_rail_inserted.pnml", "activateOut1_rq",
         [](Fixture& f) { return kxbdd::bdd_or(kxbdd::bdd_not(f.var("sel1")), f.var("csc1")); },
         [](Fixture& f) {
             return kxbdd::bdd_and(kxbdd::bdd_not(f.task.aux_variable(0)), f.var("activate_rq"));
         },
         [](const Values& v) { return !v.at("sel1") || v.at("csc1"); },
         [](const Values& v, bool x) { return !x && v.at("activate_rq"); }},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.fixture) + " " + c.target;
        // Mode 0 forbids concurrent insertions and must find nothing; mode 1 allows them and must
        // succeed. Together they show that the concurrency is what makes the insertion possible.
        for (int mode : {0, 1}) {
            Options options = resolve_options();
            options.concurrent_insertions = mode;
            // Each round loads the file again, since applying an insertion changes the STG and an
            // earlier answer would stay in the cache.
            Fixture f(c.fixture, options);
            const Signal* target = f.signal(c.target);
            ASSERT_NE(target, nullptr) << where;
            std::unique_ptr<SubfunctionInsertion> r =
                f.task.insert_subfunction(c.g(f), target, false, c.function(f));
            if (mode == 0) {
                EXPECT_EQ(r, nullptr) << where;
                // There is no insertion to apply in this mode, and the code below would
                // dereference the null result.
                continue;
            }
            ASSERT_NE(r, nullptr) << where;
            EXPECT_TRUE(r->expected_implementation) << where;
            // Independent check on the transformed STG: every stable value
            // of the new signal is g, and the target's implied value is its
            // function over the new signal.
            f.task.apply_transformation(*r);
            const Signal* inserted = find_signal(f.prefix, f.task.inserted_signal_names().back());
            ASSERT_NE(inserted, nullptr) << where;
            const std::vector<StgState> states = reachable_states(f.prefix);
            // With no reachable states the loop below would pass without checking anything.
            EXPECT_FALSE(states.empty()) << where;
            for (const StgState& state : states) {
                const Values values = state_values(f.prefix, state);
                const bool x = values.at(inserted->name);
                // As in the ring, the new signal may differ from g while it is excited, but the
                // target's function has to hold in those states as well.
                if (!signal_excited(f.prefix, state, inserted)) {
                    EXPECT_EQ(x, c.g_value(values)) << where;
                }
                EXPECT_EQ(implied_value(f.prefix, state, target), c.target_value(values, x))
                    << where;
            }
        }
    }
}
