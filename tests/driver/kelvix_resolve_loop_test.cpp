// End-to-end runs of kelvix -R -f: the resolution loop, its step texts and
// output files, checked by unfolding the written STG again and running the
// checkers on the result.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../synth/stg_states.h"
#include "compose/g_reader.h"
#include "read_stg.h"
#include "run_program.h"
#include "runtime/exit_status.h"
#include "token_game.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Runs the program in `dir` (which keeps what it writes).
ProgramRun run_in(const std::string& dir, const std::string& program, const Args& args)
{
    return run_in_dir(dir, program, args);
}

struct Step {
    std::string text;
    unsigned long long cost = 0;
    unsigned long long weighted = 0;
};

// Every suggestion printed by the loop, with its cost and the weighted sum
// of its breakdown.
std::vector<Step> steps_of(const std::string& out)
{
    std::vector<Step> steps;
    const std::regex block(
        R"(\nSOLUTION 0:\n([^\n]*)\ncost: (\d+) = ([^\n]*\[unlck\])\nsuggested a transformation\n)");
    const std::regex term(R"((\d+)\*(\d+)\[[a-z_]+\])");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), block);
         it != std::sregex_iterator(); ++it) {
        Step s;
        s.text = (*it)[1];
        s.cost = std::stoull((*it)[2]);
        const std::string breakdown = (*it)[3];
        size_t terms = 0;
        for (auto t = std::sregex_iterator(breakdown.begin(), breakdown.end(), term);
             t != std::sregex_iterator(); ++t, ++terms)
            s.weighted += std::stoull((*t)[1]) * std::stoull((*t)[2]);
        EXPECT_EQ(terms, 7u) << breakdown;
        steps.push_back(s);
    }
    return steps;
}

// Four outputs in a ring: the code repeats after every signal's pulse.
const char* kRing = R"(.outputs x1 x2 x3 x4
.graph
x1+ x1-
x1- x2+
x2+ x2-
x2- x3+
x3+ x3-
x3- x4+
x4+ x4-
x4- x1+
.marking { <x4-,x1+> }
.end
)";

// b and c run concurrently between a+ and a-; `csc` names an input, so
// the new signals are csc1, csc2, ...
const char* kConcurrent = R"(.inputs csc
.outputs b c d
.graph
csc+ b+ c+
b+ b-
c+ c-
b- csc-
c- csc-
csc- d+
d+ d-
d- csc+
.marking { <d-,csc+> }
.end
)";

// The input as a prefix in the directory: the PNML file itself, or the
// .g text unfolded by the test tool.
std::string prepare_input(const std::string& dir, const char* file, const char* text)
{
    if (file != nullptr)
        return data_file(file);
    write_file(dir + "/in.g", text);
    ProgramRun unfold = run_in(dir, KX_UNFOLD_PATH, {"--legacy-ok", "in.g", "in.mci"});
    EXPECT_EQ(unfold.exit_code, 0) << unfold.err;
    return "in.mci";
}

// The size line that kelvix prints when it loads a prefix, and the deadlock
// verdict.
std::string size_and_deadlock(const std::string& dir, const std::string& prefix)
{
    const std::string out = run_in(dir, KX_KELVIX_PATH, {"-D", prefix}).out;
    const size_t at = out.find(" |B|=");
    if (at == std::string::npos)
        return "";
    return out.substr(at, out.find('\n', at) - at) + "; " + verdict_line(out);
}

using token_game::enabled;
using token_game::fire;
using token_game::initial_marking;
using token_game::Marking;

