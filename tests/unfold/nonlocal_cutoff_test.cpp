// The SAT check for cut-offs whose correspondent is not a local
// configuration, judged by replaying configurations on the net and by an
// explicit state search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "boolean/minisat_solver_adapter.h"
#include "formats/mci_format.h"
#include "formats/stg_savers.h"
#include "generated_nets.h"
#include "nets.h"
#include "runtime/exit_status.h"
#include "stg_builder.h"

using namespace unfold_test;

namespace {

// Two ways to raise a, b and c: three concurrent events, or a chain of three
// events whose local configuration is larger in the order (same size, later
// transitions) and reaches the same state.
const char kChain[] =
    "a+: p0 -> p1\n b+: q0 -> q1\n c+: r0 -> r1\n"
    "a+/1: p0 -> x\n b+/1: x q0 -> y\n c+/1: y r0 -> p1 q1 r1\n marking: p0 q0 r0";
// The same with a dummy event closing the chain.
const char kDummyChain[] =
    "a+: p0 -> p1\n b+: q0 -> q1\n a+/1: p0 -> x\n b+/1: x q0 -> y\n d: y -> p1 q1\n marking: p0 q0";

UnfolderOptions nonlocal(uint32_t threads, uint32_t dummy_cutoffs = 0)
{
    UnfolderOptions o = options(threads);
    o.non_local_correspondents = 1;
    o.dummy_cutoffs = dummy_cutoffs;
    return o;
}

// The causal closure of the events, sorted by index.
std::vector<const UnfoldEvent*> closure(std::vector<const UnfoldEvent*> todo)
{
    std::vector<const UnfoldEvent*> out;
    while (!todo.empty()) {
        const UnfoldEvent* e = todo.back();
        todo.pop_back();
        if (std::find(out.begin(), out.end(), e) != out.end())
            continue;
        out.push_back(e);
        for (const UnfoldCondition* c : e->preset)
            if (c->producer != nullptr)
                todo.push_back(c->producer);
    }
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->index < b->index; });
    return out;
}

// Fires the events in index order on the net; fails the test when one is not
// enabled.
State replay(const PrefixUnfolder& u, const std::vector<const UnfoldEvent*>& events)
{
    const UnfoldNet& net = u.net();
    std::vector<uint8_t> marked(net.places.size()), flipped(net.signal_count);
    for (size_t p = 0; p < net.places.size(); ++p)
        marked[p] = net.places[p].tokens != 0;
    for (const UnfoldEvent* e : events) {
        const UnfoldNet::TransitionInfo& t = net.transitions[e->transition];
        for (uint32_t p : t.preset) {
            EXPECT_TRUE(marked[p]) << net.places[p].name;
            marked[p] = 0;
        }
        for (uint32_t p : t.postset)
            marked[p] = 1;
        if (!t.dummy)
            flipped[t.signal] ^= 1;
    }
    State s;
    for (uint32_t p = 0; p < marked.size(); ++p)
        if (marked[p])
            s.first.push_back(p);
    for (uint32_t i = 0; i < flipped.size(); ++i)
        if (flipped[i])
            s.second.push_back(i);
    return s;
}

struct ListCutoffs {
    uint32_t count = 0;
    std::string failures;
};

// Every list cut-off: its events are non-cut-offs, none in the past of
// another, the configuration they span is no larger than [e] and reaches
// the state of [e].
ListCutoffs check_list_cutoffs(const PrefixUnfolder& u)
{
    ListCutoffs r;
    for (const UnfoldEvent* e : u.events()) {
        if (e->cutoff != CUTOFF_SEVERAL)
            continue;
        ++r.count;
        std::vector<const UnfoldEvent*> list(e->correspondents.begin(), e->correspondents.end());
        std::vector<const UnfoldEvent*> c = closure(list);
        std::vector<const UnfoldEvent*> lc = closure({e});
        for (const UnfoldEvent* f : list) {
            if (f->is_cutoff())
                r.failures += "cut-off in list of e" + std::to_string(e->index) + "\n";
            for (const UnfoldEvent* g : list) {
                std::vector<const UnfoldEvent*> past = closure({g});
                if (g != f && std::find(past.begin(), past.end(), f) != past.end())
                    r.failures += "list of e" + std::to_string(e->index) + " not maximal\n";
            }
        }
        if (list.size() < 2)
            r.failures += "short list\n";
        if (c.size() > lc.size())
            r.failures += "larger correspondent\n";
        if (replay(u, c) != replay(u, lc))
            r.failures += "state of e" + std::to_string(e->index) + "\n";
    }
    return r;
}

