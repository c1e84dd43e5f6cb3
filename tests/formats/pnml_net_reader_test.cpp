#include <gtest/gtest.h>

#include <string>

#include "formats/pnml_input.h"
#include "formats/pnml_net_reader.h"
#include "formats/xml_reading.h"
#include "stderr_capture.h"

namespace {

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

TEST(PnmlNetReader, NodeNameOrder)
{
    Place a, b;
    struct Case {
        const char* x;
        const char* y;
        bool less;
    } cases[] = {{"p2", "p10", true}, {"p10", "p2", false}, {"ab", "b", false}, {"a", "b", true},
                 {"a", "a", false},   {"", "a", true},      {"\x80", "a", false}};
    for (const Case& c : cases) {
        a.name = c.x;
        b.name = c.y;
        EXPECT_EQ(node_name_less(&a, &b), c.less) << c.x << " " << c.y;
    }
}