// Free of CSC conflicts by the explicit token game: states are markings
// with the parity of every signal's changes since the initial state (equal
// parities, equal codes), and two states of equal code must excite the same
// outputs and internal signals.
bool csc_free(const StgNet& net)
{
    std::set<std::pair<Marking, std::vector<uint8_t>>> seen;
    std::vector<StgState> stack(1);
    stack[0].marking = initial_marking(net);
    stack[0].code.assign(net.signals.size(), 0);
    seen.insert({stack[0].marking, stack[0].code});
    std::map<std::string, std::vector<bool>> excited_by_code;
    while (!stack.empty()) {
        const StgState state = stack.back();
        stack.pop_back();
        std::vector<bool> excited;
        for (uint32_t s = net.outputs_begin; s < net.dummies_begin; ++s)
            excited.push_back(signal_excited(net, state, net.signals[s]));
        const auto [at, fresh] =
            excited_by_code.emplace(std::string(state.code.begin(), state.code.end()), excited);
        if (!fresh && at->second != excited)
            return false;
        for (const StgTransition* t : net.transitions) {
            if (!enabled(t, state.marking))
                continue;
            StgState next{fire(t, state.marking), state.code};
            if (!signal_is_dummy(t->signal))
                next.code[t->signal->index] ^= 1;
            if (seen.insert({next.marking, next.code}).second)
                stack.push_back(next);
        }
    }
    return true;
}

// The markings reachable by the transitions that `visible` does not name,
// and the labels ("a+", "b~") of the visible transitions enabled in them.
struct VisibleState {
    std::set<Marking> markings;
    std::set<std::string> labels;
};

std::string label_of(const StgTransition* t)
{
    return t->signal->name + (t->sign == SIGN_PLUS ? "+" : t->sign == SIGN_MINUS ? "-" : "~");
}

VisibleState close_over_hidden(const StgNet& net, std::set<Marking> markings,
                               const std::set<std::string>& visible)
{
    std::vector<Marking> stack(markings.begin(), markings.end());
    VisibleState state;
    while (!stack.empty()) {
        const Marking m = stack.back();
        stack.pop_back();
        for (const StgTransition* t : net.transitions) {
            if (!enabled(t, m))
                continue;
            if (visible.count(t->signal->name) != 0)
                state.labels.insert(label_of(t));
            else if (markings.insert(fire(t, m)).second)
                stack.push_back(fire(t, m));
        }
    }
    state.markings = std::move(markings);
    return state;
}

VisibleState after_label(const StgNet& net, const VisibleState& state, const std::string& label,
                         const std::set<std::string>& visible)
{
    std::set<Marking> next;
    for (const Marking& m : state.markings)
        for (const StgTransition* t : net.transitions)
            if (visible.count(t->signal->name) != 0 && label_of(t) == label && enabled(t, m))
                next.insert(fire(t, m));
    return close_over_hidden(net, std::move(next), visible);
}

// The signals of the net but its dummies.
std::set<std::string> signal_names(const StgNet& net)
{
    std::set<std::string> names;
    for (const Signal* s : net.signals)
        if (!signal_is_dummy(s))
            names.insert(s->name);
    return names;
}

// Every trace of `result` over the `visible` signals (the others and the
// dummies hidden) is a trace of `input`; with `equal` also the other way
// round.
bool traces_within(const StgNet& input, const StgNet& result, const std::set<std::string>& visible,
                   bool equal)
{
    using Pair = std::pair<VisibleState, VisibleState>;
    std::vector<Pair> stack{{close_over_hidden(input, {initial_marking(input)}, visible),
                             close_over_hidden(result, {initial_marking(result)}, visible)}};
    std::set<std::pair<std::set<Marking>, std::set<Marking>>> seen{
        {stack[0].first.markings, stack[0].second.markings}};
    while (!stack.empty()) {
        const Pair pair = stack.back();
        stack.pop_back();
        for (const std::string& label : pair.second.labels)
            if (pair.first.labels.count(label) == 0)
                return false;
        if (equal && pair.first.labels != pair.second.labels)
            return false;
        for (const std::string& label : pair.second.labels) {
            Pair next{after_label(input, pair.first, label, visible),
                      after_label(result, pair.second, label, visible)};
            if (seen.insert({next.first.markings, next.second.markings}).second)
                stack.push_back(std::move(next));
        }
    }
    return true;
}

