// The stored state of a local configuration gives back the lists it was
// given, whichever form it takes, and two stored states compare equal
// exactly when their lists are equal. Over finished prefixes the states
// are checked against a replay of each local configuration in the net.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "generated_nets.h"
#include "nets.h"
#include "stg_builder.h"
#include "unfold/unfold_configuration.h"

using namespace unfold_test;

namespace {

// The places and signals counts are passed to assign as the size of the net; marking and code are
// ascending id lists.
struct StateCase {
    const char* name;
    uint32_t places, signals;
    std::vector<uint32_t> marking, code;
};

TEST(UnfoldStateStorage, KeepsListsInEitherForm)
{
    // The sizes push towards one form or the other: 5000 places need 157 words of 32 bits as a
    // bitset, while the three ids of that case need 4 words as a list. Other cases put ids on both
    // sides of a word boundary (31 and 32, 63 and 64) or beyond the stated counts, as place 9 of
    // 4.
    const StateCase cases[] = {
        {"empty", 40, 8, {}, {}},
        {"short lists in a large net", 5000, 300, {7, 4999}, {299}},
        {"long lists in a small net", 40, 8, {0, 1, 5, 31, 32, 39}, {0, 7}},
        {"word edges", 96, 64, {31, 32, 63, 64, 95}, {0, 31, 32, 63}},
        {"only signals", 10, 70, {}, {1, 33, 66, 69}},
        {"ids past the counts", 4, 2, {1, 2, 3, 9}, {0, 5}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        UnfoldState s;
        s.assign(c.marking, c.code, c.places, c.signals);
        s.hash = hash_state_lists(c.marking, c.code);
        std::vector<uint32_t> m, k;
        s.marking(m);
        s.code(k);
        EXPECT_EQ(m, c.marking);
        EXPECT_EQ(k, c.code);
        EXPECT_EQ(hash_configuration_state(s), s.hash);
        // Upper limit for the storage: nothing for two empty lists, otherwise one word plus one
        // per id. For {7, 4999} and {299} that is 1 + 3 = 4.
        uint32_t list_words = c.marking.empty() && c.code.empty()
                                  ? 0
                                  : 1 + static_cast<uint32_t>(c.marking.size() + c.code.size());
        EXPECT_LE(s.stored_words(), list_words);

        UnfoldState copy(s), again;
        again.assign(c.marking, c.code, c.places, c.signals);
        again.hash = s.hash;
        EXPECT_TRUE(states_equal(copy, s));
        EXPECT_TRUE(states_equal(again, s));
        // One id more, one fewer, or moved: a different state.
        std::vector<std::pair<std::vector<uint32_t>, std::vector<uint32_t>>> others;
        // Adds id 2 at its sorted place. Where the marking already has a 2, unique removes the
        // double, the list equals the original and no variant is made.
        auto more = c.marking;
        more.insert(std::lower_bound(more.begin(), more.end(), 2u), 2u);
        more.erase(std::unique(more.begin(), more.end()), more.end());
        if (more != c.marking)
            others.push_back({more, c.code});
        if (!c.marking.empty())
            others.push_back({{c.marking.begin() + 1, c.marking.end()}, c.code});
        // Puts the code where the marking belongs, and the marking where the code belongs unless
        // it is empty. This catches a comparison that mixes up the two lists.
        if (!c.code.empty())
            others.push_back({c.code, c.marking.empty() ? c.code : c.marking});
        for (const auto& [om, oc] : others) {
            if (om == c.marking && oc == c.code)
                continue;
            UnfoldState o;
            o.assign(om, oc, c.places, c.signals);
            EXPECT_FALSE(o.same_contents(s));
        }
    }
}

// The marking and code of [e] by firing its events in index order (a
// causal order), as differences from the initial state.
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> replay(const UnfoldNet& net,
                                                               ConfigurationScratch& scratch,
                                                               const UnfoldEvent* e)
{
    Configuration lc;
    scratch.local_configuration(e, lc);
    // Firing needs causes before effects; without this sort a transition could fire before its
    // tokens are there and the EXPECT_GT below would fail.
    sort_by_index(lc);
    std::vector<int> tokens(net.places.size());
    for (uint32_t p = 0; p < net.places.size(); ++p)
        tokens[p] = static_cast<int>(net.places[p].tokens);
    std::vector<uint8_t> value(net.signal_count, 0);
    for (const UnfoldEvent* x : lc) {
        const UnfoldNet::TransitionInfo& t = net.transitions[x->transition];
        for (uint32_t p : t.preset) {
            EXPECT_GT(tokens[p], 0);
            --tokens[p];
        }
        for (uint32_t p : t.postset)
            ++tokens[p];
        if (!t.dummy)
            value[t.signal] ^= 1;
    }
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> r;
    // A place is listed when it went from marked to empty or the reverse, so emptied places count
    // too. Moving a token from place 0 to place 1 gives {0, 1}, unlike State in stg_builder.h,
    // which would list only 1.
    for (uint32_t p = 0; p < net.places.size(); ++p)
        if ((tokens[p] > 0) != (net.places[p].tokens > 0))
            r.first.push_back(p);
    for (uint32_t s = 0; s < net.signal_count; ++s)
        if (value[s])
            r.second.push_back(s);
    return r;
}

// Checks every event's stored state against replay, and then the states against each other, both
// equal and different ones. The inner loop over all earlier results is quadratic, which suits only
// small nets.
TEST(UnfoldStateStorage, PrefixStatesMatchReplay)
{
    std::vector<NamedNet> nets = small_nets();
    nets.push_back({"philosophers_4", philosophers(4)});
    nets.push_back({"handshakes_4", handshakes(4)});
    nets.push_back({"counters", counters(2, 3, false)});
    bool saw_bitset = false, saw_list = false;
    for (const NamedNet& n : nets) {
        SCOPED_TRACE(n.name);
        auto stg = build_stg(n.text);
        PrefixUnfolder u(*stg, options(2));
        u.run();
        const UnfoldNet& net = u.net();
        ConfigurationScratch scratch(net);
        // Maps each replay result to the first event that had it; emplace leaves an existing entry
        // alone, so later events are compared with that first one.
        std::map<std::pair<std::vector<uint32_t>, std::vector<uint32_t>>, const UnfoldEvent*> first;
        for (const UnfoldEvent* e : u.events()) {
            SCOPED_TRACE("e" + std::to_string(e->index));
            auto want = replay(net, scratch, e);
            std::vector<uint32_t> m, k;
            e->state.marking(m);
            e->state.code(k);
            EXPECT_EQ(m, want.first);
            EXPECT_EQ(k, want.second);
            EXPECT_EQ(e->state.hash, hash_state_lists(want.first, want.second));
            // Leaves out the extra word of a list, which tells the forms apart: five ids take 6
            // words as a list, so 5 or fewer stored words are taken for a bitset. Empty states say
            // nothing about the form and are not counted.
            uint32_t list_words = static_cast<uint32_t>(m.size() + k.size());
            if (list_words != 0)
                (e->state.stored_words() <= list_words ? saw_bitset : saw_list) = true;
            // Equal replays, equal stored states; different ones never.
            auto [it, fresh] = first.emplace(want, e);
            if (!fresh) {
                EXPECT_TRUE(states_equal(e->state, it->second->state));
            }
            for (const auto& [lists, other] : first)
                if (lists != want) {
                    EXPECT_FALSE(e->state.same_contents(other->state));
                }
        }
    }
    // Both forms must have turned up, or the checks above would have covered only one of them.
    EXPECT_TRUE(saw_bitset);
    EXPECT_TRUE(saw_list);
}

}  // namespace
