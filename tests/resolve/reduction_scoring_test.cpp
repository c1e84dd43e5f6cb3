// Scoring and applying concurrency reductions in the -R task: the kept
// reductions are exactly those after which (re-unfolded) the conflict is
// gone.
#include <gtest/gtest.h>

#include "formats/pnml_input.h"
#include "model/stg_check.h"
#include "reduction_stgs.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/reunfold.h"
#include "resolve/signal_lock.h"
#include "resolve/transformation_text.h"
#include "resolve_options.h"
#include "unfold/stg_builder.h"

namespace {

// A failed read gives a null pointer, which is why each test asserts the result before taking the
// prefix out of it.
LoadedInputPtr load_cr()
{
    LoadedInputPtr input =
        read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/resolve/cr.pnml");
    if (input)
        check_stg(std::get<StgPrefix>(*input));
    return input;
}

Options reduction_options()
{
    Options o = resolve_options();
    o.use_concurrency_reduction = true;
    return o;
}

// Counts the cores left once the reduction is really carried out, as a check independent of the
// scoring. It works on a copy because re-unfolding changes the net it is given. The reduction
// points at transitions of the original, so same_in first maps them by index to those of the copy.
size_t cores_after(const StgPrefix& prefix, const ConcurrencyReduction& r)
{
    StgPrefix copy;
    copy.copy_from(prefix);
    EXPECT_TRUE(reunfold_after_concurrency_reduction(reduction_stgs::same_in(r, copy), copy,
                                                     unfold_test::options(1)));
    EncodingResolutionTask task(copy, reduction_options(), resolve_coefficients());
    task.compute_cores();
    return task.cores().size();
}

TEST(ReductionScoring, KeptExactlyWhenTheReducedStgHasNoConflictLeft)
{
    LoadedInputPtr input = load_cr();
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    EncodingResolutionTask task(prefix, reduction_options(), resolve_coefficients());
    task.compute_cores();
    ASSERT_EQ(task.cores().size(), 1u);
    std::vector<std::string> kept;
    // Each kept reduction must leave no conflict of either kind, and its lock term must equal
    // lock_number computed directly on the prefix with the same instances.
    for (const auto& s : task.score_reductions()) {
        const auto& solution = static_cast<const ResolutionSolutionWithCores&>(*s);
        const ConcurrencyReduction& r = std::get<ConcurrencyReduction>(solution.transformation);
        kept.push_back(reduction_to_string(r));
        EXPECT_EQ(solution.csc, 0u);
        EXPECT_EQ(solution.usc, 0u);
        EXPECT_EQ(solution.lock, lock_number(prefix, &r, &task.reduction_instances(r)));
    }
    // The second opinion: every candidate, kept or not, is applied to its own copy. Of the two
    // candidates only one leaves no cores, and the comparison below also fixes the order.
    std::vector<std::string> resolving;
    const std::vector<const ConcurrencyReduction*>& candidates = task.candidate_reductions();
    EXPECT_EQ(candidates.size(), 2u);
    for (const ConcurrencyReduction* r : candidates)
        if (cores_after(prefix, *r) == 0)
            resolving.push_back(reduction_to_string(*r));
    EXPECT_EQ(kept, resolving);
    EXPECT_EQ(kept, std::vector<std::string>{"s+ --> b-"});
}

TEST(ReductionScoring, ZeroWeightsGiveZeroTermsAndTheFirstCandidateIsRecorded)
{
    LoadedInputPtr input = load_cr();
    ASSERT_TRUE(input);
    // Only these four weights are cleared; the others stay as resolve_coefficients sets them, so
    // the total of 0 also requires that no other term adds to the cost.
    CostCoefficients c = resolve_coefficients();
    c.coeff_delay = 0;
    c.coeff_logic = 0;
    c.coeff_non_locked_signals = 0;
    c.coeff_seq_insertions = 0;
    EncodingResolutionTask task(std::get<StgPrefix>(*input), reduction_options(), c);
    task.compute_cores();
    std::vector<std::unique_ptr<ResolutionSolution>> scored = task.score_reductions();
    ASSERT_EQ(scored.size(), 1u);
    EXPECT_EQ(scored[0]->delay, 0u);
    EXPECT_EQ(scored[0]->logic, 0u);
    EXPECT_EQ(scored[0]->lock, 0u);
    EXPECT_EQ(scored[0]->total_cost(), 0u);
    // Scoring returns its solutions to the caller, while this call puts the best one into the
    // task's own list, which is read next.
    task.record_best_reduction();
    ASSERT_EQ(task.solutions().size(), 1u);
    const auto& recorded = static_cast<const ResolutionSolution&>(*task.solutions().items[0]);
    EXPECT_EQ(reduction_to_string(std::get<ConcurrencyReduction>(recorded.transformation)),
              "s+ --> b-");
}

TEST(ReductionScoring, ApplyingReplacesThePrefixAndDropsTheCores)
{
    LoadedInputPtr input = load_cr();
    ASSERT_TRUE(input);
    // A reference into the loaded input, not a copy: the task changes this very object, so the
    // loops below see the reduced net.
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    EncodingResolutionTask task(prefix, reduction_options(), resolve_coefficients());
    task.compute_cores();
    std::vector<std::unique_ptr<ResolutionSolution>> scored = task.score_reductions();
    ASSERT_EQ(scored.size(), 1u);
    task.apply_transformation(*scored[0]);
    // The solutions point at transitions of the net as it was before the step, so they are dropped
    // before the checks go on.
    scored.clear();
    EXPECT_EQ(task.applied_reductions(), 1u);
    EXPECT_TRUE(task.inserted_signal_names().empty());
    EXPECT_TRUE(task.cores().empty());
    EXPECT_FALSE(task.has_candidate_reductions());
    bool found = false;
    // The reduction s+ --> b- shows up in the net as a place named after its source and target.
    for (const StgPlace* p : prefix.places)
        found = found || p->name == "<s+,b->";
    EXPECT_TRUE(found);
    // Events must again be numbered by their position, since other code uses the index to look
    // them up.
    for (size_t i = 0; i < prefix.events.size(); ++i)
        EXPECT_EQ(prefix.events[i]->index, i);
    // The empty list above only shows that the old cores were dropped; searching again shows that
    // the reduced STG has none.
    task.compute_cores();
    EXPECT_TRUE(task.cores().empty());
}

}  // namespace