TEST(KelvixResolveLoop, ResolvesAndTheWrittenStgIsFreeOfConflicts)
{
    const struct {
        const char* name;
        const char* file;
        const char* text;
        size_t steps;
        const char* signal;  // the first new signal
    } cases[] = {
        {"two_outputs", "resolve/two_outputs.pnml", nullptr, 1, "csc"},
        {"ring", nullptr, kRing, 2, "csc"},
        {"concurrent", nullptr, kConcurrent, 2, "csc1"},
    };
    for (const auto& c : cases) {
        ScratchDir dir("kx_loop");
        const std::string input = prepare_input(dir.path, c.file, c.text);
        ProgramRun run = run_in(dir.path, KX_KELVIX_PATH, {"-R", "-f", input});
        // Writing .mci always warns.
        EXPECT_EQ(run.exit_code, 1) << c.name << run.err;
        EXPECT_TRUE(contains(run.err, "\nWarning: the legacy *.mci format is deprecated"))
            << run.err;
        EXPECT_FALSE(contains(run.err, "\nError:")) << c.name << run.err;
        const std::vector<Step> steps = steps_of(run.out);
        EXPECT_EQ(steps.size(), c.steps) << c.name << run.out;
        for (const Step& s : steps)
            EXPECT_EQ(s.cost, s.weighted) << c.name << ": " << s.text;
        EXPECT_FALSE(contains(run.out, "?")) << c.name << run.out;
        EXPECT_EQ(verdict_line(run.out),
                  "all conflicts resolved (" + std::to_string(steps.size()) +
                      " signal insertion(s) and 0 concurrency reduction(s) applied)")
            << c.name;
        const std::string g = read_file(dir.path + "/kelvix.g");
        EXPECT_TRUE(contains(g, std::string(".internal ") + c.signal)) << c.name << g;
        EXPECT_TRUE(contains(g, std::string(c.signal) + "+") &&
                    contains(g, std::string(c.signal) + "-"))
            << g;
        ASSERT_TRUE(fs::exists(dir.path + "/kelvix.mci")) << c.name;
        // No snapshots below -v3.
        EXPECT_FALSE(fs::exists(dir.path + "/kelvix1.g")) << c.name;

        // The prefix edited in place and a fresh unfolding of the written
        // STG: the same size, free of CSC conflicts, and with the input's
        // deadlock verdict.
        ProgramRun unfold =
            run_in(dir.path, KX_UNFOLD_PATH, {"--legacy-ok", "kelvix.g", "fresh.mci"});
        ASSERT_EQ(unfold.exit_code, 0) << c.name << unfold.err;
        const std::string fresh = size_and_deadlock(dir.path, "fresh.mci");
        EXPECT_EQ(size_and_deadlock(dir.path, "kelvix.mci"), fresh) << c.name;
        for (const char* prefix : {"kelvix.mci", "fresh.mci"})
            EXPECT_TRUE(contains(run_in(dir.path, KX_KELVIX_PATH, {"-C", prefix}).out,
                                 "there are no CSC conflicts"))
                << c.name << " " << prefix;
        const std::string before =
            verdict_line(run_in(dir.path, KX_KELVIX_PATH, {"-D", input}).out);
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(fresh.substr(fresh.find("; ") + 2), before) << c.name;
    }
}

TEST(KelvixResolveLoop, SnapshotsAtVerbosityThree)
{
    ScratchDir dir("kx_loop");
    const std::string input = prepare_input(dir.path, nullptr, kConcurrent);
    ProgramRun run = run_in(dir.path, KX_KELVIX_PATH, {"-R", "-f", "-v3", input});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const size_t n = steps_of(run.out).size();
    ASSERT_EQ(n, 2u);
    for (size_t i = 1; i <= n; ++i)
        for (const char* ext : {".g", ".mci"})
            EXPECT_TRUE(fs::exists(dir.path + "/kelvix" + std::to_string(i) + ext)) << i << ext;
    EXPECT_FALSE(fs::exists(dir.path + "/kelvix3.g"));
    // The first snapshot has one new signal, the last equals the result.
    const std::string first = read_file(dir.path + "/kelvix1.g");
    EXPECT_TRUE(contains(first, ".internal csc1\n")) << first;
    EXPECT_EQ(read_file(dir.path + "/kelvix2.g"), read_file(dir.path + "/kelvix.g"));
    EXPECT_TRUE(contains(read_file(dir.path + "/kelvix.g"), ".internal csc1 csc2\n"));
}

