// The mutex relation and the choice of one step on small prefixes.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "formats/pnml_input.h"
#include "resolve/choice_constraints.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/insertion_relations.h"
#include "resolve/mutex_relation.h"
#include "resolve/transformation_text.h"
#include "resolve_options.h"
#include "runtime/verbosity.h"

namespace {

LoadedInputPtr load(const char* name)
{
    return read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + name);
}

// Looks only at the edges listed at a, so symmetry has to be tested by asking both ways round. The
// arguments are positions in the relation's vertex list.
bool joined(const MutexRelation& relation, uint32_t a, uint32_t b)
{
    for (const SccVertex* w : relation.vertices[a]->out_neighbours)
        if (static_cast<uint32_t>(w->number) == b)
            return true;
    return false;
}

TEST(MutexRelation, SymmetricWithoutLoopsAndDumpedAtVerbosityFour)
{
    for (const char* file : {"code/csc4.pnml", "resolve/two_outputs.pnml", "pnml/cycle4.pnml"}) {
        LoadedInputPtr input = load(file);
        ASSERT_TRUE(input);
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        Options options = resolve_options();
        options.concurrent_insertions = 2;
        EncodingResolutionTask task(prefix, options, resolve_coefficients());
        // The verbosity is global, so it is raised only around the call whose output is captured
        // and put back before any check can leave the test.
        const uint32_t saved = g_verbosity;
        g_verbosity = 4;
        testing::internal::CaptureStderr();
        task.build_mutex_relation();
        const std::string err = testing::internal::GetCapturedStderr();
        g_verbosity = saved;
        const auto& candidates = task.candidate_insertions();
        const uint32_t n = static_cast<uint32_t>(candidates.size());
        // There is one vertex for each candidate, and the loops below use the same position for
        // both lists.
        ASSERT_EQ(task.candidate_mutex_relation().vertices.size(), n);
        uint32_t ends = 0;
        for (uint32_t i = 0; i < n; ++i) {
            // Freedom from loops also matters to the next test, which asks about pairs made of the
            // same position twice.
            EXPECT_FALSE(joined(task.candidate_mutex_relation(), i, i)) << file;
            for (uint32_t j = 0; j < n; ++j) {
                EXPECT_EQ(joined(task.candidate_mutex_relation(), i, j),
                          joined(task.candidate_mutex_relation(), j, i))
                    << file;
                // Dependent records are always joined.
                if (i != j && !insertions_independent(*candidates[i], *candidates[j])) {
                    EXPECT_TRUE(joined(task.candidate_mutex_relation(), i, j))
                        << file << ": " << insertion_text(*candidates[i]) << " / "
                        << insertion_text(*candidates[j]);
                }
            }
            // Every edge is listed at both of its ends, so the neighbour counts add up to twice
            // the number of edges. Edges 0-1 and 1-2 give 1 + 2 + 1 = 4 ends, and the header has
            // to say 2.
            ends += static_cast<uint32_t>(
                task.candidate_mutex_relation().vertices[i]->out_neighbours.size());
        }
        const std::string header = "\nMutex relation: |V|=" + std::to_string(n) +
                                   " |E|=" + std::to_string(ends / 2) + ":\n";
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and leaves the rest of the dump open.
        EXPECT_EQ(err.rfind(header, 0), 0u) << file << "\n" << err;
    }
}

TEST(Choice, SuggestionIsCompatibleAndFreeOfMutexEdges)
{
    LoadedInputPtr input = load("resolve/two_outputs.pnml");
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    Options options = resolve_options();
    options.concurrent_insertions = 2;
    options.all_solutions = 10;
    EncodingResolutionTask task(prefix, options, resolve_coefficients());
    const uint32_t saved = g_verbosity;
    g_verbosity = 4;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(task.run());
    const std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = saved;
    EXPECT_NE(err.find("\nCover statistics: |cover|="), std::string::npos);
    const auto& candidates = task.candidate_insertions();
    ASSERT_FALSE(task.solutions().empty());
    for (const auto& s : task.solutions().items) {
        const auto& solution = static_cast<const ResolutionSolution&>(*s);
        ASSERT_TRUE(solution.is_insertion());
        // Alternative 1 holds the insertions. Reading it from a solution that holds something else
        // would throw, hence the assertion before it.
        const auto& list = std::get<1>(solution.transformation);
        std::vector<const SignalInsertion*> chosen;
        std::vector<uint32_t> positions;
        for (const SignalInsertion& r : list) {
            chosen.push_back(&r);
            // The solution carries its own records, so their positions are found by binary search
            // in the sorted candidates. That gives the right position only because a chosen record
            // equals one of the candidates.
            positions.push_back(static_cast<uint32_t>(transformation_lower_bound(candidates, r) -
                                                      candidates.begin()));
        }
        EXPECT_TRUE(insertions_compatible(chosen));
        // Pairs with a equal to b are included and pass because the relation has no loops.
        for (uint32_t a : positions)
            for (uint32_t b : positions)
                EXPECT_FALSE(joined(task.candidate_mutex_relation(), a, b));
    }
}

}  // namespace
