// The clauses read off the prefix for the lock term ("s is not locked, or
// one of these candidates is selected"), those the solver's probe finds for
// it, and those for the logic term ("the trigger survives, or the new
// signal takes its place") are implied by the formula: with them left out,
// assuming each clause false is unsatisfiable, on the resolution fixtures
// and the fetch chains.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#include "boolean/sat_formula.h"
#include "formats/mci_stg.h"
#include "model/net_checks.h"
#include "formats/pnml_input.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/lock_probe.h"
#include "probed_resolution_task.h"
#include "resolve_options.h"
#include "runtime/exit_status.h"

namespace lock_implication_tests {

std::unique_ptr<StgPrefix> load_prefix(const std::string& name, LoadedInputPtr& keep)
{
    const std::string path = std::string(KX_TEST_DATA_DIR) + "/" + name;
    if (name.size() > 5 && name.substr(name.size() - 5) == ".pnml") {
        keep = read_pnml_for_stg_modes(path);
        return nullptr;
    }
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return nullptr;
    std::unique_ptr<StgPrefix> prefix(load_mci_stg(f, path));
    fclose(f);
    if (prefix && !run_net_checks(*prefix))
        return nullptr;
    return prefix;
}

TEST(ImpliedCostClauses, EachIsConfirmedByTheProbe)
{
    for (const char* file :
         {"resolve/two_outputs.pnml", "resolve/cr.pnml", "resolve/fetch_chain1.mci",
          "resolve/fetch_chain2.mci", "resolve/fetch_chain3.mci", "resolve/fetch_chain4.mci"}) {
        g_exit_status = STATUS_OK;
        LoadedInputPtr input;
        testing::internal::CaptureStderr();
        std::unique_ptr<StgPrefix> owned = load_prefix(file, input);
        StgPrefix* prefix = owned ? owned.get() : input ? &std::get<StgPrefix>(*input) : nullptr;
        ASSERT_NE(prefix, nullptr) << file;
        Options options = resolve_options();
        options.min_cost = true;
        ProbedResolutionTask task(*prefix, options, resolve_coefficients());
        task.leave_out_implied_clauses_for_test();
        task.compute_cores();
        task.encode_step();
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(task.cores().empty()) << file;
        EXPECT_FALSE(task.step_cost_terms().lock_implications.empty()) << file;
        EXPECT_FALSE(task.step_cost_terms().trigger_implications.empty()) << file;
        std::vector<LiteralVector> implied = task.step_cost_terms().lock_implications;
        implied.insert(implied.end(), task.step_cost_terms().trigger_implications.begin(),
                       task.step_cost_terms().trigger_implications.end());
        // The solver's own lock clauses, found within their budgets from
        // final conflicts, confirmed each by an unbounded solve.
        LiteralVector candidates;
        for (uint32_t i = 0; i < task.candidate_insertions().size(); ++i)
            candidates.push_back(task.candidate_literal(i));
        const LockProbeResult found = task.probe_lock_clauses(candidates);
        // A total budget that runs out mid-probe leaves a wider clause.
        LockProbeBudget tight;
        tight.total = 30000;
        const LockProbeResult cut = task.probe_lock_clauses(candidates, tight);
        EXPECT_LE(cut.propagations, found.propagations) << file;
        uint32_t probed = 0;
        for (const LockProbeResult* result : {&found, &cut})
            for (const LiteralVector& clause : result->clauses) {
                if (clause.empty())
                    continue;
                ++probed;
                implied.push_back(clause);
            }
        EXPECT_GT(probed, 0u) << file;
        for (const LiteralVector& clause : implied) {
            LiteralVector probe;
            for (Literal l : clause)
                probe.push_back(l.negated());
            EXPECT_EQ(task.solve_under(probe), SAT_RESULT_UNSAT)
                << file << ": a clause of " << clause.size() << " literals";
        }
        g_exit_status = STATUS_OK;
    }
}

}  // namespace lock_implication_tests
