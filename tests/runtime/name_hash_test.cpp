/*
 * Pins option_name_hash to fixed 32-bit results for a few short texts, so a change that alters
 * them fails here.
 */
#include <gtest/gtest.h>

#include "runtime/name_hash.h"

namespace {

TEST(OptionNameHash, KnownValues)
{
    struct Case {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 12345u},
        {"a", 2186251530u},
        {"mode", 22124930u},
        {"verbosity", 76952255u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(option_name_hash(c.text), c.hash) << c.text;
}

}  // namespace