TEST(KelvixResolveLoop, EndingsWithoutAStep)
{
    const struct {
        const char* file;
        int exit_code;
        std::string verdict;
        bool written;
    } cases[] = {
        // Nothing to resolve: the STG is written unchanged.
        {"pnml/cycle4.pnml", 1,
         "all conflicts resolved (0 signal insertion(s) and 0 concurrency reduction(s) applied)",
         true},
        // a is an input: no candidate can resolve the core.
        {"code/csc4.pnml", 1,
         "cannot make further progress (0 signal insertion(s) and 0 concurrency reduction(s) "
         "applied)\n" +
             std::string(kReductionHint),
         false},
    };
    for (const auto& c : cases) {
        ScratchDir dir("kx_loop");
        ProgramRun run = run_in(dir.path, KX_KELVIX_PATH, {"-R", "-f", data_file(c.file)});
        EXPECT_EQ(run.exit_code, c.exit_code) << c.file << run.err;
        EXPECT_EQ(resolve_verdict(run.out), c.verdict) << c.file;
        EXPECT_FALSE(contains(run.out, "SOLUTION")) << c.file;
        EXPECT_EQ(fs::exists(dir.path + "/kelvix.g"), c.written) << c.file;
        EXPECT_EQ(fs::exists(dir.path + "/kelvix.mci"), c.written) << c.file;
        EXPECT_EQ(
            contains(run.err, "\nWarning: failed to resolve some of the encoding conflicts\n"),
            !c.written)
            << c.file << run.err;
        EXPECT_EQ(contains(run.err, "Encoding conflicts detected"), !c.written) << c.file;
    }
}

TEST(KelvixResolveLoop, UnwritableOutputIsAnErrorAfterThePrintedSteps)
{
    for (bool link : {false, true}) {
        ScratchDir dir("kx_loop");
        const std::string target = dir.path + "/elsewhere.g";
        if (link) {
            // Never written through a symbolic link.
            write_file(target, "keep");
            fs::create_symlink(target, dir.path + "/kelvix.g");
        } else {
            // A directory in the way cannot be opened, not even by root.
            fs::create_directory(dir.path + "/kelvix.g");
        }
        ProgramRun run =
            run_in(dir.path, KX_KELVIX_PATH, {"-R", "-f", data_file("resolve/two_outputs.pnml")});
        EXPECT_EQ(run.exit_code, 2) << link;
        EXPECT_TRUE(contains(run.err, "\nError: cannot open \"kelvix.g\" for output\n")) << run.err;
        EXPECT_FALSE(steps_of(run.out).empty()) << run.out;
        EXPECT_FALSE(fs::exists(dir.path + "/kelvix.mci")) << link;
        if (link) {
            EXPECT_EQ(read_file(target), "keep");
        }
    }
}

// The counts of "Encoding conflicts detected: N core(s)" that -v1 prints
// at the start of every step.
std::vector<size_t> core_counts(const std::string& err)
{
    std::vector<size_t> counts;
    const std::regex line(R"(Encoding conflicts detected: (\d+) core\(s\))");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), line); it != std::sregex_iterator();
         ++it)
        counts.push_back(std::stoul((*it)[1]));
    return counts;
}

