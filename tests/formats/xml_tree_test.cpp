// The compact parser against rapidxml: on every text it accepts, the tree
// equals the one copied from rapidxml's in-situ parse of the same text; on
// every text rapidxml rejects, it declines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "formats/xml_stream.h"
#include "formats/xml_tree.h"
#include "formats/xml_tree_builder.h"
#include "stderr_capture.h"

namespace {

constexpr int kFlags = rapidxml::parse_validate_closing_tags | rapidxml::parse_trim_whitespace;

char* copy_text(const std::string& text)
{
    char* owned = static_cast<char*>(malloc(text.size() + 1));
    memcpy(owned, text.data(), text.size());
    owned[text.size()] = '\0';
    return owned;
}

// What the compact parser made of `text`: null when it declined.
XmlTreePtr plain_tree(const std::string& text)
{
    auto tree = std::make_unique<XmlTree>();
    char* owned = copy_text(text);
    XmlTreeBuilder::adopt_text(*tree, owned);
    if (!XmlTreeBuilder::parse_plain(owned, text.size(), *tree))
        return nullptr;
    return tree;
}

// rapidxml's tree of `text`, copied; null with `error` set when it throws.
XmlTreePtr reference_tree(const std::string& text, std::string& error)
{
    auto tree = std::make_unique<XmlTree>();
    char* owned = copy_text(text);
    XmlTreeBuilder::adopt_text(*tree, owned);
    XmlDocument document;
    try {
        document.parse<kFlags>(owned);
    } catch (const rapidxml::parse_error& e) {
        error = e.what();
        return nullptr;
    }
    EXPECT_TRUE(XmlTreeBuilder::copy_document(document, owned, text.size(), *tree));
    return tree;
}

// The tree written out with every kind, name, value and attribute.
void dump(const XmlTreeNode* node, std::string& out)
{
    for (; node; node = node->next_sibling()) {
        out +=
            "(" + std::to_string(node->type()) + " [" + node->name() + "] {" + node->value() + "}";
        for (const XmlTreeNode* a = node->first_attribute(); a; a = a->next_attribute())
            out += std::string(" ") + a->name() + "='" + a->value() + "'";
        dump(node->first_node(), out);
        out += ")";
    }
}

std::string dump(const XmlTree& tree)
{
    std::string out;
    dump(tree.first_node(), out);
    return out;
}

// Checks the parity on `text`; tells whether the compact parser accepted.
bool check_parity(const std::string& text)
{
    std::string error;
    XmlTreePtr reference = reference_tree(text, error);
    XmlTreePtr plain = plain_tree(text);
    if (!reference) {
        EXPECT_EQ(plain, nullptr) << "accepted what rapidxml rejects (" << error << "): " << text;
        return false;
    }
    if (plain) {
        EXPECT_EQ(dump(*plain), dump(*reference)) << text;
    }
    return plain != nullptr;
}

}  // namespace

TEST(XmlTree, PlainDocumentsMatchRapidxml)
{
    const char* const texts[] = {
        "",
        "  \n",
        "\xEF\xBB\xBF<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><pnml><net type=\"STG\" id='n'/></pnml>",
        "<a>  text  with  inner  blanks \n</a>",
        "<a>x<!-- c -->y<b/>z</a>",
        "<a><b>1</b>tail</a>",
        "<a   x = \"1\"\ty='2' z=\"\" >v</a >",
        "<a><?pi stuff?><!weird thing></a>",
        "<a></a><b/>",
        "<t x=\"<a>\" y='\"'/>",
        "<a>one<b>two</b>three</a>",
        "<a x=\"&lt;&amp;&gt;\" y='&apos;&quot;&am;'>&lt;a0+,c0+&gt; &amp &</a>",
    };
    for (const char* text : texts)
        EXPECT_TRUE(check_parity(text)) << text;
}

TEST(XmlTree, OtherTextsAreLeftToRapidxml)
{
    // Each is either outside the plain subset or malformed.
    const char* const texts[] = {
        "<a>&#65;</a>",
        "<a x=\"&#x41;\"/>",
        "<a><![CDATA[x]]></a>",
        "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>",
        "<a>",
        "<a></b>",
        "<a></ab>",
        "<ab></a>",
        "text<a/>",
        "<a x=1/>",
        "<a x/>",
        "<a/ >",
        "</a>",
        "<a><!-- open</a>",
        "<?xml version",
        "<>",
    };
    for (const char* text : texts)
        EXPECT_FALSE(check_parity(text)) << text;
}

TEST(XmlTree, ParsedTextKeepsErrorsAndValues)
{
    // Through the public entry: rapidxml's error text where it fails, the
    // same values where the compact parser declines but rapidxml succeeds.
    XmlTreePtr doc;
    std::string err = capture_stderr([&] { doc = parse_xml_text("<a></b>", 7); });
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(err, "\nError: syntax error in an XML file: invalid closing tag name (>)\n");
    const std::string entity = "<a v=\"x&amp;y\">&lt;1&#65;</a>";
    doc = parse_xml_text(entity.data(), entity.size());
    ASSERT_NE(doc, nullptr);
    const XmlTreeNode* a = doc->first_node("a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->value(), "<1A");
    EXPECT_STREQ(a->first_attribute("v")->value(), "x&y");
    EXPECT_EQ(a->first_attribute("w"), nullptr);
}

TEST(XmlTree, RandomTextsAgreeWithRapidxml)
{
    // Texts pieced from markup fragments, mostly well-formed, some broken.
    static const char* const pieces[] = {
        "<a>",   "</a>", "<b x=\"1\">", "</b>",     "<c/>",  " ",
        "\n",    "t",    "u v",         "<!--k-->", "<?p?>", "<d y='2' z=\"3\"/>",
        "&amp;", "&lt;", "&#",          "&q",       "&gt; ", "<",
        ">",     "/",    "=",           "\"",       "</ a>", "<e\t/>",
        "\0",
    };
    constexpr size_t kPieces = sizeof pieces / sizeof pieces[0];
    std::mt19937 random(11);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int n = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            size_t pick = random() % kPieces;
            // Favour the balanced pieces so that many texts are well-formed.
            if (random() % 3 == 0 && pick > 4)
                pick = random() % 5;
            text += pick == kPieces - 1 ? std::string(1, '\0') : pieces[pick];
        }
        // Balance the open elements often enough.
        if (random() % 2)
            text = "<r>" + text + "</r>";
        accepted += check_parity(text);
    }
    // The parity must have been checked on accepted texts, not only on
    // rejected ones.
    EXPECT_GT(accepted, 100);
}
