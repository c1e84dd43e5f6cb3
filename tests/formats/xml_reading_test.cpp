/*
 * Checks the helpers that read PNML content out of parsed XML, and the two tables used while
 * loading: identifiers mapped to typed records, and the set of arcs already seen. The reader tests
 * parse short texts and compare result, stored value and exact stderr message. The table tests
 * insert many keys, look them up through fresh copies of the text and expect repeats to be
 * refused. One of them runs the identifier table side by side with std::map as a reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/exit_status.h"
#include "formats/xml_reading.h"
#include "stderr_capture.h"

namespace {

// Some callers pass a temporary string and use the tree after it is gone, so the tree must not
// depend on the caller's text.
XmlTreePtr parse(const std::string& text)
{
    return parse_xml_text(text.data(), text.size());
}

}  // namespace

TEST(XmlReading, IntegerChildren)
{
    // Reading skips blanks and stops at the first character that is not a digit, so "2ab" gives 2
    // and "ab" gives 0. That 0 is a valid marking but not a valid depth, which must be at least 1:
    // hence "ab" passes and "x" fails. The largest accepted number is 2147483647; one more, or a
    // text too long for any integer type, is refused.
    struct Case {
        const char* child;  // initialMarking or occurrence_depth
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"initialMarking", " 2 ", true, 2},
        {"initialMarking", "2ab", true, 2},
        {"initialMarking", "ab", true, 0},
        {"initialMarking", "+3", true, 3},
        {"initialMarking", "-1", false, 0},
        {"initialMarking", "2147483647", true, 2147483647u},
        {"initialMarking", "2147483648", false, 0},
        {"initialMarking", "99999999999999999999", false, 0},
        {"occurrence_depth", "1", true, 1},
        {"occurrence_depth", "0", false, 0},
        {"occurrence_depth", "x", false, 0},
    };
    for (const Case& c : cases) {
        std::string text = std::string("<place><") + c.child + "><text>" + c.text + "</text></" +
                           c.child + "></place>";
        XmlTreePtr doc = parse(text);
        ASSERT_NE(doc, nullptr);
        // A number that no row expects, so a reader that reports success without storing a value
        // is noticed.
        uint32_t value = 12345;
        bool ok = false;
        std::string err = capture_stderr([&] {
            ok = strcmp(c.child, "initialMarking") == 0
                     ? read_initial_marking(value, doc->first_node())
                     : read_occurrence_depth(value, doc->first_node());
        });
        EXPECT_EQ(ok, c.ok) << c.child << " " << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(err, "");
        } else {
            // Steps from the document to place, to its child, to the text element, whose value the
            // message must quote.
            std::string trimmed = doc->first_node()->first_node()->first_node()->value();
            EXPECT_EQ(err, "\nError: positive integer expected: " + trimmed + "\n") << c.text;
        }
    }
}

TEST(XmlReading, MissingChildren)
{
    // A missing marking is fine and means 0, but an initialMarking element without text is an
    // error. Depth and name are required, and the message names the element that lacks a child. An
    // empty text element is still a valid, empty name.
    struct Case {
        const char* text;
        int which;  // 0 marking, 1 depth, 2 name
        bool ok;
        const char* message;
    } cases[] = {
        {"<place/>", 0, true, ""},
        {"<place><initialMarking/></place>", 0, false,
         "\nError: XML node \"initialMarking\" must have a child \"text\"\n"},
        {"<place/>", 1, false,
         "\nError: XML node \"place\" must have a child \"occurrence_depth\"\n"},
        {"<place><occurrence_depth/></place>", 1, false,
         "\nError: XML node \"occurrence_depth\" must have a child \"text\"\n"},
        {"<place/>", 2, false, "\nError: XML node \"place\" must have a child \"name\"\n"},
        {"<place><name>x</name></place>", 2, false,
         "\nError: XML node \"name\" must have a child \"text\"\n"},
        {"<place><name><text/></name></place>", 2, true, ""},
    };
    for (const Case& c : cases) {
        XmlTreePtr doc = parse(c.text);
        ASSERT_NE(doc, nullptr);
        // Both variables start with values that no reader would produce here, so the checks below
        // can tell "stored" from "left alone".
        uint32_t value = 7;
        std::string name = "old";
        bool ok = false;
        std::string err = capture_stderr([&] {
            const XmlTreeNode* e = doc->first_node();
            ok = c.which == 0   ? read_initial_marking(value, e)
                 : c.which == 1 ? read_occurrence_depth(value, e)
                                : read_node_name(name, e);
        });
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
        // The absent marking has to overwrite the 7 with 0, not just report success.
        if (c.which == 0 && c.ok) {
            EXPECT_EQ(value, 0u);
        }
        // A failed read leaves the caller's name as it was; a successful read of an empty text
        // clears it.
        if (c.which == 2) {
            EXPECT_EQ(name, c.ok ? "" : "old");
        }
    }
}

TEST(XmlReading, NamesAreTrimmedAndCaseSensitive)
{
    // The element "Name" comes first and must be passed over because of its capital. Blanks and
    // the line break around the text are removed, while the blank between a and b stays.
    XmlTreePtr doc = parse("<t><Name><text>no</text></Name><name><text>  a b \n</text></name></t>");
    std::string name;
    ASSERT_TRUE(read_node_name(name, doc->first_node()));
    EXPECT_EQ(name, "a b");
}

TEST(XmlReading, IdentifiersResolveOnlyToTheirKind)
{
    XmlIdMap ids;
    // These integers serve just as distinct addresses for the table to hold; their values do not
    // matter.
    int place = 0, event = 0;
    char p1[] = "p1", e1[] = "e1";
    EXPECT_TRUE(ids.insert(p1, XML_ID_PLACE, &place));
    EXPECT_TRUE(ids.insert(e1, XML_ID_EVENT, &event));
    // Same characters at another address and with another kind: still a duplicate, because one
    // identifier space is shared by all kinds. The lookup after it shows that the refused insert
    // did not replace the first record.
    std::string again = "p1";
    EXPECT_FALSE(ids.insert(again.c_str(), XML_ID_CONDITION, &event));
    EXPECT_EQ(resolve_xml_id(ids, "p1", XML_ID_PLACE), &place);

    // A known identifier of the wrong kind and an unknown identifier both resolve to null, but
    // with different messages.
    std::string err =
        capture_stderr([&] { EXPECT_EQ(resolve_xml_id(ids, "p1", XML_ID_EVENT), nullptr); });
    EXPECT_EQ(err, "\nError: XML identifier \"p1\" does not name an event\n");
    err = capture_stderr([&] { EXPECT_EQ(resolve_xml_id(ids, "e9", XML_ID_EVENT), nullptr); });
    EXPECT_EQ(err, "\nError: XML identifier \"e9\" has not been declared\n");
}

TEST(XmlReading, MessageTexts)
{
    // Empty text still parses to a document, whose root has no name and no children. The first
    // message is therefore checked before name_root is called, and the later ones show the name it
    // sets.
    XmlTreePtr doc = parse_xml_text("", 0);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(xml_no_children_message(&doc->root()), "XML node \"\" has no children");
    doc->name_root();
    EXPECT_EQ(xml_no_children_message(&doc->root()), "XML node \"ROOT\" has no children");
    EXPECT_EQ(xml_missing_attribute_message(&doc->root(), "type"),
              "XML node \"ROOT\" must have attribute \"type\"");
    EXPECT_EQ(duplicate_xml_id_message("p1"), "Duplicate XML id: \"p1\"");
    EXPECT_EQ(duplicate_arc_message("c0", "e0"), "ignoring duplicate arc: c0 --> e0");
    EXPECT_EQ(unexpected_extension_message(""), "unexpected file extension: \"\"");
}

TEST(XmlReading, IdentifierTableGrowsWithoutLosingEntries)
{
    // Texts that differ in one byte, many times the first table size.
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i)
        texts.push_back("id" + std::to_string(i));
    XmlIdMap ids;
    // Sized in full before the first insert, since the table keeps addresses of its elements and a
    // growing vector would move them.
    std::vector<int> records(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(
            ids.insert(texts[i].c_str(), i % 2 ? XML_ID_EVENT : XML_ID_CONDITION, &records[i]));
    EXPECT_EQ(ids.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // The copy lies at another address than the declared text, so a lookup that compared
        // pointers instead of characters would fail here.
        std::string copy = texts[i];
        const XmlIdEntry* entry = ids.find(copy.c_str());
        ASSERT_NE(entry, nullptr) << copy;
        EXPECT_EQ(entry->record, &records[i]);
        EXPECT_EQ(entry->kind, i % 2 ? XML_ID_EVENT : XML_ID_CONDITION);
        // The repeat is refused although it comes with a different kind and a null record.
        EXPECT_FALSE(ids.insert(copy.c_str(), XML_ID_PLACE, nullptr));
    }
    // The declared numbers end at 19999, so this is the first one past them. The empty text was
    // not declared either.
    EXPECT_EQ(ids.find("id20000"), nullptr);
    EXPECT_EQ(ids.find(""), nullptr);
}

TEST(XmlReading, IdentifierTableAgreesWithAPlainMap)
{
    // Identifiers near every boundary of the numbered form (leading zeros,
    // ten digits, long prefixes, more prefixes than get arrays, numbers far
    // past the count), declared and looked up in a shuffled order against a
    // plain map.
    std::vector<std::string> texts = {"",
                                      "0",
                                      "00",
                                      "7",
                                      "07",
                                      "c",
                                      "c0",
                                      "c00",
                                      "c01",
                                      "c1",
                                      "c10",
                                      "c999999999",
                                      "c1000000000",
                                      "c4294967296",
                                      "x1y2",
                                      "x1y02",
                                      "-3",
                                      "a b1",
                                      "123456789",
                                      "0123456789",
                                      "abcdefghijklmno5",
                                      "abcdefghijklmnop5",
                                      "c5000000"};
    // Adds 12 prefixes, "d" to "o", with the 43 numbers 0, 7, ..., 294 each. With the 23 texts
    // above that makes 539 different identifiers.
    for (int prefix = 0; prefix < 12; ++prefix)
        for (int n = 0; n < 300; n += 7)
            texts.push_back(std::string(1, static_cast<char>('d' + prefix)) + std::to_string(n));
    // The fixed seed repeats the same sequence of orders on each run with the same library, so a
    // failure can be reproduced.
    std::mt19937 random(5);
    std::vector<std::string> order = texts;
    for (int round = 0; round < 3; ++round) {
        // Shuffles the order left by the previous round, so the rounds differ. The strings then
        // stay in place until the round's table is gone.
        std::shuffle(order.begin(), order.end(), random);
        XmlIdMap ids;
        // One round reserves room first and the other two let the table grow, so both ways of
        // sizing it meet the same identifiers.
        if (round == 1)
            ids.reserve(texts.size());
        // Maps a text to its position in order, which is also the position of its record.
        std::map<std::string, size_t> model;
        std::vector<int> records(order.size());
        // Sweeping all texts after each insert would be slow, so the full comparison runs at i =
        // 0, 50, ..., 500 and after the last insert, at i = 538.
        for (size_t i = 0; i < order.size(); ++i) {
            // Every text twice, the second time refused.
            for (int repeat = 0; repeat < 2; ++repeat) {
                // emplace keeps the existing entry and reports false on the second pass, which is
                // exactly what insert must answer.
                bool fresh = model.emplace(order[i], i).second;
                ASSERT_EQ(ids.insert(order[i].c_str(), XML_ID_PLACE, &records[i]), fresh)
                    << order[i];
            }
            // Every text declared so far is found with its record; the
            // others are not.
            if (i % 50 == 0 || i + 1 == order.size())
                for (const std::string& t : texts) {
                    std::string copy = t;
                    const XmlIdEntry* entry = ids.find(copy.c_str());
                    auto it = model.find(t);
                    if (it == model.end()) {
                        EXPECT_EQ(entry, nullptr) << t;
                    } else {
                        ASSERT_NE(entry, nullptr) << t;
                        EXPECT_EQ(entry->record, &records[it->second]) << t;
                    }
                }
        }
        EXPECT_EQ(ids.size(), model.size());
    }

    // A number declared while still far past the count, then overtaken by
    // the numbers declared after it: still found once, refused again.
    XmlIdMap ids;
    // Holds the texts for as long as the table is in use, and is complete before the first insert
    // so that none of them moves.
    std::vector<std::string> numbered;
    for (int n = 0; n <= 6000; ++n)
        numbered.push_back("c" + std::to_string(n));
    int early = 0, other = 0;
    // At this point 5000 is far beyond the number of entries. The loop below fills in 0 to 4999
    // and then goes on past it to 6000, so the early entry has to stay reachable while the table
    // changes around it.
    ASSERT_TRUE(ids.insert(numbered[5000].c_str(), XML_ID_EVENT, &early));
    for (int n = 0; n <= 6000; ++n) {
        if (n != 5000) {
            ASSERT_TRUE(ids.insert(numbered[n].c_str(), XML_ID_CONDITION, &other));
        }
    }
    std::string copy = "c5000";
    ASSERT_NE(ids.find(copy.c_str()), nullptr);
    EXPECT_EQ(ids.find(copy.c_str())->record, &early);
    EXPECT_FALSE(ids.insert(copy.c_str(), XML_ID_PLACE, &other));
    EXPECT_EQ(ids.find("c6001"), nullptr);
    // Identifiers are compared as text: "c05000" has the same number as "c5000" but is a different
    // identifier.
    EXPECT_EQ(ids.find("c05000"), nullptr);
}

TEST(XmlReading, ReservedTablesHoldEverything)
{
    // Reserved first, then filled past what the first table would hold:
    // each entry is found (and refused again) exactly once.
    std::vector<std::string> texts;
    // Two interleaved series, c0, e0, c1, e1, up to c2499 and e2499, so equal numbers occur under
    // different prefixes.
    for (int i = 0; i < 5000; ++i)
        texts.push_back((i % 2 ? "e" : "c") + std::to_string(i / 2));
    XmlIdMap ids;
    // Reserves for the exact number of entries that follow, so the table is filled to what it was
    // promised.
    ids.reserve(texts.size());
    std::vector<int> records(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(ids.insert(texts[i].c_str(), XML_ID_EVENT, &records[i]));
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string copy = texts[i];
        const XmlIdEntry* entry = ids.find(copy.c_str());
        ASSERT_NE(entry, nullptr) << copy;
        EXPECT_EQ(entry->record, &records[i]);
    }
    // The c series ends at 2499, so this is the first number that must be missing.
    EXPECT_EQ(ids.find("c2500"), nullptr);

    // One set for both directions of arcs between the same records.
    ArcSet arcs;
    // Room for 40 * 40 pairs in each of the two directions, 3200 arcs in all.
    arcs.reserve(2 * 40 * 40);
    for (uint32_t a = 0; a < 40; ++a)
        for (uint32_t b = 0; b < 40; ++b) {
            ASSERT_TRUE(arcs.insert(a, b));
            // The flag keeps the directions apart. For a = 3, b = 7 this stores (7 with the flag,
            // 3); without it that would be the plain pair (7, 3), which the forward insert for a =
            // 7, b = 3 adds later and would find taken. Indices must therefore leave the flag's
            // bit free.
            ASSERT_TRUE(arcs.insert(b | ArcSet::kReverseArc, a));
        }
    // The second pass repeats the same 3200 arcs, and each must be recognised as present.
    for (uint32_t a = 0; a < 40; ++a)
        for (uint32_t b = 0; b < 40; ++b) {
            ASSERT_FALSE(arcs.insert(a, b));
            ASSERT_FALSE(arcs.insert(b | ArcSet::kReverseArc, a));
        }
}

TEST(XmlReading, ArcSetTellsDirectionsAndRepeats)
{
    ArcSet arcs;
    // Adds 9000 different pairs without reserving, so the set has to grow on its own and still
    // refuse all of them in the second pass.
    for (uint32_t s = 0; s < 300; ++s)
        for (uint32_t t = 0; t < 30; ++t)
            ASSERT_TRUE(arcs.insert(s, t));
    for (uint32_t s = 0; s < 300; ++s)
        for (uint32_t t = 0; t < 30; ++t)
            ASSERT_FALSE(arcs.insert(s, t));
    // The target 300 lies outside the inserted range of 0 to 29, so this pair is new although 30
    // already occurs as a source.
    EXPECT_TRUE(arcs.insert(30, 300));
    // Values at the very top of the 32-bit range must be accepted as an ordinary new pair.
    EXPECT_TRUE(arcs.insert(0xFFFFFFFEu, 0xFFFFFFFFu));
}
