/*
 * Tests the bulk operations of StackSet, which must agree with single pushes on membership and
 * order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/stack_set.h"

namespace {

struct Node {
    uint32_t index;
};

// Copies just the first size entries, as the rest of items is not part of the set.
std::vector<uint32_t> held(const StackSet& s)
{
    return std::vector<uint32_t>(s.items.begin(), s.items.begin() + s.size);
}

TEST(StackSetOps, PushAllNewSkipsMembersAndKeepsListOrder)
{
    // c repeats a's index and d's is pushed beforehand, so both are skipped.
    Node a{4}, b{1}, c{4}, d{7};
    std::vector<Node*> nodes{&a, &b, &c, &d};
    StackSet s(8);
    s.push(7);
    s.push_all_new(nodes);
    EXPECT_EQ(held(s), (std::vector<uint32_t>{7, 4, 1}));
}

TEST(StackSetOps, PushAllNewOfAnotherSetSkipsMembers)
{
    StackSet s(8), other(8);
    s.push(3);
    for (uint32_t x : {6u, 3u, 0u})
        other.push(x);
    s.push_all_new(other);
    EXPECT_EQ(held(s), (std::vector<uint32_t>{3, 6, 0}));
    EXPECT_EQ(held(other), (std::vector<uint32_t>{6, 3, 0}));
}

TEST(StackSetOps, RemoveMembersOfKeepsTheOrderOfTheRest)
{
    // The sets differ in range: 5, 9 and 3 lie outside other's.
    StackSet s(10), other(3);
    for (uint32_t x : {5u, 2u, 9u, 0u, 3u})
        s.push(x);
    for (uint32_t x : {2u, 0u})
        other.push(x);
    s.remove_members_of(other);
    EXPECT_EQ(held(s), (std::vector<uint32_t>{5, 9, 3}));
    EXPECT_FALSE(s.contains(2));
    EXPECT_FALSE(s.contains(0));
    EXPECT_TRUE(s.push(2));  // membership bit cleared, so it can come back
}

}  // namespace
