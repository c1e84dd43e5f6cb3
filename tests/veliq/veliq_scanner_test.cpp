/*
 * Runs the VELIQ scanner over short texts and compares the tokens, their locations, the error
 * messages and the exit status. The helper scan drives the scanner by hand until it returns code
 * 0, and expect_tokens builds on it for texts that must scan without a message. The test of
 * lexical errors calls scan directly, because there the messages are the point. The last test goes
 * through parse_veliq_file instead, to see a read failure from the caller's side.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/exit_status.h"
#include "veliq/veliq_grammar.hpp"
#include "veliq/veliq_location.h"
#include "veliq/read_veliq_property.h"
#include "veliq/veliq_scanner.h"
#include "veliq_test_support.h"

namespace {

// Serves both as scanned token and as expectation. Omitted text and value are still compared, as
// "" and 0, so an expectation has to state them wherever the token carries one; only an empty
// location switches its check off.
struct Token {
    // Not explicit, so that the expected lists can be written as nested braces such as {TOK_NUM,
    // "", 1}.
    Token(int c, std::string t = "", long v = 0, std::string a = "")
        : code(c), text(std::move(t)), value(v), at(std::move(a))
    {
    }
    // The character itself for one-character tokens such as '(' or 'C', otherwise a TOK_ constant.
    int code;
    std::string text;  // TOK_STR, TOK_ID
    long value;        // TOK_NUM, and the run of TOK_STATE, TOK_ENABLED, TOK_NXT
    std::string at;    // location text; empty: not checked
};

struct Scan {
    std::vector<Token> tokens;  // up to, not including, the end
    std::string messages;
    uint32_t status;
};

// Collects everything one text produces. Stderr is captured around the loop, so the loop must be
// left by break and never by return, or the capture would stay open for the next test.
Scan scan(const std::string& text)
{
    Scan out;
    // Clears what an earlier test left, so that the status read at the end belongs to this text.
    g_exit_status.store(0);
    FILE* f = veliq_text_file(text);
    void* scanner = create_veliq_scanner();
    attach_veliq_scanner(scanner, f);
    testing::internal::CaptureStderr();
    for (;;) {
        VELIQ_YYSTYPE value;
        VeliqLocation location;
        // Code 0 ends the loop both at the end of the text and after a lexical error; messages and
        // status tell the two apart.
        int code = scan_veliq_token(&value, &location, scanner);
        if (code == 0)
            break;
        Token t{code, "", 0, veliq_location_to_string(location)};
        // Strings and names arrive as a heap string that the caller owns, so it is copied and then
        // deleted here. The other codes must not touch value.text, as they fill a different member
        // or none.
        if (code == TOK_STR || code == TOK_ID) {
            t.text = *value.text;
            delete value.text;
        } else if (code == TOK_NUM) {
            t.value = value.number;
        } else if (code == TOK_STATE || code == TOK_ENABLED || code == TOK_NXT) {
            t.value = value.run;
        }
        out.tokens.push_back(t);
    }
    out.messages = testing::internal::GetCapturedStderr();
    destroy_veliq_scanner(scanner);
    fclose(f);
    out.status = g_exit_status.load();
    g_exit_status.store(0);
    return out;
}

void expect_tokens(const std::string& text, const std::vector<Token>& expected)
{
    SCOPED_TRACE(text);
    Scan s = scan(text);
    EXPECT_EQ(s.messages, "");
    // Stops here on a different count, because the loop below indexes both lists up to the
    // expected size.
    ASSERT_EQ(s.tokens.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.tokens[i].code, expected[i].code) << "token " << i;
        EXPECT_EQ(s.tokens[i].text, expected[i].text) << "token " << i;
        EXPECT_EQ(s.tokens[i].value, expected[i].value) << "token " << i;
        if (!expected[i].at.empty()) {
            EXPECT_EQ(s.tokens[i].at, expected[i].at) << "token " << i;
        }
    }
}

// Locations are line.column, both counted from 1, and an end column lies one past the token: "a b"
// with its quotes fills columns 3 to 7 and gives 1.3-8. A token one column wide shows no end.
TEST(VeliqScanner, LineBreaksAndSkippedTextMoveTheLocation)
{
    expect_tokens("a\nb", {{TOK_ID, "a", 0, "1.1"}, {TOK_ID, "b", 0, "2.1"}});
    expect_tokens("a\r\nb", {{TOK_ID, "a", 0, "1.1"}, {TOK_ID, "b", 0, "2.1"}});
    expect_tokens("a\n\rb", {{TOK_ID, "a", 0, "1.1"}, {TOK_ID, "b", 0, "3.1"}});
    expect_tokens("a\r\rb", {{TOK_ID, "a", 0, "1.1"}, {TOK_ID, "b", 0, "3.1"}});
    expect_tokens("/* x\n */ y", {{TOK_ID, "y", 0, "2.5"}});
    // A tab counts as one column: tab, space, then z in column 3.
    expect_tokens("x // y\n\t z", {{TOK_ID, "x", 0, "1.1"}, {TOK_ID, "z", 0, "2.3"}});
    expect_tokens("/***/a/* ** */b", {{TOK_ID, "a", 0, "1.6"}, {TOK_ID, "b", 0, "1.15"}});
    expect_tokens("  \"a b\" c", {{TOK_STR, "a b", 0, "1.3-8"}, {TOK_ID, "c", 0, "1.9"}});
    // A string continued over a line break spans two lines, so its location names both.
    expect_tokens("\"a\\\nb\" c", {{TOK_STR, "a\nb", 0, "1.1-2.3"}, {TOK_ID, "c", 0, "2.4"}});
}

