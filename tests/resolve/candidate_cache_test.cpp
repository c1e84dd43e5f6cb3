/*
 * Checks that a cache of signal insertions stays sorted and free of duplicates when records are
 * merged into it, and that its listing follows the selected view. The fixture loads a small STG
 * and builds insertion records around two of its transitions. One test fills, merges, trims and
 * clears the cache; the other picks some of the cached pointers as useful, switches between the
 * views, and then changes the records to see that choice dropped.
 */
#include "resolve/candidate_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "formats/pnml_input.h"

namespace {

// The input owns the prefix that a and b point into, so the fixture has to outlive both pointers.
// Either stays null if the net has no transition of that name, which a test has to check before
// building records.
struct CacheRecords {
    CacheRecords()
        : input(read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/code/csc4.pnml"))
    {
        for (StgTransition* t : std::get<StgPrefix>(*input).transitions) {
            if (t->name == "a+")
                a = t;
            if (t->name == "b+")
                b = t;
        }
    }
    SignalInsertion after(StgTransition* t) const
    {
        // Takes only the first output place, so the transition needs a non-empty postset.
        return SignalInsertion::after(t, {t->postset[0]});
    }
    SignalInsertion general() const { return SignalInsertion::general({a}, BitVector(1), {b}); }

    LoadedInputPtr input;
    StgTransition* a = nullptr;
    StgTransition* b = nullptr;
};

TEST(CandidateCache, MergeSortsKeepsEqualRecordsOnceAndListsThemAll)
{
    CacheRecords f;
    ASSERT_NE(f.a, nullptr);
    ASSERT_NE(f.b, nullptr);
    CandidateCache cache;
    EXPECT_FALSE(cache.computed());
    std::vector<std::unique_ptr<SignalInsertion>> records;
    records.push_back(std::make_unique<SignalInsertion>(f.after(f.b)));
    cache.assign(std::move(records));
    ASSERT_TRUE(cache.computed());

    // Four records meet here, the one assigned above and three given out of order, but after b+
    // occurs twice, so three remain.
    cache.merge({f.general(), f.after(f.a), f.after(f.b)});
    ASSERT_EQ(cache.all().size(), 3u);
    EXPECT_TRUE(SignalInsertion::less(*cache.all()[0], *cache.all()[1]));
    EXPECT_TRUE(SignalInsertion::less(*cache.all()[1], *cache.all()[2]));
    EXPECT_EQ(cache.all()[2]->kind, INSERT_GENERAL);
    EXPECT_EQ(cache.listed(), cache.all());

    cache.drop_trailing_general();
    ASSERT_EQ(cache.all().size(), 2u);
    EXPECT_NE(cache.all()[1]->kind, INSERT_GENERAL);
    cache.clear();
    EXPECT_FALSE(cache.computed());
    EXPECT_TRUE(cache.all().empty());
}

TEST(CandidateCache, TheUsefulViewListsTheChosenCandidatesUntilTheRecordsChange)
{
    CacheRecords f;
    CandidateCache cache;
    cache.merge({f.after(f.a), f.after(f.b), f.general()});
    // A copy, so the later comparisons do not depend on what the cache lists by then.
    const std::vector<SignalInsertion*> all = cache.all();
    cache.set_useful({all[0], all[2]});
    EXPECT_EQ(cache.listed(), all);

    cache.show(CandidateCache::View::kUseful);
    EXPECT_EQ(cache.listed(), (std::vector<SignalInsertion*>{all[0], all[2]}));
    EXPECT_EQ(cache.all(), all);
    cache.show(CandidateCache::View::kAll);
    EXPECT_EQ(cache.listed(), all);

    // A change of the records drops the useful list, which pointed into
    // them, and shows all of them.
    cache.show(CandidateCache::View::kUseful);
    cache.drop_trailing_general();
    EXPECT_EQ(cache.view(), CandidateCache::View::kAll);
    EXPECT_TRUE(cache.useful().empty());
    EXPECT_EQ(cache.listed().size(), 2u);
}

}  // namespace
