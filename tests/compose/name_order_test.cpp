/*
 * Checks name sorting and name lookup on thousands of random names by comparing them with the
 * standard library: std::stable_sort for the order that finalise gives and std::map for NameTable.
 * The generators have fixed seeds, so a failing name comes up again in the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "compose/duplicate_places.h"
#include "compose/name_table.h"

namespace {

// Names over a small alphabet, so that equal names, equal lengths and long
// shared beginnings are common.
std::string random_name(std::mt19937& random)
{
    static const char letters[] = "ab<,>+";
    // Lengths run from 0 to 20, so the empty name is among the cases.
    std::string name(random() % 21, 'a');
    for (char& c : name)
        c = letters[random() % 6];
    // About a third of the longer names start with ten a's, so a comparison that stops after the
    // first few bytes gets them wrong.
    if (random() % 3 == 0 && name.size() > 10)
        std::fill(name.begin(), name.begin() + 10, 'a');
    return name;
}

// Length decides first and bytes only between equal lengths, so "b" sorts before "aa".
bool name_less(const StgPlace* a, const StgPlace* b)
{
    if (a->name.size() != b->name.size())
        return a->name.size() < b->name.size();
    return std::memcmp(a->name.data(), b->name.data(), a->name.size()) < 0;
}

TEST(NameOrder, FinaliseOrdersLikeAStableSortByName)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        StgNet net;
        for (int i = 0; i < 300; ++i) {
            StgPlace* p = new StgPlace;
            p->name = random_name(random);
            add_place(net, p);
        }
        // Taken before finalise reorders net.places. The lists hold pointers, so two places of the
        // same name that swapped their order of insertion would fail the comparison.
        std::vector<StgPlace*> expected = net.places;
        std::stable_sort(expected.begin(), expected.end(), name_less);
        finalise(net);
        ASSERT_EQ(net.places, expected);
        for (uint32_t i = 0; i < net.places.size(); ++i)
            EXPECT_EQ(net.places[i]->index, i);
    }
}

TEST(NameOrder, NameTableAgreesWithAMap)
{
    std::mt19937 random(11);
    std::vector<std::unique_ptr<StgPlace>> places;
    std::vector<std::unique_ptr<Signal>> signals;
    std::map<std::string, const void*> taken;
    NameTable table(0);  // grows many times
    for (int i = 0; i < 3000; ++i) {
        const std::string name = random_name(random);
        // Signals and places take turns in one table, so a name held by one kind is refused to the
        // other.
        if (i % 2) {
            signals.push_back(std::make_unique<Signal>(name, SIGNAL_INPUT));
            const bool entered = table.enter(signals.back().get());
            EXPECT_EQ(entered, !taken.count(name)) << name;
            if (entered)
                taken[name] = signals.back().get();
        } else {
            places.push_back(std::make_unique<StgPlace>());
            places.back()->name = name;
            const bool entered = table.enter(places.back().get());
            EXPECT_EQ(entered, !taken.count(name)) << name;
            if (entered)
                taken[name] = places.back().get();
        }
        const std::string probe = random_name(random);
        auto it = taken.find(probe);
        EXPECT_EQ(table.find(probe), it == taken.end() ? nullptr : it->second) << probe;
    }
    for (const auto& s : signals) {
        // False for a signal whose name was already taken when it was entered.
        if (taken[s->name] == s.get()) {
            EXPECT_EQ(table.find_signal(s->name), s.get());
        }
    }
    for (const auto& p : places) {
        if (taken[p->name] == p.get()) {
            // The name is in the table but belongs to a place, so the lookup for signals must give
            // null.
            EXPECT_EQ(table.find_signal(p->name), nullptr);
        }
    }
}

}  // namespace