TEST(VeliqScanner, LongestMatchAndRuleOrderCutTheTokens)
{
    // A run of $, @ or ' is one token whose value is its length; a space splits the run.
    expect_tokens("$$$", {{TOK_STATE, "", 3, "1.1-4"}});
    expect_tokens("$ $", {{TOK_STATE, "", 1, "1.1"}, {TOK_STATE, "", 1, "1.3"}});
    expect_tokens("@@ s'''", {{TOK_ENABLED, "", 2}, {TOK_ID, "s"}, {TOK_NXT, "", 3}});
    // A keyword or letter at the start of a longer word does not cut it, and case matters, so
    // these are all plain names.
    expect_tokens("forallx is_init2 TRUE C1 Cx _a9", {{TOK_ID, "forallx"},
                                                      {TOK_ID, "is_init2"},
                                                      {TOK_ID, "TRUE"},
                                                      {TOK_ID, "C1"},
                                                      {TOK_ID, "Cx"},
                                                      {TOK_ID, "_a9"}});
    expect_tokens("C 1", {{'C'}, {TOK_NUM, "", 1}});
    expect_tokens("C(1)", {{'C'}, {'('}, {TOK_NUM, "", 1}, {')'}});
    // There are no hexadecimal numbers: the 0 ends at the x, and x1F is a name.
    expect_tokens("0x1F", {{TOK_NUM, "", 0}, {TOK_ID, "x1F"}});
    // Too large a number is held at 2147483647, while the location still covers all eleven digits.
    expect_tokens("12345678901", {{TOK_NUM, "", 2147483647, "1.1-12"}});
    expect_tokens("2147483647 99999999999999999999999",
                  {{TOK_NUM, "", 2147483647}, {TOK_NUM, "", 2147483647}});
    // Without its final dot s.t falls apart into three tokens. Of three dots the first two pair up
    // and one is left over.
    expect_tokens("s.t s.t. ...",
                  {{TOK_ID, "s"}, {'.'}, {TOK_ID, "t"}, {TOK_SUCHTHAT}, {TOK_DOTDOT}, {'.'}});
    expect_tokens(
        "<-> -> >= <= != < - > =",
        {{TOK_IFF}, {TOK_IMPL}, {TOK_GEQ}, {TOK_LEQ}, {TOK_NEQ}, {'<'}, {'-'}, {'>'}, {'='}});
    // Neighbouring characters can merge: in <=> the longest match takes <= and leaves > on its
    // own.
    expect_tokens("#%&()*+,-./:<=>? C E P S T[\\]^{}~|",
                  {{'#'}, {'%'},  {'&'},     {'('}, {')'}, {'*'}, {'+'}, {','}, {'-'}, {'.'},
                   {'/'}, {':'},  {TOK_LEQ}, {'>'}, {'?'}, {'C'}, {'E'}, {'P'}, {'S'}, {'T'},
                   {'['}, {'\\'}, {']'},     {'^'}, {'{'}, {'}'}, {'~'}, {'|'}});
}

TEST(VeliqScanner, KeywordsAreWholeWords)
{
    const std::pair<const char*, int> keywords[] = {
        {"fail", TOK_FAIL},
        {"true", TOK_TRUE},
        {"false", TOK_FALSE},
        {"forall", TOK_FORALL},
        {"exists", TOK_EXISTS},
        {"xorsum", TOK_XORSUM},
        {"threshold", TOK_THRESHOLD},
        {"gather", TOK_GATHER},
        {"let", TOK_LET},
        {"in", TOK_IN},
        {"PP", TOK_PP},
        {"TT", TOK_TT},
        {"SS", TOK_SS},
        {"name", TOK_NAME},
        {"string", TOK_STRING},
        {"len", TOK_LEN},
        {"trig", TOK_TRIG},
        {"downclose", TOK_DOWNCLOSE},
        {"is_init", TOK_ISINIT},
        {"is_cutoff", TOK_ISCUTOFF},
        {"is_input", TOK_ISINPUT},
        {"is_output", TOK_ISOUTPUT},
        {"is_internal", TOK_ISINTERNAL},
        {"is_dummy", TOK_ISDUMMY},
        {"is_local", TOK_ISLOCAL},
        {"is_plus", TOK_ISPLUS},
        {"is_minus", TOK_ISMINUS},
        {"post", TOK_POSTSET},
        {"pre", TOK_PRESET},
        {"cond", TOK_CONDS},
        {"ev", TOK_EVS},
        {"sig", TOK_SIG},
        {"tran", TOK_TRAN},
        {"pls", TOK_PLS},
        {"card", TOK_CARD},
    };
    for (auto [word, code] : keywords) {
        expect_tokens(word, {{code}});
        // One more character makes the whole word a name, which shows that the keyword is not
        // matched as a prefix.
        expect_tokens(std::string(word) + "_", {{TOK_ID, std::string(word) + "_"}});
    }
}

