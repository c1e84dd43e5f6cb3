/*
 * Feeds .g texts to the reader and checks the net it builds, the messages on standard error and
 * the exit status. Texts held in memory go through parse_clean or parse_text, whose messages name
 * the file x.g; the last tests give read_g_file a path, for a missing file, a device, a FIFO and a
 * directory. A refused input gives a null net, while one that merely draws a warning still gives a
 * net, so the pointer is asserted before the net is looked into. g_text turns a net back into
 * text, which checks the writer against the reader.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "compose/g_reader.h"
#include "compose_test_util.h"

using namespace std::string_literals;

namespace {

// Linear scan for an exact name, null if there is none. A place that stands for an arc between two
// transitions is found as "<c-,a+>", without spaces, however the input spaced it.
StgPlace* place_named(const StgNet& net, const std::string& name)
{
    for (StgPlace* p : net.places)
        if (p->name == name)
            return p;
    return nullptr;
}

TEST(GReader, ReadsAndWritesTheExampleNet)
{
    // No place is written in this graph. Its four arcs join transitions directly, so each one
    // makes a place of its own, named after its two ends; that is where the four places below come
    // from.
    auto net = parse_clean(
        ".inputs a\n.outputs c\n.graph\na+ c+\nc+ a-\na- c-\nc- a+\n.marking { <c-,a+> }\n.end\n");
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->signals.size(), 2u);
    EXPECT_EQ(net->signals[0]->name, "a");
    EXPECT_EQ(net->signals[0]->kind, SIGNAL_INPUT);
    EXPECT_EQ(net->signals[1]->kind, SIGNAL_OUTPUT);
    // Signals are kept grouped by kind, and outputs_begin is the index of the first one after the
    // inputs: a sits at 0, so the outputs start at 1.
    EXPECT_EQ(net->outputs_begin, 1u);
    ASSERT_EQ(net->transitions.size(), 4u);
    // The expected order is that of the sorted names, not of the graph lines. The names are
    // equally long and '+' (43) sorts before '-' (45), so a+ and a- come first although the text
    // mentions c+ before a-.
    const char* names[] = {"a+", "a-", "c+", "c-"};
    const TransitionSign signs[] = {SIGN_PLUS, SIGN_MINUS, SIGN_PLUS, SIGN_MINUS};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(net->transitions[i]->name, names[i]);
        EXPECT_EQ(net->transitions[i]->index, i);
        EXPECT_EQ(net->transitions[i]->sign, signs[i]);
    }
    ASSERT_EQ(net->places.size(), 4u);
    StgPlace* marked = place_named(*net, "<c-,a+>");
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->tokens, 1u);
    // The place lies between the two transitions of its name: c- puts the token in and a+ takes it
    // out.
    ASSERT_EQ(marked->preset.size, 1u);
    EXPECT_EQ(marked->preset[0]->name, "c-");
    EXPECT_EQ(marked->postset[0]->name, "a+");
    // The written text follows the sorted order, so "a- c-" now stands before "c+ a-", the other
    // way round from the input. A single token is written as the bare place name, without "=1".
    EXPECT_EQ(
        g_text(*net),
        "\n.inputs a\n.outputs c\n\n.graph\na+ c+\na- c-\nc+ a-\nc- a+\n\n.marking { <c-,a+> }\n.end\n");
}

TEST(GReader, NodesArePlacesUnlessTheirSignalIsDeclared)
{
    // The sign does not make a transition: x is not declared, so "x+" is a place. The arc from
    // b~/2 to d is the one that joins two transitions and so gets a place of its own, <b~/2,d>.
    auto net = parse_clean(
        ".inputs a\n.internal b\n.dummy d\n.graph\np1 a+\na+ p1 x+\nx+ b~/2\nb~/2 d\nd p1\n"
        ".marking { p1 }\n.end\n");
    ASSERT_NE(net, nullptr);
    // Places and transitions are sorted by name length, then name.
    std::vector<std::string> places, transitions;
    for (auto* p : net->places)
        places.push_back(p->name);
    for (auto* t : net->transitions)
        transitions.push_back(t->name);
    EXPECT_EQ(places, (std::vector<std::string>{"p1", "x+", "<b~/2,d>"}));
    EXPECT_EQ(transitions, (std::vector<std::string>{"d", "a+", "b~/2"}));
    // Index 2 is b~/2, the longest transition name. The signal is found by the part before the
    // sign, while the transition keeps its full name with the instance number.
    EXPECT_EQ(net->transitions[2]->sign, SIGN_TOGGLE);
    EXPECT_EQ(net->transitions[2]->signal->name, "b");
    StgPlace* x = place_named(*net, "x+");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->preset[0]->name, "a+");
    EXPECT_EQ(x->postset[0]->name, "b~/2");
    // p1 is written as a target on two lines, after a+ and after d, and both arcs must end in the
    // same place.
    EXPECT_EQ(place_named(*net, "p1")->preset.size, 2u);
}

TEST(GReader, TransitionLabels)
{
    // A label is a signal name, then an optional sign, then an optional "/" with an instance
    // number. Without a sign it reads as a toggle and without a number as instance 0, so "x/3"
    // gives x, toggle, 3.
    struct Case {
        const char* name;
        const char* signal;
        TransitionSign sign;
        unsigned instance;
    } cases[] = {
        {"a", "a", SIGN_TOGGLE, 0},         {"a+", "a", SIGN_PLUS, 0},
        {"req-/13", "req", SIGN_MINUS, 13}, {"x~/2", "x", SIGN_TOGGLE, 2},
        {"x/3", "x", SIGN_TOGGLE, 3},
    };
    for (const Case& c : cases) {
        TransitionLabel label = parse_transition_label(c.name);
        EXPECT_EQ(label.signal_name, c.signal) << c.name;
        EXPECT_EQ(label.sign, c.sign) << c.name;
        EXPECT_EQ(label.instance, c.instance) << c.name;
    }
}

// Messages of the reader: the text, the exact standard error output and
// whether the net is accepted.
TEST(GReader, ErrorsAndWarnings)
{
    struct Case {
        // A std::string and not a char pointer, because the last rows contain a NUL byte. Their "s
        // suffix keeps the length of the literal; without it the text would be cut at the NUL and
        // the row would test something else.
        std::string text;
        std::string err;
        // True for the rows with warnings: the reader reports the odd or ignored part, goes on and
        // still returns the net. An error gives up the whole net.
        bool accepted;
    } cases[] = {
        {".inputs a\n.graph\na+ a-\n", "\nError: unexpected EOF (file x.g, line 4)\n", false},
        {".graph\np1 p2\n.end\n",
         "\nError: cannot create a place-to-place arc: p1->p2 (file x.g, line 2)\n", false},
        {".inputs a b\n.graph\na+ b+\na+ b+\nb+ a+\n.end\n",
         "\nWarning: the arc a+->b+ is declared more then once (file x.g, line 4)\n", true},
        {".inputs a\n.graph\np1 a+\na+ p1\n.marking { p1=2 p1 }\n.end\n",
         "\nWarning: marking assigned several times to place p1, all but last assignments are "
         "ignored (file x.g, line 5)\n",
         true},
        {".inputs a b\n.graph\na+ b+\n.marking { <a+,b-> }\n.end\n",
         "\nError: there is no place <a+,b-> (file x.g, line 4)\n", false},
        {".inputs a\n.graph\na+ a-\n.marking {\n q }\n.end\n",
         "\nWarning: assigning marking to a place q that was not declared in the net (file x.g, "
         "line 5)\n",
         true},
        {".inputs a b\n.graph\na+ b+ # comment\n.end\n",
         "\nError: invalid character '#', code 35 (file x.g, line 3)\n", false},
        {".inputs x\n.graph\nx+/ p\n.end\n",
         "\nError: invalid character '/', code 47 (file x.g, line 3)\n", false},
        {".inputs x\n.graph\nx/3+ p\n.end\n",
         "\nError: invalid character '+', code 43 (file x.g, line 3)\n", false},
        {".inputs x\n.graph\nx+ \xE9\n",
         "\nError: invalid character '\xE9', code 4294967273 (file x.g, line 3)\n", false},
        {".inputs a # c\nb\n", "\nError: invalid character 'b', code 98 (file x.g, line 2)\n",
         false},
        {".inputs a\n.outputs b a\n",
         "\nError: signal a is declared more then once (file x.g, line 2)\n", false},
        {".inputs a\n.graph\n.capacity p=2\na+ a-\na- a+\n.marking { <a-,a+> }\n.end\n",
         "\nWarning: place capacity information\n.capacity p=2\nis ignored (file x.g, line 4)\n",
         true},
        {".inputs a\n.graph\na+ a-\na- a+\n.concurrent { <a+, a-> }\n.end\n",
         "\nWarning: concurrency reduction constraint\n.concurrent { <a+, a-> }\nis ignored (file "
         "x.g, line 5)\n",
         true},
        {".inputs a\n.graph\n.timex 3\n.implement a\n.end\n",
         "\nWarning: timing information\n.timex 3\nis ignored (file x.g, line 4)\n"
         "\nWarning: implementation information\n.implement a\nis ignored (file x.g, line 5)\n",
         true},
        {".graph\n.timing\n.end\n", "\nError: invalid character '.', code 46 (file x.g, line 2)\n",
         false},
        {".graph\np\n.marking { p=99999999999 }\n.end\n",
         "\nError: token count out of range: p=99999999999 (file x.g, line 3)\n", false},
        {".graph\np\r.end\n", "\nError: invalid character '\r', code 13 (file x.g, line 2)\n",
         false},
        // A NUL byte ends the read at once, in a comment too; the message
        // shows it as \0.
        {".inputs a # c\0\n.graph\n.end\n"s,
         "\nError: invalid character '\\0', code 0 (file x.g, line 1)\n", false},
        {".inputs a\n.graph\na+ a-\0\n"s,
         "\nError: invalid character '\\0', code 0 (file x.g, line 3)\n", false},
        {".graph\np\n.marking { p\0 }\n.end\n"s,
         "\nError: invalid character '\\0', code 0 (file x.g, line 3)\n", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<StgNet> net;
        // capture_stderr hands back the message text, so the net has to leave the lambda through
        // the captured reference.
        std::string err = capture_stderr([&] { net = parse_text(c.text); });
        EXPECT_EQ(err, c.err) << c.text;
        EXPECT_EQ(net != nullptr, c.accepted) << c.text;
        // The status is 1 after a warning and 2 after an error. Rows of both kinds alternate, so a
        // 2 left over from one row would fail the next row that expects 1.
        EXPECT_EQ(g_exit_status.load(), c.accepted ? (c.err.empty() ? 0u : 1u) : 2u) << c.text;
    }
}

TEST(GReader, MarkingEntries)
{
    std::unique_ptr<StgNet> net;
    // The messages are dropped here because ErrorsAndWarnings compares their texts; this test
    // looks at the resulting tokens.
    capture_stderr([&] {
        net = parse_text(
            ".inputs a\n.graph\np1 a+\na+ p1\n.marking { p1=2 p1 q < a+ , a+ > }\n.end\n");
    });
    ASSERT_EQ(net, nullptr);  // <a+,a+> was never written as an arc

    // Same marking as above, but now the graph contains the arc "a+ a+", so the place <a+,a+>
    // exists and the entry is accepted. The undeclared q is no obstacle in either text, as a plain
    // name may be created by the marking.
    capture_stderr([&] {
        net = parse_text(
            ".inputs a\n.graph\np1 a+\na+ a+\n.marking { p1=2 p1 q <a+ , a+ >=0 }\n.end\n");
    });
    ASSERT_NE(net, nullptr);
    // The last assignment counts and they are not added up: "p1=2" gives two tokens, then the bare
    // "p1" sets one, so the result is 1 and not 3.
    EXPECT_EQ(place_named(*net, "p1")->tokens, 1u);
    StgPlace* q = place_named(*net, "q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->tokens, 1u);
    // q occurs in the marking alone, so it is a place without arcs.
    EXPECT_TRUE(q->preset.empty() && q->postset.empty());
    // The blanks inside the angle brackets are not part of the name, and "=0" is a valid count
    // that leaves the place empty.
    EXPECT_EQ(place_named(*net, "<a+,a+>")->tokens, 0u);
}

TEST(GReader, HeaderKeywordsAndLineEnds)
{
    // CR LF line ends, ignored headers, comments between sections and a
    // keyword followed directly by a name.
    auto net = parse_clean(
        ".model m # x\r\n.name n\r\n.inputsa # in\r\n.outputs b\r\n.graph\r\n# c\r\na+ b+\r\nb+ a+\r\n"
        ".marking { <b+,a+> }\r\n.end\r\n");
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->signals.size(), 2u);
    EXPECT_EQ(net->signals[0]->name, "a");
    EXPECT_EQ(net->signals[1]->name, "b");
    // What the reader skips is not kept in the net: the model and name headers, the comments and
    // the carriage returns are gone from the written text.
    EXPECT_EQ(g_text(*net),
              "\n.inputs a\n.outputs b\n\n.graph\na+ b+\nb+ a+\n\n.marking { <b+,a+> }\n.end\n");
}

TEST(GReader, ReadsWhatTheWriterWrites)
{
    // This text must already be in the writer's own form, or the comparison fails: place lines
    // before transition lines, both sorted by name length and then by name (d, a+, b-, c+, i~/1),
    // and targets within a line sorted the same way.
    const std::string text =
        "\n.inputs a b\n.outputs c\n.internal i\n.dummy d\n\n.graph\np a+ b-\nq d c+\n"
        "d p\na+ c+\nb- q\nc+ i~/1\ni~/1 d\n\n.marking { p <i~/1,d> }\n.end\n";
    auto net = parse_clean(text);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(g_text(*net), text);
}

TEST(GReader, ManyNodesEachFoundByName)
{
    // Enough names that the name tables grow several times: every arc line
    // written once more must find its place again (the duplicate-arc warning),
    // and every node ends up with exactly its written arcs.
    const unsigned n = 300;
    // Inputs a0 to a299 and outputs c0 to c299 make the 2 * n signals expected below.
    std::string text = ".inputs";
    for (unsigned i = 0; i < n; ++i)
        text += " a" + std::to_string(i);
    text += "\n.outputs";
    for (unsigned i = 0; i < n; ++i)
        text += " c" + std::to_string(i);
    text += "\n.graph\n";
    for (unsigned i = 0; i < n; ++i) {
        // Five lines form one cycle per number: a+ to c+, c+ to p, p to a-, a- to c-, c- to a+.
        // That is four transitions and four places, p and three named after their arcs, hence 4 *
        // n of both.
        const std::string a = "a" + std::to_string(i), c = "c" + std::to_string(i);
        text += a + "+ " + c + "+\n" + c + "+ p" + std::to_string(i) + "\np" + std::to_string(i) +
                " " + a + "-\n" + a + "- " + c + "-\n" + c + "- " + a + "+\n";
    }
    // The one repeated arc. It lies early in the graph, so its place was entered long before the
    // last growth of the tables.
    text += "a7- c7-\n.marking {";
    for (unsigned i = 0; i < n; ++i)
        text += " <c" + std::to_string(i) + "-,a" + std::to_string(i) + "+>";
    text += " }\n.end\n";

    std::unique_ptr<StgNet> net;
    std::string err = capture_stderr([&] { net = parse_text(text); });
    EXPECT_EQ(err, "\nWarning: the arc a7-->c7- is declared more then once (file x.g, line " +
                       std::to_string(3 + 5 * n + 1) + ")\n");
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->signals.size(), 2 * n);
    ASSERT_EQ(net->transitions.size(), 4 * n);
    ASSERT_EQ(net->places.size(), 4 * n);
    for (const StgTransition* t : net->transitions) {
        // Dropping the last character leaves the signal name, since these transitions have a sign
        // but no instance number.
        EXPECT_EQ(t->name.substr(0, t->name.size() - 1), t->signal->name);
        // Holds for a7- and c7- as well: the repeated arc is reported but not added a second time.
        EXPECT_EQ(t->preset.size, 1u) << t->name;
        EXPECT_EQ(t->postset.size, 1u) << t->name;
    }
    for (const StgPlace* p : net->places) {
        ASSERT_EQ(p->preset.size, 1u) << p->name;
        ASSERT_EQ(p->postset.size, 1u) << p->name;
        const std::string& from = p->preset[0]->name;
        const std::string& to = p->postset[0]->name;
        // A name starting with '<' belongs to an arc between transitions. For the other places the
        // number is cut out of the source transition: "c12+" loses its first and last character,
        // leaving "12", so the place must be p12.
        if (p->name[0] == '<')
            EXPECT_EQ(p->name, "<" + from + "," + to + ">");
        else
            EXPECT_EQ(p->name, "p" + from.substr(1, from.size() - 2));
        // The marked places are the ones from c- to a+. Testing 'c' and '+' is enough: the other
        // place fed by a c transition is p, which leads to a-.
        EXPECT_EQ(p->tokens, from[0] == 'c' && to.back() == '+' ? 1u : 0u) << p->name;
    }
}

TEST(GReader, MarkedPlaceNamedLikeATransitionStaysApart)
{
    // The marking makes a place "a+" beside the transition "a+"; graph lines
    // after it still reach the transition, and a repeated place arc counts twice.
    std::unique_ptr<StgNet> net;
    std::string err = capture_stderr([&] {
        net = parse_text(
            ".inputs a\n.graph\na+ a-\n.marking { a+ }\na- a+\np a+\np a+\n"
            ".marking { <a-,a+> p }\n.end\n");
    });
    // Nothing is reported for the second "p a+", whereas a repeated arc between two transitions
    // would draw a warning.
    EXPECT_EQ(err,
              "\nWarning: assigning marking to a place a+ that was not declared in the net "
              "(file x.g, line 4)\n");
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->transitions.size(), 2u);
    // a+ sorts before a-, so the rising edge has index 0.
    const StgTransition* rise = net->transitions[0];
    ASSERT_EQ(rise->name, "a+");
    StgPlace* twin = place_named(*net, "a+");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->tokens, 1u);
    EXPECT_TRUE(twin->preset.empty() && twin->postset.empty());
    StgPlace* p = place_named(*net, "p");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->postset.size, 2u);
    EXPECT_EQ(p->postset[0], rise);
    EXPECT_EQ(p->postset[1], rise);
    std::vector<std::string> preset;
    for (const StgPlace* q : rise->preset)
        preset.push_back(q->name);
    // p is listed twice, once per written arc, and the longer name comes last because presets are
    // sorted by name too.
    EXPECT_EQ(preset, (std::vector<std::string>{"p", "p", "<a-,a+>"}));
    // The four are p, the place a+ made by the marking, <a+,a-> and <a-,a+>.
    EXPECT_EQ(net->places.size(), 4u);
}

TEST(GReader, MissingFile)
{
    std::unique_ptr<StgNet> net;
    std::string err = capture_stderr([&] { net = read_g_file("no/such/file.g"); });
    EXPECT_EQ(net, nullptr);
    // There is no line number, since nothing was read, and the path is quoted as it was given.
    EXPECT_EQ(err, "\nError: cannot open \"no/such/file.g\" for input\n");
}

}  // namespace

// An endless device ends at the first NUL byte; a FIFO is read as a file.
TEST(GReader, DevicesAndFifos)
{
    std::unique_ptr<StgNet> net;
    // The device has no end, so a reader that first loaded the whole input would not return; the
    // error has to come from the first byte.
    std::string err = capture_stderr([&] { net = read_g_file("/dev/zero"); });
    EXPECT_EQ(net, nullptr);
    EXPECT_EQ(err, "\nError: invalid character '\\0', code 0 (file /dev/zero, line 1)\n");

    const std::string fifo = testing::TempDir() + "g_reader_fifo";
    // A FIFO left behind by an interrupted run would make mkfifo fail with "file exists".
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO blocks until the other end is opened too, so writing and reading on one
    // thread would hang. The stream closes when the lambda ends, which gives the reader its end of
    // file.
    std::thread writer([&] {
        std::ofstream out(fifo);
        out << ".inputs a\n.graph\na+ a-\na- a+\n.marking { <a-,a+> }\n.end\n";
    });
    err = capture_stderr([&] { net = read_g_file(fifo); });
    // A std::thread that is still joinable when destroyed ends the program, so the join comes
    // before the checks, and an ASSERT may then leave the test early.
    writer.join();
    std::remove(fifo.c_str());
    EXPECT_EQ(err, "");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->transitions.size(), 2u);
}

TEST(GReader, UnreadableInputIsACannotReadError)
{
    // A directory opens but cannot be read: one error line through the
    // message layer, and the run goes on to its normal end.
    std::string dir = testing::TempDir();
    // The message quotes the path as given, so the trailing slash is removed once here and the
    // expected text uses the same string.
    if (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    std::unique_ptr<StgNet> net;
    std::string err = capture_stderr([&] { net = read_g_file(dir); });
    EXPECT_EQ(net, nullptr);
    EXPECT_EQ(err, "\nError: cannot read \"" + dir + "\": Is a directory\n");
}
