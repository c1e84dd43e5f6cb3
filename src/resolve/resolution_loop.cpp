// The resolution loop of -f: choose the cheapest transformation, print it,
// apply it, rebuild the SAT problem for the changed STG, and repeat until
// nothing is found; -R then writes the final STG or warns.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "boolean/sat_formula.h"
#include "check/result_output.h"
#include "formats/g_writer.h"
#include "formats/stg_savers.h"
#include "resolve/step_clock.h"
#include "resolve/encoding_resolution_task.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/progress_line.h"
#include "runtime/run_files.h"

namespace {

// The .g text of the STG: two texts are equal exactly when the STGs are.
std::string stg_text(const StgNet& net)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr)
        return std::string();
    write_g(net, stream);
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

}  // namespace

void report_suggestion(SatProblem& task)
{
    write_results_by_name(task, "", kSuggestedTransformationMessage, "no transformation computed");
}

void ResolutionTaskBase::reset_step()
{
    solution_list().items.clear();
    clear_candidate_caches();
    // An insertion adds a signal and events: the per-signal event lists go.
    forget_prefix_signal_caches();
    renew_formula();
}

bool ResolutionTaskBase::min_cost_search()
{
    in_min_cost_loop_ = true;
    uint32_t steps = 0;
    {
        progress_step("step 1");
        StepClock clock(step_times(), STEP_MIN_COST);
        SatProblem::min_cost_search();
    }
    for (uint32_t step = 0; !solutions().empty(); ++step) {
        steps = step + 1;
        if (run_stopped())
            return false;
        if (step == step_limit_) {
            report_warning("the resolution stopped at its limit of " + std::to_string(step_limit_) +
                           " steps");
            solution_list().items.clear();
            return true;
        }
        report_suggestion(*this);
        // The next step begins with applying this one's transformation.
        progress_step("step " + std::to_string(step + 2));
        const std::string before = stg_text(model());
        apply_transformation(static_cast<const ResolutionSolution&>(*solutions().items.front()));
        if (stg_text(model()) == before) {
            report_warning("a transformation left the STG unchanged; the resolution stopped");
            solution_list().items.clear();
            return !run_stopped();
        }
        if (verbose_at(kVerboseStepStgs)) {
            const std::string stem =
                step_file_stem(applied_insertions_.size() + applied_reduction_count_);
            save_stg_as_g(model(), stem + ".g");
            save_stg_as_mci(model(), stem + ".mci");
        }
        reset_step();
        if (run_stopped())
            return false;
        StepClock clock(step_times(), STEP_MIN_COST);
        SatProblem::min_cost_search();
    }
    step_times_.print(steps);
    return !run_stopped();
}

bool EncodingResolutionTask::min_cost_search()
{
    if (!ResolutionTaskBase::min_cost_search())
        return false;
    confirm_no_cores_left();
    if (!cores_.empty() || unconfirmed_) {
        report_warning("failed to resolve some of the encoding conflicts");
        return false;
    }
    return save_stg_as_g(model(), kFinalStgFile) && save_stg_as_mci(model(), kFinalPrefixFile);
}
