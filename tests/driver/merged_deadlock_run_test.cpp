// kelvix -D end to end on merged processes: verdicts, the instance-size and
// cycle lines of the solving loop, the minimum-cost search, and long
// chains of generated prefixes and merged processes. Every witness trace is
// replayed on the original net of its input file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "runtime/exit_status.h"
#include "formats/pnml_input.h"
#include "deadlock_results.h"
#include "run_program.h"

namespace {

using Args = std::vector<std::string>;

const char* kInstanceSize = "\nInstance size: cl/vars/lits=";
const char* kCycle = "\nThe configuration contains a CYCLE, new constraints have been added";

// The transition names of every solution on the console, in order.
std::vector<std::vector<std::string>> witness_traces(const std::string& out)
{
    std::vector<std::vector<std::string>> traces;
    for (size_t k = 0;; ++k) {
        std::string head = "\nSOLUTION " + std::to_string(k) + ":\n";
        size_t pos = out.find(head);
        if (pos == std::string::npos)
            return traces;
        pos += head.size();
        std::string line = out.substr(pos, out.find('\n', pos) - pos);
        std::vector<std::string> names;
        for (size_t start = 0; !line.empty() && start <= line.size();) {
            size_t comma = line.find(", ", start);
            names.push_back(
                line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            start = comma == std::string::npos ? line.size() + 1 : comma + 2;
        }
        traces.push_back(names);
    }
}

// Fires the named transitions on the net from its initial marking; true
// when each is enabled in turn and nothing is enabled at the end.
template <class Net>
bool replays_to_deadlock(const Net& net, const std::vector<std::string>& names)
{
    std::vector<uint32_t> tokens;
    for (const auto* p : net.places)
        tokens.push_back(p->tokens);
    auto enabled = [&tokens](const auto* t) {
        for (const auto* p : t->preset)
            if (tokens[p->index] == 0)
                return false;
        return true;
    };
    for (const std::string& name : names) {
        const typename Net::TransitionType* fired = nullptr;
        for (const auto* t : net.transitions)
            if (t->name == name)
                fired = t;
        if (!fired || !enabled(fired))
            return false;
        for (const auto* p : fired->preset)
            --tokens[p->index];
        for (const auto* p : fired->postset)
            ++tokens[p->index];
    }
    for (const auto* t : net.transitions)
        if (enabled(t))
            return false;
    return true;
}

// Every witness of the run replays to a deadlock on the input's net.
void expect_witnesses_replay(const std::string& file, const std::string& out)
{
    testing::internal::CaptureStderr();
    LoadedInputPtr input = read_pnml_for_deadlock(file);
    testing::internal::GetCapturedStderr();
    g_exit_status = STATUS_OK;
    ASSERT_TRUE(input) << file;
    for (const auto& trace : witness_traces(out))
        std::visit(
            [&](const auto& model) {
                EXPECT_TRUE(replays_to_deadlock(model, trace)) << file << out;
            },
            *input);
}

TEST(KelvixMergedDeadlock, ChainHasADeadlock)
{
    std::string input = data_file("merged/chain-mp.pnml");
    ProgramRun run = run_kelvix({"-D", input});
    EXPECT_EQ(run.exit_code, 1);
    // Exactly the warning and one size line.
    std::string head = std::string(kNoCutoffsWarning) + kInstanceSize;
    ASSERT_EQ(run.err.substr(0, head.size()), head) << run.err;
    std::string sizes = run.err.substr(head.size());
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_EQ(sizes.substr(sizes.size() - 3), "...") << run.err;
    EXPECT_EQ(sizes.find_first_not_of("0123456789/"), sizes.size() - 3) << run.err;
    EXPECT_EQ(occurrences(sizes, "/"), 2u) << run.err;
    EXPECT_NE(run.out.find("\nSOLUTION 0:\nt1\npath cost: 1\n\nthe system has a deadlock\n"),
              std::string::npos)
        << run.out;
    expect_witnesses_replay(input, run.out);
}

// e0 consumes and produces c0: a cycle, so the live net has no deadlock,
// whether the cycle constraints come at once or after the cyclic solution.
TEST(KelvixMergedDeadlock, SelfLoopIsDeadlockFree)
{
    struct Case {
        Args options;
        size_t instance_lines;
        size_t cycle_lines;
        const char* also;
    } cases[] = {
        {{}, 1, 0, nullptr},
        {{"-v3"},
         1,
         0,
         "\nExceeded the threshold on the number of chordless cycles: |SCC|=1, threshold=0"},
        {{"-+"}, 2, 1, nullptr},
        {{"-+", "-m1"}, 2, 1, nullptr},
        {{"-+", "-$0"}, 2, 1, nullptr},
    };
    for (const Case& c : cases) {
        Args args = {"-D"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(data_file("merged/selfloop-mp.pnml"));
        ProgramRun run = run_kelvix(args);
        std::string label = c.options.empty() ? "" : c.options[0];
        EXPECT_EQ(run.exit_code, 1) << label;
        EXPECT_NE(run.err.find("\nWarning: *T=T* for transition e0; |*T|=1\n"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(kNoCutoffsWarning), std::string::npos) << run.err;
        EXPECT_EQ(occurrences(run.err, kInstanceSize), c.instance_lines) << label << run.err;
        EXPECT_EQ(occurrences(run.err, kCycle), c.cycle_lines) << label << run.err;
        if (c.also) {
            EXPECT_NE(run.err.find(c.also), std::string::npos) << label << run.err;
        }
        EXPECT_NE(run.out.find("\nthe system is deadlock-free\n"), std::string::npos)
            << label << run.out;
        EXPECT_EQ(run.out.find("SOLUTION"), std::string::npos) << label << run.out;
    }
}

// Both methods, both solvers, eager and incremental acyclicity agree on
// every merged fixture, and every witness replays to a deadlock.
TEST(KelvixMergedDeadlock, VerdictsAgree)
{
    struct Case {
        const char* file;
        bool deadlock;
    } cases[] = {
        {"merged/chain-mp.pnml", true},
        {"merged/chain2-mp.pnml", true},
        {"merged/selfloop-mp.pnml", false},
        {"merged/cycle4-mp.pnml", false},
        {"pnml/mps.pnml", true},
    };
    for (const Case& c : cases)
        for (Args options : {Args{}, Args{"-m1"}, Args{"-$0"}, Args{"-$0", "-m1"}, Args{"-+"},
                             Args{"-+", "-m1"}, Args{"-+", "-$0"}}) {
            Args args = {"-D"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(data_file(c.file));
            ProgramRun run = run_kelvix(args);
            const char* verdict =
                c.deadlock ? "\nthe system has a deadlock\n" : "\nthe system is deadlock-free\n";
            EXPECT_NE(run.out.find(verdict), std::string::npos)
                << c.file << " " << options.size() << run.out;
            EXPECT_EQ(witness_traces(run.out).size(), c.deadlock ? 1u : 0u) << c.file;
            expect_witnesses_replay(data_file(c.file), run.out);
        }
}

// The shorter of the two deadlocks with -f, on the prefix and on its merged
// version, whatever the solver and the acyclicity treatment.
TEST(KelvixMergedDeadlock, MinimumCostFindsTheShortestDeadlock)
{
    for (const char* file : {"deadlock/chain2.pnml", "merged/chain2-mp.pnml"})
        for (Args options : {Args{}, Args{"-$0"}, Args{"-+"}, Args{"-+", "-$0"}, Args{"-m1"}}) {
            Args args = {"-D", "-f"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(data_file(file));
            ProgramRun run = run_kelvix(args);
            EXPECT_EQ(run.exit_code, 1) << file << run.err;
            EXPECT_NE(
                run.out.find("\nSOLUTION 0:\nt1\npath cost: 1\n\nthe system has a deadlock\n"),
                std::string::npos)
                << file << run.out;
            expect_witnesses_replay(data_file(file), run.out);
        }
}

TEST(KelvixMergedDeadlock, AllSolutionsReplay)
{
    for (Args options : {Args{}, Args{"-+"}, Args{"-m1"}}) {
        Args args = {"-D", "-a"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(data_file("merged/chain2-mp.pnml"));
        ProgramRun run = run_kelvix(args);
        auto traces = witness_traces(run.out);
        ASSERT_EQ(traces.size(), 2u) << run.out;
        EXPECT_NE(traces[0], traces[1]);
        expect_witnesses_replay(data_file("merged/chain2-mp.pnml"), run.out);
    }
}

TEST(KelvixMergedDeadlock, StgMergedProcess)
{
    std::string input = data_file("merged/cycle4-mp.pnml");
    ProgramRun run = run_kelvix({"-D", input});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("\n |B|=5 |E|=4 |C|=1 |BE|=4 |EB|=4\nthe system is deadlock-free\n"),
              std::string::npos)
        << run.out;
    ProgramRun csc = run_kelvix({"-C", input});
    EXPECT_EQ(csc.exit_code, 2);
    EXPECT_NE(csc.err.find("\nError: unexpected net type: merged_process:STG\n"), std::string::npos)
        << csc.err;
}

// The merged checkers hand their verdict texts to the result files.
TEST(KelvixMergedDeadlock, ResultFiles)
{
    expect_deadlock_result_files({
        {"merged/chain-mp.pnml", "r.txt", kDeadlockAfterT1Text},
        {"merged/cycle4-mp.pnml", "r.txt", kDeadlockFreeText},
        {"merged/chain-mp.pnml", "r.xml", kDeadlockAfterT1Xml},
        {"merged/cycle4-mp.pnml", "r.xml", kDeadlockFreeXml},
    });
}

// p0 (one token) -> t1 -> p1 -> ... -> tN -> pN as a legacy prefix: every
// event its own transition, no cut-off.
void write_mci_chain(const std::string& path, uint32_t n)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    auto put = [f](int32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
        fwrite(b, 1, 4, f);
    };
    put(static_cast<int32_t>(n + 1));
    put(static_cast<int32_t>(n));
    for (uint32_t e = 1; e <= n; ++e)
        put(static_cast<int32_t>(e));
    for (uint32_t c = 0; c <= n; ++c) {
        put(static_cast<int32_t>(c + 1));  // place
        put(static_cast<int32_t>(c));      // producer, 0 for c0
        if (c < n)
            put(static_cast<int32_t>(c + 1));  // consumer
        put(0);
    }
    put(0);  // no cut-offs
    put(0);  // no further lists
    put(static_cast<int32_t>(n + 1));
    put(static_cast<int32_t>(n));
    put(static_cast<int32_t>(std::to_string(n).size() + 1));
    for (uint32_t p = 0; p <= n; ++p)
        fprintf(f, "p%u%c", p, 0);
    fputc(0, f);
    for (uint32_t t = 1; t <= n; ++t)
        fprintf(f, "t%u%c", t, 0);
    fputc(0, f);
    fclose(f);
}

// The same chain as a legacy merged process; with `one_place`, the
// self-loop p -> t -> p instead, its conditions at depths 1 to N + 1.
void write_mp_chain(const std::string& path, uint32_t n, bool one_place)
{
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    uint32_t places = one_place ? 1 : n + 1;
    uint32_t transitions = one_place ? 1 : n;
    fprintf(f, "%u %u %u %u\n", n + 1, n, places, transitions);
    for (uint32_t c = 0; c <= n; ++c)
        fprintf(f, "%u %u %u\n", one_place ? 1 : c + 1, one_place ? c + 1 : 1, c == 0 ? 1 : 0);
    for (uint32_t e = 1; e <= n; ++e)
        fprintf(f, "%u 0 1 1 %u %u\n", one_place ? 1 : e, e - 1, e);
    fprintf(f, "%zu\n", std::to_string(n).size() + 1);
    for (uint32_t p = 0; p < places; ++p)
        fprintf(f, "p%u\n", p);
    for (uint32_t t = 1; t <= transitions; ++t)
        fprintf(f, "t%u\n", t);
    fclose(f);
}

std::string chain_trace(uint32_t n)
{
    std::string trace;
    for (uint32_t t = 1; t <= n; ++t)
        trace += (t > 1 ? ", t" : "t") + std::to_string(t);
    return trace;
}

// kelvix with its stack limited to `kib` KiB (none when 0).
ProgramRun run_kelvix_with_stack(unsigned kib, const Args& args)
{
    if (kib == 0)
        return run_kelvix(args);
    Args shell = {"-c", "ulimit -s " + std::to_string(kib) + " && exec \"$0\" \"$@\"",
                  KX_KELVIX_PATH};
    shell.insert(shell.end(), args.begin(), args.end());
    return run_program("/bin/sh", shell);
}

// N events in one chain: the only deadlock is the whole chain, whose trace
// must come out in firing order; the self-loop chain is live.
void expect_chain_verdicts(uint32_t n, unsigned stack_kib)
{
    ScratchDir dir;
    std::string prefix = dir.path + "/chain.mci";
    std::string merged = dir.path + "/chain.mp";
    std::string loop = dir.path + "/loop.mp";
    write_mci_chain(prefix, n);
    write_mp_chain(merged, n, false);
    write_mp_chain(loop, n, true);
    std::string expected = "\nSOLUTION 0:\n" + chain_trace(n) +
                           "\npath cost: " + std::to_string(n) + "\n\nthe system has a deadlock\n";
    for (const std::string& file : {prefix, merged}) {
        ProgramRun run = run_kelvix_with_stack(stack_kib, {"-D", file});
        EXPECT_EQ(run.exit_code, 1) << file << run.err.substr(0, 2000);
        EXPECT_NE(run.out.find(expected), std::string::npos) << file << run.out.substr(0, 2000);
    }
    ProgramRun run = run_kelvix_with_stack(stack_kib, {"-D", loop});
    EXPECT_EQ(run.exit_code, 1) << run.err.substr(0, 2000);
    EXPECT_NE(run.out.find("\nthe system is deadlock-free\n"), std::string::npos)
        << run.out.substr(0, 2000);
}

// 30,000 events on a 256 KiB stack: a walk that recursed once per event or
// condition would need at least twice that (16 bytes a frame).
TEST(KelvixMergedDeadlock, LongChains)
{
    expect_chain_verdicts(30000, 256);
}

// 300,000 events on the ordinary stack.
TEST(KelvixMergedDeadlockSlow, LongChains)
{
    expect_chain_verdicts(300000, 0);
}

}  // namespace