TEST(KelvixResolveLoop, RunsWithoutProgressEnd)
{
    const std::string stalled = "\nWarning: no step of the last 3 has left fewer than ";
    const struct {
        const char* file;
        Args options;
        std::string warning;  // before the failure's warning; empty: none
        std::string verdict;
    } cases[] = {
        // Each insertion leaves more cores: 17, 22, 28, 34.
        {"resolve/growing_cores_20_events.g",
         {"-f", "-v1"},
         stalled + "17 conflict cores; the resolution stopped",
         "cannot make further progress (3 signal insertion(s) and 0 concurrency reduction(s) "
         "applied)\n" +
             std::string(kReductionHint)},
        // 22, 26, 27, 29.
        {"resolve/growing_cores_30_events.g",
         {"-f", "-v1"},
         stalled + "22 conflict cores; the resolution stopped",
         "cannot make further progress (3 signal insertion(s) and 0 concurrency reduction(s) "
         "applied)\n" +
             std::string(kReductionHint)},
        // 10, 8, 8, 9, 7, 7, 7, 7.
        {"resolve/toggled_output_14_events.g",
         {"-f", "-r", "-v1"},
         stalled + "7 conflict cores; the resolution stopped",
         "cannot make further progress (3 signal insertion(s) and 4 concurrency reduction(s) applied)"},
        {"resolve/toggled_output_14_events.g",
         {"-f", "-v1"},
         stalled + "10 conflict cores; the resolution stopped",
         "cannot make further progress (3 signal insertion(s) and 0 concurrency reduction(s) "
         "applied)\n" +
             std::string(kReductionHint)},
        // One core that no transformation resolves; the first solve of the
        // step would take the solver minutes to refute. The prefix is one
        // that an unfolder wrote which cut a dummy off against the initial
        // state (the core is one of the states it hid); holvar's prefix of
        // last_core_after_13_steps.g has no CSC conflict.
        {"resolve/last_core_dummy_cutoff_prefix.pnml",
         {"-f", "-r", "-v1"},
         "\nWarning: no transformation was found within the search's effort bound (28096000 "
         "propagations)",
         "cannot make further progress (0 signal insertion(s) and 0 concurrency reduction(s) applied)"},
        // 46, 47, 41: the loop's own ending (a step without a solution):
        // every insertion set that resolves one of the 41 cores breaks a
        // mutex edge or a cut-off; reductions resolve it.
        {"resolve/call_mux_two_clients.g",
         {"-f", "-v1"},
         "",
         "cannot make further progress (2 signal insertion(s) and 0 concurrency reduction(s) "
         "applied)\n" +
             std::string(kReductionHint)},
        // Resolved by one insertion and six reductions.
        {"resolve/call_mux_two_clients.g",
         {"-f", "-r", "-v1"},
         "",
         "all conflicts resolved (1 signal insertion(s) and 6 concurrency reduction(s) applied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.options[1]);
        ScratchDir dir("kx_loop");
        const std::string file = c.file;
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".pnml") == 0) {
            write_file(dir.path + "/p.pnml", read_file(data_file(file)));
        } else {
            ProgramRun unfold = run_in(dir.path, KX_UNFOLD_PATH, {data_file(file), "p.pnml"});
            ASSERT_LE(unfold.exit_code, 1) << unfold.err;
        }
        Args args = {"-R"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("p.pnml");
        ProgramRun run = run_in(dir.path, KX_KELVIX_PATH, args);
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_FALSE(contains(run.err, "\nError:")) << run.err;
        EXPECT_EQ(resolve_verdict(run.out), c.verdict);
        const bool resolved = c.verdict.rfind("all conflicts resolved", 0) == 0;
        const std::string failed = "\nWarning: failed to resolve some of the encoding conflicts\n";
        EXPECT_EQ(contains(run.err, failed), !resolved) << run.err;
        if (c.warning.empty()) {
            EXPECT_FALSE(contains(run.err, stalled)) << run.err;
            EXPECT_FALSE(contains(run.err, "effort bound")) << run.err;
        } else {
            EXPECT_TRUE(contains(run.err, c.warning + "\n" + failed)) << run.err;
        }
        // A stop after the third step in a row that starts with at least
        // the fewest cores of the steps before.
        const std::vector<size_t> counts = core_counts(run.err);
        if (contains(c.warning, stalled)) {
            ASSERT_GE(counts.size(), 4u);
            const size_t n = counts.size();
            size_t least = counts[0];
            for (size_t i = 1; i + 3 < n; ++i)
                least = std::min(least, counts[i]);
            for (size_t i = n - 3; i < n; ++i)
                EXPECT_GE(counts[i], least) << i;
            EXPECT_TRUE(contains(c.warning, " " + std::to_string(least) + " conflict cores"));
        }
        EXPECT_EQ(fs::exists(dir.path + "/kelvix.g"), resolved);
        if (!resolved)
            continue;
        std::unique_ptr<StgNet> input = read_stg(data_file(c.file));
        std::unique_ptr<StgNet> result = read_stg(dir.path + "/kelvix.g");
        ASSERT_TRUE(input && result);
        EXPECT_FALSE(csc_free(*input));
        EXPECT_TRUE(csc_free(*result));
        // Reductions remove traces, insertions keep them all.
        const bool reduced = !contains(c.verdict, " and 0 concurrency reduction(s)");
        const std::set<std::string> visible = signal_names(*input);
        EXPECT_TRUE(traces_within(*input, *result, visible, !reduced));
        if (reduced) {
            EXPECT_FALSE(traces_within(*result, *input, visible, false));
        }
    }
}

