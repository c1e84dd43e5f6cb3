// Decoding of merged-process configurations into traces and the re-checks
// of a trace: the firing order, the safe run, acyclicity, no gap and the
// deadlock re-check, each with the error line it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boolean/sat_formula.h"
#include "check/merged_decoding.h"
#include "encode/prefix_encoding.h"
#include "runtime/exit_status.h"
#include "../encode/merged_processes.h"

namespace {

Trace trace_of(const PnMergedProcess& process, const std::vector<uint32_t>& events)
{
    Trace trace;
    for (uint32_t e : events)
        trace.push_back(trace_step(process.events[e]));
    return trace;
}

std::vector<uint32_t> indices(const std::vector<MpEvent*>& events)
{
    std::vector<uint32_t> out;
    for (const MpEvent* e : events)
        out.push_back(e->index);
    return out;
}

// The configuration's events set in a model; the block decodes them.
std::vector<uint32_t> decoded_trace(const PnMergedProcess& process,
                                    const std::vector<uint32_t>& configuration)
{
    SatFormula formula(1, false, false);
    ConfigurationVariables block;
    init_for_net(block, process, formula);
    for (const MpEvent* e : process.events) {
        bool in =
            std::find(configuration.begin(), configuration.end(), e->index) != configuration.end();
        Literal x = block.slot_variable_literal(e);
        formula.add_unit_clauses(1, &x, GROUP_PERMANENT, !in);
    }
    EXPECT_TRUE(formula.solve());
    std::vector<uint32_t> out;
    for (const TraceStep& step : pn_merged_configuration_trace(process, block))
        out.push_back(step.event);
    return out;
}

// c0, c1 initial; e0: c0 -> c2, e1: c1 -> c3, e2: c2 c3 -> c4 (listed
// first among the events that wait), e3: c4 -> c5.
void build_join(PnMergedProcess& process)
{
    build_merged_process(process, 6,
                         {{0, 1, 1}, {1, 1, 1}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}},
                         {{{4}, {5}}, {{0}, {2}}, {{2, 3}, {4}}, {{1}, {3}}});
}

