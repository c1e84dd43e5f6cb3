// The screen before the per-item rounds of method 2 against the items'
// own instances solved one by one: it finds no item exactly when no item's
// instance is satisfiable (-U, -C, -N), and a screen that gives way leaves
// the task as it was, so that its search still finds the conflict.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "check/csc_checker.h"
#include "check/normalcy_checker.h"
#include "check/usc_checker.h"
#include "check_options.h"
#include "formats/pnml_input.h"
#include "generated_code_nets.h"
#include "runtime/exit_status.h"

namespace {

enum Kind { USC, CSC, NORMALCY };

std::unique_ptr<CodeConflictProblem> make_task(Kind kind, StgPrefix& prefix, int inclusion)
{
    Options options = check_options(1, 2);
    options.inclusion_constraints = inclusion;
    if (kind == USC)
        return std::make_unique<UscChecker>(prefix, options);
    if (kind == CSC)
        return std::make_unique<CscChecker>(prefix, options);
    return std::make_unique<NormalcyChecker>(prefix, options);
}

// Whether some item's instance, built and solved on its own, is satisfiable.
bool some_item_satisfiable(Kind kind, StgPrefix& prefix, int inclusion)
{
    auto probe = make_task(kind, prefix, inclusion);
    for (int32_t item = probe->first_item_index(); item < probe->end_item_index(); ++item) {
        auto task = make_task(kind, prefix, inclusion);
        if (task->solve_item_instance(item))
            return true;
    }
    return false;
}

// Compares the screen with the items one by one; returns whether some item
// is satisfiable, or -1 when the net is not searched (normalcy settled by
// its hypotheses).
int compare_screen(Kind kind, StgPrefix& prefix, int inclusion, uint32_t first_radius,
                   int64_t near_propagations)
{
    g_exit_status.store(0);
    auto task = make_task(kind, prefix, inclusion);
    if (kind == NORMALCY && (g_exit_status.load() != 0 ||
                             static_cast<NormalcyChecker&>(*task).hypotheses().early_kind !=
                                 NORMALCY_NO_EARLY_VIOLATION)) {
        g_exit_status.store(0);
        return -1;
    }
    const bool expected = some_item_satisfiable(kind, prefix, inclusion);
    const bool no_items = task->first_item_index() >= task->end_item_index();
    CodeConflictProblem::ItemScreen screen = task->screen_items({first_radius, near_propagations});
    EXPECT_NE(screen, CodeConflictProblem::ItemScreen::kStopped);
    EXPECT_EQ(screen == CodeConflictProblem::ItemScreen::kNoItem, !expected && !no_items);
    if (screen == CodeConflictProblem::ItemScreen::kSomeItem) {
        // Given back untouched: the per-item search runs as without a screen.
        const CodeConflictProblem& given_back = *task;
        EXPECT_EQ(given_back.formula().num_variables(), 0u);
        EXPECT_TRUE(given_back.configurations().empty());
        EXPECT_EQ(task->current_item(), -1);
        EXPECT_EQ(task->solve_once(), expected);
    }
    if (screen == CodeConflictProblem::ItemScreen::kNoItem) {
        // The statistics after the run are those of the screen's formula.
        char* text = nullptr;
        size_t size = 0;
        FILE* stream = open_memstream(&text, &size);
        task->print_solver_statistics(stream);
        fclose(stream);
        EXPECT_EQ(std::string(text).find("Var/Cl/Lit\t\t\t0/0/0"), std::string::npos) << text;
        free(text);
    }
    EXPECT_LT(g_exit_status.load(), uint32_t(STATUS_ERROR));
    g_exit_status.store(0);
    return expected ? 1 : 0;
}

TEST(ItemScreen, AgreesWithTheItemsOnFixtures)
{
    const char* files[] = {"code/choice.pnml",        "code/csc4.pnml",
                           "code/two_conflicts.pnml", "code/dummy_cutoff.pnml",
                           "normalcy/other.pnml",     "normalcy/mixed.pnml"};
    for (const char* file : files) {
        LoadedInputPtr input = read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + file);
        ASSERT_TRUE(input) << file;
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        for (Kind kind : {USC, CSC, NORMALCY})
            for (int inclusion : {0, 1})
                for (uint32_t radius : {0u, 2u})
                    // A budget of 0 sends every item that needs a decision
                    // to its neighbourhood's own clauses.
                    for (int64_t budget : {int64_t{0}, int64_t{1000}}) {
                        SCOPED_TRACE(testing::Message()
                                     << file << " kind " << kind << " inclusion " << inclusion
                                     << " radius " << radius << " budget " << budget);
                        compare_screen(kind, prefix, inclusion, radius, budget);
                    }
    }
}

TEST(ItemScreen, AgreesWithTheItemsOnGeneratedNets)
{
    int verdicts[2] = {0, 0};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        GeneratedNet net(seed, 3, 6, seed % 2 == 0);
        for (Kind kind : {USC, CSC, NORMALCY}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " kind " << kind);
            // The search starts from the items' own variables or two steps
            // on, with or without the neighbourhood's own clauses first.
            int found =
                compare_screen(kind, net.prefix, 0, seed % 4 < 2 ? 0 : 2, seed % 2 == 0 ? 0 : 1000);
            if (found >= 0)
                ++verdicts[found];
        }
    }
    // Both verdicts occur.
    EXPECT_GT(verdicts[0], 5);
    EXPECT_GT(verdicts[1], 5);
}

}  // namespace
