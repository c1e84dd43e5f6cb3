/*
 * Holds the option name hash to fixed values and drives OptionMap through set, get, find, copying
 * and iteration. The map tests depend on keys being compared by their characters, on growth that
 * loses no entry, and on iteration in the order of insertion. The last test expects the process to
 * die when get is given a key that was not set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/option_map.h"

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

TEST(OptionMap, KeysCompareByContentNotByPointer)
{
    OptionMap m;
    m.set("verbosity", 3);
    std::string other = "verbosity";  // equal text at another address
    ASSERT_NE(m.find(other.c_str()), m.end());
    EXPECT_EQ(m.get(other.c_str()), 3);
    // Setting through the second pointer must overwrite the entry, so the size stays at one.
    m.set(other.c_str(), 7);
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m.get("verbosity"), 7);
    // One character less or more must miss, so a match on a common prefix is not enough.
    EXPECT_EQ(m.find("verbosit"), m.end());
    EXPECT_EQ(m.find("verbosity2"), m.end());
}

TEST(OptionMap, StartsWithEightBucketsAndKeepsLoadAtMostOne)
{
    OptionMap m;
    EXPECT_EQ(m.bucket_count(), 8u);
    std::vector<std::string> keys;
    // The strings are all made before the first set, so growth of this vector cannot invalidate a
    // c_str() pointer handed to the map.
    for (int i = 0; i < 100; ++i)
        keys.push_back("key" + std::to_string(i));
    for (int i = 0; i < 100; ++i) {
        m.set(keys[i].c_str(), i);
        EXPECT_LE(m.size(), m.bucket_count());
        // At i = 7 eight entries fill eight buckets, a load of exactly one. Growth is therefore
        // due with the ninth entry and not before.
        if (i < 8) {
            EXPECT_EQ(m.bucket_count(), 8u);
        }
    }
    // Every entry is still found after the table grew.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(m.get(keys[i].c_str()), i);
    // Insertion order is kept.
    int expected = 0;
    for (const OptionMap::Entry& e : m)
        EXPECT_EQ(e.value, expected++);
}

TEST(OptionMap, CopiesAreIndependent)
{
    OptionMap a;
    a.set("x", 1);
    OptionMap b = a;
    b.set("x", 2);
    b.set("y", 3);
    EXPECT_EQ(a.get("x"), 1);
    EXPECT_EQ(a.find("y"), a.end());
    EXPECT_EQ(b.get("x"), 2);
    EXPECT_EQ(b.get("y"), 3);
}

TEST(OptionMapDeathTest, GetOfAnAbsentKeyIsACallerError)
{
    OptionMap m;
    m.set("mode", 1);
    // The pattern is searched for in the standard error of the dying process, so the message has
    // to name the missing key.
    EXPECT_DEATH(m.get("nonexistent"), "nonexistent");
}

}  // namespace
