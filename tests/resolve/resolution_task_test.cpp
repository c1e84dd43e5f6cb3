/*
 * Runs encoding resolution tasks on small PNML nets and checks what they warn about, cache, record
 * and report. A task is built over a loaded prefix; insertions and reductions are registered with
 * it, and their instances are computed in batches when first asked for. Solutions are read back
 * from a solver model, through selection literals for the candidates and bit literals for the cost
 * terms. The closing messages depend on whether conflict cores are left.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/pnml_input.h"
#include "formats/stderr_capture.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/transformation_text.h"
#include "probed_resolution_task.h"
#include "resolve_options.h"
#include "runtime/verbosity.h"

namespace {

LoadedInputPtr load(const char* name)
{
    return read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/code/" + name);
}

// Finds a transition by its exact name and returns null when there is none; the tests use the
// result unchecked, so the names must exist in the loaded net.
StgTransition* transition_named(StgPrefix& prefix, const char* name)
{
    for (StgTransition* t : prefix.transitions)
        if (t->name == name)
            return t;
    return nullptr;
}

TEST(ResolutionTask, DummyCutoffsGiveTheUnreliabilityWarning)
{
    LoadedInputPtr input = load("dummy_cutoff.pnml");
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    // The task is built inside the captured call because its constructor is what prints the
    // warning.
    std::string err = capture_stderr(
        [&] { EncodingResolutionTask task(prefix, resolve_options(), resolve_coefficients()); });
    EXPECT_EQ(err, "\nWarning: there are dummy cut-offs; the result will not be reliable\n");
    EXPECT_EQ(g_exit_status, STATUS_WARNING);

    LoadedInputPtr clean = load("csc4.pnml");
    ASSERT_TRUE(clean);
    err = capture_stderr([&] {
        EncodingResolutionTask task(std::get<StgPrefix>(*clean), resolve_options(),
                                    resolve_coefficients());
    });
    EXPECT_EQ(err, "");
    // The status is expected to be OK here although the first half of the test ended with a
    // warning status.
    EXPECT_EQ(g_exit_status, STATUS_OK);
}

TEST(ResolutionTask, InstancesAreComputedOnceInABatchAndAgainAfterClearing)
{
    LoadedInputPtr input = load("csc4.pnml");
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    EncodingResolutionTask task(prefix, resolve_options(), resolve_coefficients());
    StgTransition* a_plus = transition_named(prefix, "a+");
    StgTransition* b_minus = transition_named(prefix, "b-");
    SignalInsertion after = SignalInsertion::after(a_plus, {a_plus->postset[0]});
    SignalInsertion before = SignalInsertion::before(b_minus, {b_minus->preset[0]});
    const SignalInsertion* key = task.register_insertion(after);
    // Registering an equal record again gives back the same stored key, so keys can be compared by
    // address.
    EXPECT_EQ(task.register_insertion(after), key);
    task.register_insertion(before);
    // Registration alone computes nothing; the batch counter moves when instances are first
    // requested.
    EXPECT_EQ(task.instance_batch_count(), 0u);

    // At this verbosity the batch lists its instances on stderr, which shows that asking for one
    // record also computed the other registered one.
    g_verbosity = 6;
    const InsertionInstanceList* first = nullptr;
    std::string err = capture_stderr([&] { first = &task.insertion_instances(after); });
    g_verbosity = 0;
    // Both registered records in one batch, in transformation order.
    EXPECT_EQ(err,
              "\nInstances of a+|:\n  Instance of a+|: base event: e0(a+)"
              "\nInstances of |b-:\n  Instance of |b-: conditions: c3(p3)");
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ((*first)[0].insertion, key);
    EXPECT_EQ(task.instance_batch_count(), 1u);
    const InsertionInstanceList* second = &task.insertion_instances(before);
    // The count stays at 1 because the first request already covered this record.
    EXPECT_EQ(task.instance_batch_count(), 1u);
    EXPECT_EQ(&task.insertion_instances(after), first);

    // A record asked for without registration is registered on the fly.
    SignalInsertion concurrent = SignalInsertion::concurrent(a_plus, true, b_minus);
    EXPECT_EQ(task.insertion_instances(concurrent).size(), 2u);
    EXPECT_EQ(task.instance_batch_count(), 2u);
    // A later batch must not move earlier lists: callers hold pointers to them across requests.
    EXPECT_EQ(&task.insertion_instances(before), second);

    // Clearing drops the registrations along with the instances. The next request therefore
    // registers its record again and starts a third batch, and the count of registered insertions
    // is 1, not 3.
    task.clear_candidate_caches();
    EXPECT_EQ(task.registered_insertion_count(), 0u);
    EXPECT_EQ(task.insertion_instances(after).size(), 1u);
    EXPECT_EQ(task.instance_batch_count(), 3u);
    EXPECT_EQ(task.registered_insertion_count(), 1u);

    ConcurrencyReduction r{{a_plus}, false, b_minus};
    task.register_reduction(r);
    ConcurrencyReduction marked = r;
    marked.marked = true;
    // The marked flag is not part of a reduction's key, so both forms share one registration.
    EXPECT_EQ(task.register_reduction(marked), task.register_reduction(r));
    EXPECT_TRUE(task.reduction_instances(r).empty());  // a+ precedes every b-
}

TEST(ResolutionTask, RecordedSolutionTakesTheChosenCandidatesAndTheModelTerms)
{
    LoadedInputPtr input = load("csc4.pnml");
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    Options options = resolve_options();
    options.min_cost = true;
    ProbedResolutionTask task(prefix, options, resolve_coefficients());
    StgTransition* a_plus = transition_named(prefix, "a+");
    StgTransition* b_plus = transition_named(prefix, "b+");
    std::vector<SignalInsertion> candidates;
    for (StgTransition* t : {a_plus, b_plus})
        candidates.push_back(SignalInsertion::after(t, {t->postset[0]}));
    candidates.push_back(SignalInsertion::concurrent(a_plus, false, b_plus));
    // Candidates get their selection literals in list order: 0 is the insertion after a+, 1 the
    // one after b+, 2 the concurrent one.
    task.set_candidates_for_test(candidates);

    LiteralVector selection;
    task.solution_literals(selection);
    ASSERT_EQ(selection.size(), 3u);
    EXPECT_NE(selection[0], selection[1]);
    LiteralVector again;
    task.solution_literals(again);
    // Asking again must return the same literal for a candidate, otherwise a model could not be
    // matched to the choice made earlier.
    EXPECT_EQ(again[2], selection[2]);

    StepCostTerms terms;
    // Delay is the number of true literals, while the logic and conflict bits form binary numbers
    // with the lowest bit first. With candidates 0 and 2 chosen, delay has two true literals out
    // of three and gives 2, logic 1,0,1 gives 5, and csc 1,1 gives 3.
    terms.delay = {LIT_TRUE, selection[1], selection[0]};
    terms.logic_bits = {LIT_TRUE, LIT_FALSE, LIT_TRUE};
    terms.lock = {LIT_FALSE, LIT_TRUE};  // a (input) not locked, b locked
    // The final lock number is this base plus the weight of the unlocked signal: 5 + 2 = 7.
    terms.base_lock_number = 5;
    task.set_cost_terms_for_test(terms);
    CoreConflictCounts counts;
    counts.csc_bits = {LIT_TRUE, selection[0]};
    counts.usc_bits = {selection[1]};
    task.set_conflict_counts_for_test(counts);
    ASSERT_TRUE(task.solve_with({selection[0], selection[1].negated(), selection[2]}));
    task.record_solution();
    // Recording the same model a second time must leave a single solution.
    task.record_solution();
    ASSERT_EQ(task.solutions().size(), 1u);
    // The cast is unchecked and relies on the task creating solutions of the kind that carries
    // core counts.
    const auto& s = static_cast<const ResolutionSolutionWithCores&>(*task.solutions().items[0]);
    ASSERT_TRUE(s.is_insertion());
    EXPECT_EQ(s.transformation_text(), "a+|, a+ -||-> b+");
    EXPECT_EQ(s.delay, 2u);
    EXPECT_EQ(s.logic, 5u);
    EXPECT_EQ(s.lock, 7u);
    EXPECT_EQ(s.csc, 3u);
    EXPECT_EQ(s.usc, 0u);
    // 8*3 + 4*0 + 2*2 + 1*5 + 4*1 + 8*1 + 50*7
    EXPECT_EQ(s.total_cost(), 395u);
}

TEST(ResolutionTask, NegativeMessageCountsAppliedSteps)
{
    LoadedInputPtr input = load("csc4.pnml");
    ASSERT_TRUE(input);
    EncodingResolutionTask task(std::get<StgPrefix>(*input), resolve_options(),
                                resolve_coefficients());
    // No cores have been computed yet, so the empty core list reads as all conflicts resolved.
    // After compute_cores the same call reports that no progress is possible.
    EXPECT_EQ(
        task.negative_message(),
        "all conflicts resolved (0 signal insertion(s) and 0 concurrency reduction(s) applied)");
    testing::internal::CaptureStderr();
    task.compute_cores();
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(task.cores().empty());
    EXPECT_EQ(
        task.negative_message(),
        "cannot make further progress (0 signal insertion(s) and 0 concurrency reduction(s) applied)");
    // Two insertions and one reduction applied, a core left.
    EXPECT_EQ(
        resolution_outcome_message(true, 2, 1),
        "cannot make further progress (2 signal insertion(s) and 1 concurrency reduction(s) applied)");
    // Dropping candidates is also valid when the task has none.
    task.drop_trailing_candidates();
    EXPECT_FALSE(task.has_candidate_insertions());
}

}  // namespace
