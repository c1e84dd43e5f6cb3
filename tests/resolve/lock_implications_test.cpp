// The clauses read off the prefix for the lock term ("s is not locked, or
// one of these candidates is selected") and for the logic term ("the
// trigger survives, or the new signal takes its place") are implied by the
// formula: with them left out, assuming each clause false is unsatisfiable,
// on the resolution fixtures and the fetch chains.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#include "boolean/sat_formula.h"
#include "formats/mci_stg.h"
#include "model/net_checks.h"
#include "formats/pnml_input.h"
#include "open_resolution_task.h"
#include "resolve_options.h"
#include "runtime/exit_status.h"

namespace lock_implication_tests {

struct ProbeTask : OpenResolutionTask {
    using OpenResolutionTask::OpenResolutionTask;
    using ResolutionTaskBase::add_lock_implications;
    using ResolutionTaskBase::lock_implications;
    using ResolutionTaskBase::trigger_implications;
};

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
        ProbeTask task(*prefix, options);
        task.add_lock_implications = false;
        task.compute_cores();
        task.build_mutex_relation();
        task.in_min_cost_loop = true;
        task.emit_constraints(GROUP_PERMANENT);
        task.encode_cost(POLARITY_BOTH);
        task.sum_literals.define_sums(GROUP_PERMANENT);
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(task.cores.empty()) << file;
        EXPECT_FALSE(task.lock_implications.empty()) << file;
        EXPECT_FALSE(task.trigger_implications.empty()) << file;
        std::vector<LiteralVector> implied = task.lock_implications;
        implied.insert(implied.end(), task.trigger_implications.begin(),
                       task.trigger_implications.end());
        for (const LiteralVector& clause : implied) {
            LiteralVector probe;
            for (Literal l : clause)
                probe.push_back(l.negated());
            EXPECT_EQ(task.formula().solve_under(probe), SAT_RESULT_UNSAT)
                << file << ": a clause of " << clause.size() << " literals";
        }
        g_exit_status = STATUS_OK;
    }
}

}  // namespace lock_implication_tests