TEST(MergedDecoding, FiringOrderFollowsTheWaitedConditions)
{
    PnMergedProcess join;
    build_join(join);
    // Events 1 and 3 are ready at once and keep event order; 2 waits for
    // both; 0 waits for 2.
    EXPECT_EQ(decoded_trace(join, {0, 1, 2, 3}), (std::vector<uint32_t>{1, 3, 2, 0}));
    EXPECT_EQ(decoded_trace(join, {1, 3}), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(decoded_trace(join, {}), (std::vector<uint32_t>{}));

    // e0: c0 -> c1, e1: c1 -> c0 c2 (a cycle), e2: c2 -> waits for the
    // cycle; e3 with an initial preset stays.
    PnMergedProcess cycle;
    build_merged_process(cycle, 4, {{0, 1, 1}, {1, 1, 0}, {2, 1, 0}, {3, 1, 1}},
                         {{{0}, {1}}, {{1}, {0, 2}}, {{2}, {}}, {{3}, {}}});
    EXPECT_EQ(
        indices(merged_firing_order(std::vector<MpEvent*>(cycle.events.begin(), cycle.events.end()),
                                    cycle.events.size())),
        (std::vector<uint32_t>{3}));
}

TEST(MergedDecoding, CutOffAndUnallocatedEventsAreNotDecoded)
{
    PnMergedProcess process;
    build_merged_process(process, 2, {{0, 1, 1}, {1, 1, 0}}, {{{0}, {1}, true}, {{0}, {1}}});
    SatFormula formula(1, false, false);
    ConfigurationVariables block;
    init_for_net(block, process, formula);
    Literal x = block.slot_variable_literal(0u);
    formula.add_unit_clauses(1, &x, GROUP_PERMANENT, false);
    ASSERT_TRUE(formula.solve());
    EXPECT_TRUE(pn_merged_configuration_events(process, block).empty());
}

struct CheckCase {
    const char* name;
    std::vector<uint32_t> trace;
    bool passes;
    const char* error;  // the one error line, when it fails
};

// p0: c0 (initial, depth 1), c1 (depth 2), c2 (depth 3); p1: c3 (depth 1),
// c4 (depth 3). e0: c0 -> c1, e1: c1 -> c2, e2: c0 -> c4, e3: -> c3,
// e4: c3 -> c4, e5: c2 -> c0 produces the initial condition again.
void build_depths(PnMergedProcess& process)
{
    build_merged_process(process, 2, {{0, 1, 1}, {0, 2, 0}, {0, 3, 0}, {1, 1, 0}, {1, 3, 0}},
                         {{{0}, {1}}, {{1}, {2}}, {{0}, {4}}, {{}, {3}}, {{3}, {4}}, {{2}, {0}}});
}

TEST(MergedDecoding, ReChecksOfATrace)
{
    PnMergedProcess process;
    build_depths(process);
    const CheckCase cases[] = {
        {"empty", {}, true, nullptr},
        {"initial consumed, then depth 2 and 3", {0, 1}, true, nullptr},
        {"depth 1 then 3", {3, 4}, false, "no-gap check failed"},
        {"depth 3 of a place not seen yet", {2}, false, "no-gap check failed"},
        {"consumer before producer", {1}, false, "the safe run check failed on c1"},
        {"condition marked twice", {0, 1, 5}, false, "the safe run check failed on c0"},
    };
    for (const CheckCase& c : cases) {
        g_exit_status = STATUS_OK;
        testing::internal::CaptureStderr();
        Trace trace = trace_of(process, c.trace);
        bool passed = check_pn_merged_traces(process, std::span<const Trace>(&trace, 1));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(passed, c.passes) << c.name;
        EXPECT_EQ(err, c.error ? std::string("\nError: ") + c.error + "\n" : "") << c.name;
        EXPECT_EQ(raise_exit_status(STATUS_OK), c.passes ? STATUS_OK : STATUS_ERROR) << c.name;
    }
    g_exit_status = STATUS_OK;
}

TEST(MergedDecoding, AcyclicityReportsEachPair)
{
    // e0 consumes and produces c0: one error line; fired twice over, the
    // check runs on and reports both pairs.
    PnMergedProcess loop;
    build_merged_process(loop, 1, {{0, 1, 1}}, {{{0}, {0}}});
    const std::vector<uint32_t> traces[] = {{0}, {0, 0}};
    const size_t lines[] = {1, 2};
    for (int k = 0; k < 2; ++k) {
        g_exit_status = STATUS_OK;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(check_trace_acyclic(loop, trace_of(loop, traces[k])));
        std::string err = testing::internal::GetCapturedStderr();
        std::string line = "\nError: acyclicity check failed\n";
        std::string expected;
        for (size_t i = 0; i < lines[k]; ++i)
            expected += line;
        EXPECT_EQ(err, expected);
    }
    g_exit_status = STATUS_OK;
}

TEST(MergedDecoding, DeadlockReCheckOnTheFinalCut)
{
    // c0 initial; e0: c0 -> c1; e1 (cut-off): c1 -> c2; e2: c0 -> c3.
    PnMergedProcess process;
    build_merged_process(process, 4, {{0, 1, 1}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}},
                         {{{0}, {1}}, {{1}, {2}, true}, {{0}, {3}}});
    struct Case {
        std::vector<uint32_t> trace;
        std::vector<uint32_t> cut;
        bool dead;
    } cases[] = {{{}, {0}, false}, {{0}, {1}, false}, {{2}, {3}, true}};
    for (const Case& c : cases) {
        g_exit_status = STATUS_OK;
        Trace trace = trace_of(process, c.trace);
        std::vector<uint32_t> cut;
        for (const MpCondition* b : pn_merged_trace_cut(process, trace))
            cut.push_back(b->index);
        EXPECT_EQ(cut, c.cut);
        testing::internal::CaptureStderr();
        EXPECT_EQ(check_pn_merged_deadlock(process, trace), c.dead);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.dead ? "" : "\nError: deadlock check failed\n");
    }
    g_exit_status = STATUS_OK;
}

// An initial condition that an event also produces is still in the cut of
// the empty trace: it carries a token.
TEST(MergedDecoding, InitialConditionWithAProducerIsInTheCut)
{
    PnMergedProcess process;
    build_merged_process(process, 2, {{0, 1, 1}, {1, 1, 0}}, {{{0}, {1}}, {{1}, {0}}});
    g_exit_status = STATUS_OK;
    Trace empty;
    ASSERT_EQ(pn_merged_trace_cut(process, empty).size(), 1u);
    EXPECT_EQ(pn_merged_trace_cut(process, empty)[0]->index, 0u);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(check_pn_merged_deadlock(process, empty));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nError: deadlock check failed\n");
    g_exit_status = STATUS_OK;
}

}  // namespace