const UnfoldEvent* event_of(const PrefixUnfolder& u, const std::string& name)
{
    for (const UnfoldEvent* e : u.events())
        if (u.net().transitions[e->transition].name == name)
            return e;
    return nullptr;
}

std::string names(const PrefixUnfolder& u, const std::vector<UnfoldEvent*>& events)
{
    std::string s;
    for (const UnfoldEvent* e : events)
        s += u.net().transitions[e->transition].name + " ";
    return s;
}

TEST(NonLocalCutoff, ChainEndsAgainstConcurrentEvents)
{
    for (uint32_t threads : {1u, 4u}) {
        auto net = build_stg(kChain);
        PrefixUnfolder plain(*net, options(threads));
        plain.run();
        PrefixUnfolder u(*net, nonlocal(threads));
        u.run();
        const UnfoldEvent* e = event_of(u, "c+/1");
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->cutoff, CUTOFF_SEVERAL);
        EXPECT_EQ(names(u, e->correspondents), "a+ b+ c+ ");
        EXPECT_FALSE(event_of(plain, "c+/1")->is_cutoff());
        EXPECT_LE(u.events().size(), plain.events().size());
        EXPECT_EQ(prefix_states(u).states, reachable_states(*net));
        ListCutoffs lists = check_list_cutoffs(u);
        EXPECT_EQ(lists.failures, "");
    }
}

// A state that no configuration of the prefix reaches costs one unsatisfiable
// solve; here every event but the last is such a one.
TEST(NonLocalCutoff, UnreachedStatesCostOneSolveEach)
{
    auto net = build_stg(kChain);
    PrefixUnfolder u(*net, nonlocal(1));
    u.run();
    const NonLocalCutoffChecker& checker = *u.nonlocal_checkers()[0];
    EXPECT_EQ(checker.checked_event_count(), 6u);
    EXPECT_EQ(checker.total_solve_count(), 6u);
    for (const UnfoldEvent* e : u.events()) {
        if (u.net().transitions[e->transition].name != "c+/1") {
            EXPECT_FALSE(e->is_cutoff()) << e->index;
        }
    }
}

// Without dummy_cutoffs a dummy event only corresponds to configurations
// that differ from [e] in dummy events: {a+, b+} does not for the chain, and
// does for a dummy that only reads p1 and q1.
TEST(NonLocalCutoff, DummyEventNeedsSameNonDummyEvents)
{
    const char kDummyReader[] = "a+: p0 -> p1\n b+: q0 -> q1\n d: p1 q1 -> p1 q1\n marking: p0 q0";
    struct Case {
        const char* net;
        uint32_t dummy_cutoffs;
        CutoffState expected;
    };
    const Case cases[] = {{kDummyChain, 0, CUTOFF_NONE},
                          {kDummyChain, 1, CUTOFF_SEVERAL},
                          {kDummyReader, 0, CUTOFF_SEVERAL},
                          {kDummyReader, 1, CUTOFF_SEVERAL}};
    for (const Case& c : cases) {
        auto net = build_stg(c.net);
        PrefixUnfolder u(*net, nonlocal(2, c.dummy_cutoffs));
        u.run();
        const UnfoldEvent* d = event_of(u, "d");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->cutoff, c.expected) << c.net << " " << c.dummy_cutoffs;
        if (d->cutoff == CUTOFF_SEVERAL) {
            EXPECT_EQ(names(u, d->correspondents), "a+ b+ ");
        }
        EXPECT_EQ(check_list_cutoffs(u).failures, "");
        EXPECT_EQ(prefix_states(u).states, reachable_states(*net));
    }
}

// n concurrent copies of kChain, with a cycle back from each end state so
// that the unfolding goes on past the list cut-offs.
std::string chains(int n)
{
    std::string t, marking;
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        auto s = [&](const char* x) { return std::string(x) + k; };
        t += s("a") + "+: " + s("p0_") + " -> " + s("p1_") + "\n " + s("b") + "+: " + s("q0_") +
             " -> " + s("q1_") + "\n " + s("c") + "+: " + s("r0_") + " -> " + s("r1_") + "\n";
        t += s("a") + "+/1: " + s("p0_") + " -> " + s("x") + "\n " + s("b") + "+/1: " + s("x") +
             " " + s("q0_") + " -> " + s("y") + "\n " + s("c") + "+/1: " + s("y") + " " + s("r0_") +
             " -> " + s("p1_") + " " + s("q1_") + " " + s("r1_") + "\n";
        t += s("a") + "-: " + s("p1_") + " " + s("q1_") + " " + s("r1_") + " -> " + s("z") + "\n " +
             s("b") + "-: " + s("z") + " -> " + s("w") + "\n " + s("c") + "-: " + s("w") + " -> " +
             s("p0_") + " " + s("q0_") + " " + s("r0_") + "\n";
        marking += " " + s("p0_") + " " + s("q0_") + " " + s("r0_");
    }
    return t + " marking:" + marking;
}