TEST(VeliqScanner, StringEscapesGiveTheirBytes)
{
    // \x takes at most two digits, so \x414 is A followed by 4. An unknown escape such as \q gives
    // the character itself, and an escaped line break of either kind gives one newline. The zero
    // byte needs a std::string built with a length, as a literal would end there.
    const std::pair<const char*, std::string> cases[] = {
        {"\"a\\tb\"", "a\tb"},
        {"\"\\101\"", "A"},
        {"\"\\x41\"", "A"},
        {"\"\\x414\"", "A4"},
        {"\"\\0\"", std::string(1, '\0')},
        {"\"\\377\\xff\"", "\xff\xff"},
        {"\"\\a\\b\\f\\n\\r\\t\\v\"", "\a\b\f\n\r\t\v"},
        {"\"\\\\\\\"\\'\\?\\q\"", "\\\"'?q"},
        {"\"a\\\r\nb\"", "a\nb"},
        {"\"a\\\rb\"", "a\nb"},
        {"\"\"", ""},
    };
    for (const auto& [text, bytes] : cases)
        expect_tokens(text, {{TOK_STR, bytes}});
}

TEST(VeliqScanner, LexicalErrorsEndTheTokenStream)
{
    struct Case {
        // A std::string, because some cases hold a zero byte and pass their length explicitly.
        std::string text;
        size_t tokens_before;
        std::string message;
    };
    const Case cases[] = {
        {"true;false", 1, "incorrect character: ;"},
        {"a ` b", 1, "incorrect character: `"},
        {"! =", 0, "incorrect character: !"},
        {"a \x80", 1, "incorrect character: \x80"},
        {"a \x01", 1, "incorrect character: \x01"},
        {std::string("a \0 b", 5), 1, "incorrect character: \\0"},
        {std::string("\"a\0\"", 4), 0, "incorrect character: \\0"},
        {"\"abc\ndef\"", 0, "run-away quoted name: \n"},
        {"\"abc\r\n\"", 0, "run-away quoted name: \r\n"},
        {"\"\\400\"", 0, "bad escape sequence in a std::string: \\400"},
        {"\"\\1234\"", 0, "bad escape sequence in a std::string: \\1234"},
        {"\"\\18\"", 0, "bad escape sequence in a std::string: \\18"},
        {"x \"a\\", 1, "run-away quoted name: \\"},
        {"\"abc", 0, "run-away quoted name: \"abc"},
        {"x /* abc", 1, "run-away comment: /* abc"},
        {"/* " + std::string(60, 'z'), 0, "run-away comment: /* " + std::string(47, 'z') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Scan s = scan(c.text);
        EXPECT_EQ(s.tokens.size(), c.tokens_before);
        // Comparing the whole output also proves that there is just one message.
        EXPECT_EQ(s.messages, "\nError: " + c.message + "\n");
        EXPECT_EQ(s.status, 2u);
    }
}

}  // namespace

TEST(VeliqScanner, ReadFailureIsOneCannotReadError)
{
    // A directory opens as a stream but cannot be read; the parser adds no
    // syntax error for the input that ended early.
    std::string dir = testing::TempDir();
    // Whether fopen accepts a directory depends on the platform, hence the skip below.
    FILE* f = fopen(dir.c_str(), "rb");
    if (!f)
        GTEST_SKIP() << "directories do not open as streams here";
    VeliqTypeScope scope;
    open_veliq_type_scope(scope);
    VeliqExpr result;
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    // The name passed last is what the error message quotes; the input itself comes from f.
    int code = parse_veliq_file(f, scope, result, "pred.txt");
    std::string err = testing::internal::GetCapturedStderr();
    fclose(f);
    scope.close_scope();
    EXPECT_NE(code, 0);
    EXPECT_EQ(err, "\nError: cannot read \"pred.txt\": Is a directory\n");
    // The status started at 0 and the argument is 0 too, so an error here can come only from the
    // failed parse.
    EXPECT_EQ(raise_exit_status(0), STATUS_ERROR);
}
