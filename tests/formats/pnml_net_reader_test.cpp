/*
 * Checks reading a plain STG net from XML and the name order used to number its nodes. The first
 * test parses an embedded document, finds its net element and reads it into an StgNet, then checks
 * order, indices and arcs. The other two test the ordering itself: sort_nodes_by_name against
 * std::stable_sort with the same comparison, and node_name_less on single pairs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formats/pnml_input.h"
#include "formats/pnml_net_reader.h"
#include "formats/xml_reading.h"
#include "stderr_capture.h"

namespace {

// Transitions come before the signals they refer to, and places stand out of name order. The
// reader must therefore resolve references to later elements and cannot number nodes as they
// appear.
const char kStg[] = R"(<pnml><net type="STG"><page>
<transition id="t1"><name><text>b-</text></name><signal ref="b" sign="-"/></transition>
<transition id="t0"><name><text>a+</text></name><signal ref="a" sign="+"/></transition>
<place id="x"><name><text>p10</text></name></place>
<place id="y"><name><text>p2</text></name><initialMarking><text>1</text></initialMarking></place>
<place id="z"><name><text>p1</text></name></place>
<signal id="d" type="dummy" initialValue="?"><name><text>eps</text></name></signal>
<signal id="a" type="output" initialValue="1"><name><text>a</text></name></signal>
<signal id="b" type="input" initialValue="0"><name><text>b</text></name></signal>
<arc source="y" target="t0"/><arc source="t0" target="z"/><arc source="z" target="t1"/><arc source="t1" target="x"/>
<arc source="x" target="t0"/>
</page></net></pnml>)";

}  // namespace

TEST(PnmlNetReader, PlainStgDocument)
{
    // sizeof counts the terminating NUL, which is not part of the XML, hence the minus 1.
    XmlTreePtr doc = parse_xml_text(kStg, sizeof kStg - 1);
    ASSERT_NE(doc, nullptr);
    const XmlTreeNode* net_element = find_pnml_net(*doc);
    ASSERT_NE(net_element, nullptr);
    StgNet net;
    XmlIdMap ids;
    std::string err = capture_stderr([&] { ASSERT_TRUE(read_pnml_stg(net, ids, net_element)); });
    EXPECT_EQ(err, "");
    // Signals by kind; places and transitions by name length, then bytes.
    ASSERT_EQ(net.signals.size(), 3u);
    EXPECT_EQ(net.signals[0]->name, "b");
    EXPECT_EQ(net.signals[1]->name, "a");
    EXPECT_EQ(net.signals[1]->initial_value, VALUE_1);
    EXPECT_EQ(net.signals[2]->name, "eps");
    // Input b has index 0, output a index 1 and dummy eps index 2, so the dummies start at 2.
    EXPECT_EQ(net.dummies_begin, 2u);
    ASSERT_EQ(net.places.size(), 3u);
    EXPECT_EQ(net.places[0]->name, "p1");
    EXPECT_EQ(net.places[1]->name, "p2");
    EXPECT_EQ(net.places[2]->name, "p10");
    EXPECT_EQ(net.places[1]->tokens, 1u);
    EXPECT_EQ(net.places[0]->tokens, 0u);
    ASSERT_EQ(net.transitions.size(), 2u);
    const StgTransition* a = net.transitions[0];
    const StgTransition* b = net.transitions[1];
    EXPECT_EQ(a->name, "a+");
    EXPECT_EQ(a->signal, net.signals[1]);
    EXPECT_EQ(a->sign, SIGN_PLUS);
    EXPECT_EQ(b->sign, SIGN_MINUS);
    // a+ consumes p2 and p10 (sorted by index), produces p1.
    ASSERT_EQ(a->preset.size, 2u);
    EXPECT_EQ(a->preset[0], net.places[1]);
    EXPECT_EQ(a->preset[1], net.places[2]);
    ASSERT_EQ(a->postset.size, 1u);
    EXPECT_EQ(a->postset[0], net.places[0]);
    ASSERT_EQ(net.places[2]->preset.size, 1u);
    EXPECT_EQ(net.places[2]->preset[0], b);
    for (uint32_t i = 0; i < net.places.size(); ++i)
        EXPECT_EQ(net.places[i]->index, i);
}

TEST(PnmlNetReader, SortByNameAgreesWithAStableSort)
{
    // Names sharing long prefixes, differing only past eight bytes, of
    // equal lengths, and repeated (the repeats must keep their order).
    std::vector<std::string> names = {
        "",           "a",          "b",        "ab",       "<c1-,a1+>", "<c1-,a1->",
        "<c10-,a1+>", "<c1-,a10+>", "abcdefgh", "abcdefgi", "abcdefghi", "abcdefgh\x80",
        "\x80",       "p10",        "p2",       "x+/12",    "x+/2"};
    unsigned seed = 5;
    for (int i = 0; i < 200; ++i) {
        // Unsigned arithmetic wraps, so the sequence is the same on each run. Higher bits pick a
        // name and bit 8 decides whether a digit from 0 to 2 is added; without one, the result is
        // an exact repeat. The list grows as it goes, from 17 to 217 names, so later picks can
        // extend generated ones.
        seed = seed * 1103515245u + 12345u;
        std::string name = names[(seed >> 16) % names.size()];
        if ((seed >> 8) & 1)
            name += static_cast<char>('0' + (seed >> 20) % 3);
        names.push_back(name);
    }
    // Owns the places; the two sorted vectors only point at them. Comparing pointers, not names,
    // reveals when two places of equal name have changed order.
    std::vector<std::unique_ptr<Place>> records;
    std::vector<Place*> sorted, expected;
    for (const std::string& name : names) {
        records.push_back(std::make_unique<Place>());
        records.back()->name = name;
        sorted.push_back(records.back().get());
    }
    expected = sorted;
    std::stable_sort(expected.begin(), expected.end(), node_name_less<Place>);
    sort_nodes_by_name(sorted);
    EXPECT_EQ(sorted, expected);
}

// Length decides first, then bytes as unsigned values: "ab" is not less than "b", and "\x80" (128)
// is not less than "a" (97), though a signed char would make it negative. Equal names give false
// both ways, as std::stable_sort requires of its comparison.
TEST(PnmlNetReader, NodeNameOrder)
{
    Place a, b;
    struct Case {
        const char* x;
        const char* y;
        bool less;
    } cases[] = {{"p2", "p10", true}, {"p10", "p2", false}, {"ab", "b", false},  {"a", "b", true},
                 {"a", "a", false},   {"", "a", true},      {"\x80", "a", false}};
    for (const Case& c : cases) {
        a.name = c.x;
        b.name = c.y;
        EXPECT_EQ(node_name_less(&a, &b), c.less) << c.x << " " << c.y;
    }
}
