/*
 * Exercises the limits and lifetime of the BDD manager: fatal errors, the highest variable index,
 * handles destroyed after it, silent garbage collection and reference counting. Functions are
 * built through the handles, while collections and node counts are read straight from the BuDDy
 * library beneath. Cases that end the process run as death tests, so the exit happens in a child
 * process.
 */
#include <gtest/gtest.h>

#include <bdd.h>
#undef bdd_init
#undef bdd_ithvar
#undef bdd_nithvar

#include <cstdlib>
#include <random>
#include <string>

#include "boolean/bdd_handle.h"
#include "boolean/bdd_manager.h"

namespace {

using namespace kxbdd;
using testing::Eq;
using testing::ExitedWithCode;

// Made before any manager exists, so it is destroyed after the manager.
BddHandle g_static_handle;

// Collects first, so the count covers only nodes that are still referenced.
int live_nodes_after_collection()
{
    ::bdd_gbc();
    return ::bdd_getnodenum();
}

// Covers an index past the highest one, a cofactor by a disjunction, which is no cube, and an
// empty handle as operand.
TEST(BddManagerDeathTest, FatalErrorsWriteOneLineAndExitWithFive)
{
    EXPECT_EXIT(BddHandle::variable(65534), ExitedWithCode(5),
                Eq("\nError: internal error in BDD manager\n"));
    EXPECT_EXIT(bdd_cofactor(BddHandle::variable(1),
                             bdd_or(BddHandle::variable(1), BddHandle::variable(2))),
                ExitedWithCode(5), Eq("\nError: an invalid argument provided to a BDD function\n"));
    EXPECT_EXIT(bdd_and(BddHandle(), BddHandle::variable(1)), ExitedWithCode(5),
                Eq("\nError: an invalid argument provided to a BDD function\n"));
}

TEST(BddManagerDeathTest, HighestVariableIndexIsValid)
{
    EXPECT_EXIT(
        {
            BddHandle x = BddHandle::variable(kBddMaxVariableIndex);
            exit(x.top_index() == kBddMaxVariableIndex && bdd_variable_count() == 65534 ? 0 : 1);
        },
        ExitedWithCode(0), Eq(""));
}

TEST(BddManagerDeathTest, HandlesOutlivingTheManagerAreHarmless)
{
    // The exit call runs the static destructors, so the handle is released when the manager is
    // already gone. That must neither print nor change the exit code.
    EXPECT_EXIT(
        {
            g_static_handle = bdd_xor(BddHandle::variable(0), BddHandle::variable(1));
            exit(0);
        },
        ExitedWithCode(0), Eq(""));
}

TEST(BddManager, GarbageCollectionPrintsNothing)
{
    // Has the manager running with the variables in place before the library's statistics are
    // read.
    BddHandle::variable(19);
    bddStat before;
    ::bdd_stats(&before);
    testing::internal::CaptureStdout();
    std::mt19937 rng(1);
    for (int round = 0; round < 40; ++round) {
        BddHandle f = BddHandle::constant(false);
        for (int k = 0; k < 300; ++k) {
            BddHandle term = BddHandle::constant(true);
            for (int i = 0; i < 20; ++i) {
                unsigned pick = rng() % 3;
                if (pick < 2) {
                    BddHandle x = BddHandle::variable(static_cast<unsigned>(i));
                    term = bdd_and(term, pick ? x : bdd_not(x));
                }
            }
            f = bdd_xor(f, term);
        }
    }
    std::string out = testing::internal::GetCapturedStdout();
    bddStat after;
    ::bdd_stats(&after);
    // Without a collection during the loop, the silence checked next would prove nothing.
    EXPECT_GT(after.gbcnum, before.gbcnum);
    EXPECT_EQ(out, "");
}

TEST(BddManager, SaturatedReferenceCountKeepsTheNode)
{
    BddHandle a = BddHandle::variable(30), b = BddHandle::variable(31), c = BddHandle::variable(32);
    // Ten references are counted down to zero and the node is collected. With 1100 the count
    // reaches its ceiling, can no longer be counted down, and the node stays.
    for (int copies : {10, 1100}) {
        int base = live_nodes_after_collection();
        {
            // A function not built before, so its node is new.
            BddHandle f = bdd_and(bdd_xor(a, b), copies == 10 ? c : bdd_not(c));
            std::vector<BddHandle> held(static_cast<size_t>(copies), f);
        }
        int after = live_nodes_after_collection();
        if (copies == 10)
            EXPECT_EQ(after, base);
        else
            EXPECT_GT(after, base);
    }
}

}  // namespace
