/*
 * Tries wait modes 0 to 3 against exit statuses 0 to 2 and expects should_wait_for_enter to say
 * yes exactly when the two add up to 3 or more.
 */
#include <gtest/gtest.h>

#include "driver/wait_for_enter.h"

namespace {

TEST(WaitForEnter, StatusPlusLevelReachesThree)
{
    // Mode 2 with status 1 gives 3 and waits; mode 1 with status 1 gives 2 and does not.
    struct Case {
        uint32_t wait_mode;
        bool waits_at[3];  // exit status 0, 1, 2
    } cases[] = {
        {0, {false, false, false}},
        {1, {false, false, true}},
        {2, {false, true, true}},
        {3, {true, true, true}},
    };
    for (const Case& c : cases) {
        for (uint32_t status = 0; status < 3; ++status)
            EXPECT_EQ(should_wait_for_enter(status, c.wait_mode), c.waits_at[status])
                << "-w" << c.wait_mode << " status " << status;
    }
}

}  // namespace
