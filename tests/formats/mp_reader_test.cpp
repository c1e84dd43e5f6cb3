/*
 * Feeds small merged-process texts to read_mp_pn through an in-memory stream and checks the model,
 * the stderr text and the exit status it leaves. read_text is the common path: it captures stderr,
 * closes the stream and returns an owned model, or an empty pointer after a syntax error.
 * Handwritten inputs fix the meaning of each number and the line named in errors, and a seeded
 * random test then damages a valid text many times.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "formats/mp_reader.h"
#include "mci_bytes.h"
#include "stderr_capture.h"

namespace {

// Compared byte for byte. The error tests expect it in front of the syntax error, so the reader
// has to print it before it can fail on the input.
const std::string kWarning =
    "\nWarning: the legacy *.mp format is deprecated, as it does not store sufficient information for some "
    "applications and may result in errorneous output; you are STRONGLY ADVISED to switch to the new PNML-based "
    "format\n";

// The returned pointer owns the model. A failed read leaves it empty, so callers test it before
// looking inside.
std::unique_ptr<PnMergedProcess> read_text(const std::string& text, std::string* err = nullptr)
{
    FILE* f = memory_stream(text);
    PnMergedProcess* model = nullptr;
    std::string out = capture_stderr([&] { model = read_mp_pn(f, "bad.mp"); });
    fclose(f);
    if (err)
        *err = out;
    return std::unique_ptr<PnMergedProcess>(model);
}

}  // namespace

// The texts differ only in line ends and blanks: LF with none after the last name, CRLF with tabs
// and a trailing blank, and bare CR. Places and transitions count from 1 but conditions from 0, so
// event line "1 0 1 1 0 0" means transition 1, no cut-off, one input and one output, both
// condition 0.
TEST(MpReader, SelfLoopWithLineEndsAndTabs)
{
    for (const char* text : {"1 1 1 1\n1 1 1\n1 0 1 1 0 0\n3\np\nt",
                             "1\t1 1 1\r\n1 1\t1\r\n1 0 1 1 0 0 \r\n3\r\np\r\nt\r\n",
                             "1 1 1 1\r1 1 1\r1 0 1 1 0 0\r3\rp\rt\r"}) {
        std::string err;
        auto model = read_text(text, &err);
        ASSERT_TRUE(model) << err;
        EXPECT_EQ(err, kWarning);
        EXPECT_EQ(g_exit_status, 1);
        ASSERT_EQ(model->places.size(), 1u);
        ASSERT_EQ(model->transitions.size(), 1u);
        const Place* p = model->places[0];
        const Transition* t = model->transitions[0];
        EXPECT_EQ(p->name, "p");
        EXPECT_EQ(t->name, "t");
        EXPECT_EQ(p->tokens, 1u);
        ASSERT_EQ(t->preset.size, 1u);
        ASSERT_EQ(t->postset.size, 1u);
        EXPECT_EQ(t->preset[0], p);
        EXPECT_EQ(p->postset[0], t);
        const MpCondition* c = model->conditions[0];
        const MpEvent* e = model->events[0];
        EXPECT_EQ(c->depth, 1);
        EXPECT_EQ(c->consumers[0], e);
        EXPECT_EQ(c->producers[0], e);
        EXPECT_EQ(e->transition, t);
        EXPECT_FALSE(e->cutoff);
    }
}

// Two events of one transition: the first gives the arcs; tokens add up on
// the place.
TEST(MpReader, ArcsFromTheFirstEventOfEachTransition)
{
    // The header gives 3 conditions, 2 events, 2 places and 1 transition. Event 0 takes condition
    // 0 (pb) and makes condition 2 (pa), hence the arcs pb to t to pa. Event 1 takes condition 1
    // (pa), which must not add a second input place. Text after the last name is ignored.
    auto model = read_text(
        "3 2 2 1\n2 1 1\n1 1 1\n1 2 0\n1 1 1 1 0 2\n1 0 1 0 1\n2\npa\npb\nt\nextra lines\n");
    ASSERT_TRUE(model);
    const Transition* t = model->transitions[0];
    ASSERT_EQ(t->preset.size, 1u);
    EXPECT_EQ(t->preset[0]->name, "pb");
    ASSERT_EQ(t->postset.size, 1u);
    EXPECT_EQ(t->postset[0]->name, "pa");
    EXPECT_EQ(model->places[0]->tokens, 1u);
    EXPECT_EQ(model->places[1]->tokens, 1u);
    EXPECT_TRUE(model->events[0]->cutoff);
    EXPECT_EQ(model->conditions[2]->depth, 2);
    EXPECT_TRUE(model->events[1]->postset.empty());
}

TEST(MpReader, SyntaxErrorsNameTheLine)
{
    // Most rows spoil one value of the same valid text; line counts from 1 and is where reading
    // stops. The limits are tight: 2147483648 is one past the signed 32-bit range, and "-0" fails
    // for its sign although its value is zero.
    struct Case {
        const char* what;
        const char* text;
        unsigned line;
    } cases[] = {
        {"tokens with depth 2", "1 1 1 1\n1 2 1\n1 0 1 1 0 0\n3\np\nt", 2},
        {"empty preset", "1 1 1 1\n1 1 1\n1 0 0 1 0\n3\np\nt", 3},
        {"name of L + 1 bytes", "1 1 1 1\n1 1 1\n1 0 1 1 0 0\n1\npp\nt", 5},
        {"place 0", "1 1 1 1\n0 1 1\n1 0 1 1 0 0\n3\np\nt", 2},
        {"place beyond P", "1 1 1 1\n2 1 1\n1 0 1 1 0 0\n3\np\nt", 2},
        {"depth 0", "1 1 1 1\n1 0 0\n1 0 1 1 0 0\n3\np\nt", 2},
        {"depth beyond the signed range", "1 1 1 1\n1 2147483648 0\n1 0 1 1 0 0\n3\np\nt", 2},
        {"transition beyond T", "1 1 1 1\n1 1 1\n2 0 1 1 0 0\n3\np\nt", 3},
        {"cut-off flag 2", "1 1 1 1\n1 1 1\n1 2 1 1 0 0\n3\np\nt", 3},
        {"condition C", "1 1 1 1\n1 1 1\n1 0 1 1 1 0\n3\np\nt", 3},
        {"negative number", "1 1 1 1\n1 1 1\n1 0 1 1 -0 0\n3\np\nt", 3},
        {"number beyond 32 bits", "4294967296 1 1 1\n", 1},
        {"missing line end", "1 1 1 1 1\n", 1},
        {"end of file for a number", "1 1 1 1\n1 1", 2},
        {"missing name line", "1 1 1 1\n1 1 1\n1 0 1 1 0 0\n3\np\n", 6},
        {"huge counts, no lines", "4294967295 4294967295 4294967295 4294967295\n", 2},
        {"huge name length, no names", "0 0 1 0\n4294967295\n", 3},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(read_text(c.text, &err)) << c.what;
        EXPECT_EQ(err, kWarning + "\nError: syntax error (file bad.mp, line " +
                           std::to_string(c.line) + ")\n")
            << c.what;
        EXPECT_EQ(g_exit_status, 2) << c.what;
    }
    EXPECT_TRUE(read_text("1 1 1 1\n1 1 1\n1 0 1 1 0 0\n1\np\nt"));  // a name of exactly L bytes
}

// Random damage to a valid file: every read either fails with the syntax
// error or gives a model whose records all point into it.
TEST(MpReader, DamagedFilesNeverCrash)
{
    const std::string valid =
        "3 2 2 1\n2 1 1\n1 1 1\n1 2 0\n1 1 1 1 0 2\n1 0 1 0 1\n2\npa\npb\nt\n";
    // The draw below uses sizeof minus 1, so the terminating NUL is never picked.
    const char alphabet[] = "0123456789 \t\r\n-9";
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::string text = valid;
        int changes = 1 + static_cast<int>(random() % 3);
        // A cut at position 0 empties the text; the check then ends the loop before the next
        // modulo by size.
        for (int k = 0; k < changes && !text.empty(); ++k) {
            size_t at = random() % text.size();
            if (random() % 4 == 0)
                text.resize(at);
            else
                text[at] = alphabet[random() % (sizeof alphabet - 1)];
        }
        std::string err;
        auto model = read_text(text, &err);
        if (!model) {
            EXPECT_NE(err.find("\nError: syntax error (file bad.mp, line "), std::string::npos)
                << text;
            continue;
        }
        // Damage may leave the text valid, so a model is accepted too. at() throws on an index out
        // of range instead of reading past the vector.
        for (const MpCondition* c : model->conditions)
            EXPECT_EQ(model->places.at(c->place->index), c->place);
        for (const MpEvent* e : model->events)
            EXPECT_EQ(model->transitions.at(e->transition->index), e->transition);
    }
}