std::vector<NamedNet> larger_nets()
{
    return {{"chains2", chains(2)},
            {"philosophers4", philosophers(4)},
            {"handshakes3", handshakes(3)},
            {"concurrent_handshakes", small_nets()[12].text},
            {"three_way_join", small_nets()[9].text}};
}

class NonLocalNets : public testing::TestWithParam<NamedNet> {};

// Complete, never larger than without the check, sound list cut-offs, and
// the same prefix for every thread count.
TEST_P(NonLocalNets, CompleteSoundAndThreadIndependent)
{
    auto net = build_stg(GetParam().text);
    PrefixUnfolder plain(*net, options(1));
    plain.run();
    PrefixUnfolder u(*net, nonlocal(1));
    u.run();
    EXPECT_LE(u.events().size(), plain.events().size());
    EXPECT_EQ(prefix_states(u).states, reachable_states(*net));
    ListCutoffs lists = check_list_cutoffs(u);
    EXPECT_EQ(lists.failures, "");
    if (std::string(GetParam().name) == "chains2") {
        EXPECT_GE(lists.count, 2u);
    }
    const std::string base = format_prefix(u);
    EXPECT_EQ(unfold_text(*net, nonlocal(8)), base);
}

INSTANTIATE_TEST_SUITE_P(Nets, NonLocalNets, testing::ValuesIn(larger_nets()),
                         [](const testing::TestParamInfo<NamedNet>& i) {
                             return std::string(i.param.name);
                         });

TEST(NonLocalCutoff, MciStoresMinusOneForList)
{
    auto net = build_stg(kChain);
    PrefixUnfolder u(*net, nonlocal(1));
    u.run();
    StgPrefix prefix = u.take_prefix();
    uint32_t listed = kNoIndex;
    for (const StgEvent* e : prefix.events)
        if (e->cutoff.state() == CUTOFF_SEVERAL)
            listed = e->index;
    ASSERT_NE(listed, kNoIndex);
    ASSERT_EQ(cutoff_correspondents(prefix.events[listed]->cutoff).size(), 3u);
    std::string path = testing::TempDir() + "nonlocal_mci_XXXXXX";
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    close(fd);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(save_stg_as_mci(prefix, path));
    testing::internal::GetCapturedStderr();
    // The format keeps one correspondent: a list is stored as -1, which
    // reads back as an unrecorded correspondent.
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    testing::internal::CaptureStderr();  // the format's deprecation warnings
    std::unique_ptr<StgPrefix> back(read_mci_stg_prefix(f, path));
    testing::internal::GetCapturedStderr();
    g_exit_status.store(0);
    std::fclose(f);
    std::remove(path.c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->events.size(), prefix.events.size());
    for (size_t i = 0; i < prefix.events.size(); ++i) {
        CutoffState want = prefix.events[i]->cutoff.state();
        if (want == CUTOFF_SEVERAL)
            want = CUTOFF_UNKNOWN;
        EXPECT_EQ(back->events[i]->cutoff.state(), want) << i;
    }
}

// A solver that fails: one report, the error status, the run ends before
// any event is added.
class FailingSolver : public MinisatSolverAdapter {
public:
    explicit FailingSolver(SatResult r) : result(r) {}
    SatResult solve(bool, bool) override { return result; }
    SatResult result;
};

TEST(NonLocalCutoff, SolverFailureEndsTheRunWithOneReport)
{
    struct Case {
        SatResult result;
        const char* message;
    };
    for (const Case& c : {Case{SAT_RESULT_TIMEOUT, "\nError: SAT solver timeout\n"},
                          Case{SAT_RESULT_MEMOUT, "\nError: memory overflow\n"}}) {
        // The first batch has twelve events: with 8 threads several workers
        // fail at once.
        for (uint32_t threads : {1u, 8u}) {
            g_exit_status.store(0);
            auto net = build_stg(chains(3));
            PrefixUnfolder u(*net, nonlocal(threads));
            for (const auto& checker : u.nonlocal_checkers())
                checker->replace_solver(std::make_unique<FailingSolver>(c.result));
            testing::internal::CaptureStderr();
            u.run();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << threads;
            EXPECT_EQ(g_exit_status.load(), 2u);
            EXPECT_TRUE(u.events().empty());
        }
    }
    g_exit_status.store(0);
}

}  // namespace
