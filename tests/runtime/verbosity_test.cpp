/*
 * Checks that print_verbose writes to standard error once g_verbosity has reached the level of the
 * message, whether the text comes as a format, a string or a callable. LevelScope changes the
 * shared level and restores it on leaving the scope, and printed_at wraps it around a capture so
 * that one printing function can be run at many levels.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/verbosity.h"

namespace {

// Sets the level for one test and puts the old one back.
struct LevelScope {
    // The member initialiser runs before the constructor body, so this holds the old level.
    uint32_t saved = g_verbosity;
    explicit LevelScope(uint32_t level) { g_verbosity = level; }
    ~LevelScope() { g_verbosity = saved; }
};

std::string printed_at(uint32_t level, void (*print)())
{
    LevelScope scope(level);
    testing::internal::CaptureStderr();
    print();
    return testing::internal::GetCapturedStderr();
}

TEST(Verbosity, EachFormOfTheTextAppearsFromItsLevelOn)
{
    // The lambda captures nothing, which lets it convert to the plain function pointer printed_at
    // takes.
    void (*const print)() = [] {
        print_verbose(2, "\nformatted %u", 2u);
        print_verbose(3, std::string("\ntext"));
        print_verbose(4, [] { return std::string("\nbuilt"); });
        print_verbose(0, "\nalways");
    };
    // Level 1 falls between two messages and 9 lies above them all, so the levels act as
    // thresholds and need not match exactly.
    const struct {
        uint32_t level;
        const char* expected;
    } cases[] = {
        {0, "\nalways"},
        {1, "\nalways"},
        {2, "\nformatted 2\nalways"},
        {3, "\nformatted 2\ntext\nalways"},
        {4, "\nformatted 2\ntext\nbuilt\nalways"},
        {9, "\nformatted 2\ntext\nbuilt\nalways"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed_at(c.level, print), c.expected) << "verbosity " << c.level;
}

TEST(Verbosity, BelowItsLevelTheTextIsNotBuilt)
{
    LevelScope scope(3);
    int built = 0;
    testing::internal::CaptureStderr();
    // The callable counts its own calls, so zero shows that it was not run, which empty output
    // alone would not prove.
    print_verbose(4, [&] {
        ++built;
        return std::string("x");
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(built, 0);
}

// A formatted message is cut at 9,999 characters as format_message cuts it;
// a text is written whole.
TEST(Verbosity, FormattedMessagesAreCutAndTextsAreNot)
{
    LevelScope scope(1);
    const std::string big(20000, 'x');
    testing::internal::CaptureStderr();
    print_verbose(1, "%s", big.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr().size(), 9999u);
    testing::internal::CaptureStderr();
    print_verbose(1, big);
    print_verbose(1, [&] { return big; });
    // Both the string and the callable's result come out whole, 40,000 characters together.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), big + big);
}

}  // namespace