// The run's effort bound (-u): once the searches of the steps so far have
// made that many million propagations, each step takes the first
// transformation it finds and its cost line gives the bound proved. The run
// still ends resolved, with every trace of the input kept.
TEST(KelvixResolveLoop, RunEffortBoundEndsTheSearchesNotTheRun)
{
    const std::string spent =
        "\nWarning: the run's effort bound of 3 million propagations is "
        "spent; each further step takes the first transformation it finds\n";
    const std::regex bounded(R"(\ncost: (\d+) \(lower bound (\d+)\) = )");
    // The run's bound also holds where the step's is removed (-e0).
    for (const Args& bound : {Args{"-u0"}, Args{"-u3"}, Args{"-e0", "-u3"}}) {
        SCOPED_TRACE(bound.back() + " " + bound.front());
        ScratchDir dir("kx_loop");
        ProgramRun unfold =
            run_in(dir.path, KX_UNFOLD_PATH, {data_file("resolve/fetch_chain3.g"), "p.pnml"});
        ASSERT_LE(unfold.exit_code, 1) << unfold.err;
        Args args = {"-R", "-f"};
        args.insert(args.end(), bound.begin(), bound.end());
        args.push_back("p.pnml");
        ProgramRun run = run_in(dir.path, KX_KELVIX_PATH, args);
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_FALSE(contains(run.err, "\nError:")) << run.err;
        EXPECT_EQ(verdict_line(run.out).rfind("all conflicts resolved (", 0), 0u) << run.out;
        const bool limited = bound.back() != "-u0";
        EXPECT_EQ(contains(run.err, spent), limited) << run.err;
        EXPECT_EQ(run.err.find(spent), run.err.rfind(spent));
        size_t bounds = 0;
        for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), bounded);
             it != std::sregex_iterator(); ++it) {
            EXPECT_LE(std::stoull((*it)[2]), std::stoull((*it)[1]));
            ++bounds;
        }
        // Without the bound every step proves its cost.
        EXPECT_EQ(bounds > 0, limited) << run.out;
        if (!limited)
            continue;
        std::unique_ptr<StgNet> input = read_stg(data_file("resolve/fetch_chain3.g"));
        std::unique_ptr<StgNet> result = read_stg(dir.path + "/kelvix.g");
        ASSERT_TRUE(input && result);
        EXPECT_FALSE(csc_free(*input));
        EXPECT_TRUE(csc_free(*result));
        EXPECT_TRUE(traces_within(*input, *result, signal_names(*input), true));
    }
}

}  // namespace
