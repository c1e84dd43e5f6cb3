/*
 * Exercises XML input and output end to end: text and files, plain or gzip, are parsed into a
 * tree, and a document built in memory is written out and read back. A failed call must give null
 * or false and print a fixed message, which capture_stderr collects; some tests also check the
 * exit status. Tests that need files build them with the helpers below under per-process names and
 * unlink them when done.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include <zlib.h>

#include "runtime/exit_status.h"
#include "formats/xml_reading.h"
#include "formats/xml_result.h"
#include "formats/xml_stream.h"
#include "formats/xml_tree.h"
#include "stderr_capture.h"

namespace {

// The process id keeps test processes that run at the same time apart. Within one process the same
// name gives the same path, so tests pick different names.
std::string temp_path(const char* name)
{
    return testing::TempDir() + "kx_xml_" + std::to_string(getpid()) + "_" + name;
}

void write_file(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    // ASSERT_NE needs a function returning void, and on failure it leaves only this helper; the
    // calling test goes on.
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

void write_gzip_file(const std::string& path, const std::string& text)
{
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // gzwrite takes an unsigned length, hence the cast; the longest text used here is a little
    // over 9 MiB.
    gzwrite(f, text.data(), static_cast<unsigned>(text.size()));
    // gzclose writes out the pending data and the gzip trailer, so the file is complete only after
    // it.
    gzclose(f);
}

// The declaration and the comment stand before the root, so the first node is "pnml" only if
// neither makes a node.
const char kSmall[] = "<?xml version=\"1.0\"?><!-- note --><pnml><net type=\"STG\"/></pnml>";

}  // namespace

TEST(XmlStream, EmptyTextIsAnEmptyDocument)
{
    XmlTreePtr doc;
    std::string err = capture_stderr([&] { doc = parse_xml_text("", 0); });
    // An empty text gives a tree without nodes, not null; null is kept for errors.
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->first_node(), nullptr);
    EXPECT_EQ(err, "");
}

TEST(XmlStream, DeclarationAndCommentsMakeNoNodes)
{
    XmlTreePtr doc = parse_xml_text(kSmall, strlen(kSmall));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->first_node(), nullptr);
    EXPECT_EQ(xml_name(doc->first_node()), "pnml");
    EXPECT_EQ(xml_name(doc->first_node()->first_node()), "net");
}

TEST(XmlStream, SyntaxErrorsNameTheParserErrorAndTheRestOfTheText)
{
    // The message ends with the text from where the parser stopped. In the first case the name "c"
    // is already consumed, so "></a>" remains; in the second the text is used up and the
    // parentheses are empty.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"<a><b></c></a>",
         "\nError: syntax error in an XML file: invalid closing tag name (></a>)\n"},
        {"<a>", "\nError: syntax error in an XML file: unexpected end of data ()\n"},
        {"<a x=1/>", "\nError: syntax error in an XML file: expected ' or \" (1/>)\n"},
    };
    for (const Case& c : cases) {
        XmlTreePtr doc;
        std::string err = capture_stderr([&] { doc = parse_xml_text(c.text, strlen(c.text)); });
        EXPECT_EQ(doc, nullptr) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
        // Passing 0 must still yield STATUS_ERROR, so the call serves to read the recorded status.
        EXPECT_EQ(raise_exit_status(0), STATUS_ERROR);
    }
}

TEST(XmlStream, MissingInputIsReported)
{
    // The second name takes the gzip route, which must report a missing file in the same words as
    // the plain one.
    for (const char* name : {"no_such_file.pnml", "no_such_file.pnml.gz"}) {
        XmlTreePtr doc;
        std::string err = capture_stderr([&] { doc = open_xml_input(name); });
        EXPECT_EQ(doc, nullptr);
        EXPECT_EQ(err, std::string("\nError: cannot open \"") + name + "\" for input\n");
        EXPECT_EQ(raise_exit_status(0), STATUS_ERROR);
    }
}

TEST(XmlStream, GzipIsChosenByTheExactSuffix)
{
    // A gzip file under a name ending in ".gz" is decompressed; under ".GZ"
    // or "gz.x" its bytes are taken as they are and are no XML.
    std::string gz = temp_path("a.pnml.gz");
    write_gzip_file(gz, kSmall);
    XmlTreePtr doc = open_xml_input(gz);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(xml_name(doc->first_node()), "pnml");
    for (const char* other : {"a.pnml.GZ", "a.pnml.gz.x"}) {
        std::string path = temp_path(other);
        write_gzip_file(path, kSmall);
        std::string err = capture_stderr([&] { EXPECT_EQ(open_xml_input(path), nullptr); });
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest of the message depends on the compressed bytes.
        EXPECT_EQ(err.rfind("\nError: syntax error in an XML file: ", 0), 0u) << other;
        unlink(path.c_str());
    }
    unlink(gz.c_str());
}

// XML text never holds a NUL byte: the read ends there, so an endless
// device is one error at once.
TEST(XmlStream, NulByteEndsTheRead)
{
    const std::string message =
        "\nError: syntax error in an XML file: invalid character '\\0' ()\n";
    // Converting kSmall stops at its terminator, so the NUL is appended as a counted string. The
    // text before it is a complete document, which shows that the NUL itself causes the error.
    const std::string text = std::string(kSmall) + std::string(1, '\0') + "<more/>";
    const std::string plain = temp_path("nul.pnml"), gz = temp_path("nul.pnml.gz");
    write_file(plain, text);
    write_gzip_file(gz, text);
    // /dev/zero delivers a NUL as its first byte and never ends, so this case finishes only if
    // reading stops there. It is not unlinked below, unlike the two temporary files.
    for (const std::string& path : {plain, gz, std::string("/dev/zero")}) {
        std::string err = capture_stderr([&] { EXPECT_EQ(open_xml_input(path), nullptr); });
        EXPECT_EQ(err, message) << path;
    }
    unlink(plain.c_str());
    unlink(gz.c_str());
}

TEST(XmlStream, CorruptGzipIsAReadError)
{
    std::string gz = temp_path("bad.pnml.gz");
    std::string whole;
    {
        write_gzip_file(gz, std::string(100000, 'x'));
        FILE* f = fopen(gz.c_str(), "rb");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            whole.append(buf, n);
        fclose(f);
    }
    // Half of the file lacks the gzip trailer with its checksum and length, so decompression
    // cannot finish properly. The name stays the same to keep the ".gz" route.
    write_file(gz, whole.substr(0, whole.size() / 2));
    std::string err = capture_stderr([&] { EXPECT_EQ(open_xml_input(gz), nullptr); });
    // The damage must surface as a read error that names the file, not as a syntax error in the
    // part that was decompressed.
    EXPECT_EQ(err.rfind("\nError: cannot read \"" + gz + "\"", 0), 0u) << err;
    unlink(gz.c_str());
}

TEST(XmlStream, LargeFilesAreReadCompletely)
{
    // A 9 MiB comment makes the buffer grow twice; the element behind it
    // must still be found.
    std::string text = "<pnml><!--" + std::string(9u << 20, 'z') + "--><net type=\"end\"/></pnml>";
    for (const char* name : {"big.pnml", "big.pnml.gz"}) {
        std::string path = temp_path(name);
        if (ends_with(path, ".gz"))
            write_gzip_file(path, text);
        else
            write_file(path, text);
        XmlTreePtr doc = open_xml_input(path);
        ASSERT_NE(doc, nullptr) << name;
        // The long comment makes no node, so the first child of "pnml" is already the element
        // behind it.
        const XmlTreeNode* net = doc->first_node("pnml")->first_node();
        ASSERT_NE(net, nullptr);
        EXPECT_STREQ(net->first_attribute("type")->value(), "end");
        unlink(path.c_str());
    }
}

TEST(XmlStream, WrittenDocumentsReadBackPlainAndCompressed)
{
    XmlDocument out;
    XmlNode* root = out.allocate_node(rapidxml::node_element, "result");
    out.append_node(root);
    // rapidxml nodes keep only pointers to their names and values. Literals live long enough, but
    // a computed value must be placed in the document's pool.
    XmlNode* child = out.allocate_node(rapidxml::node_element, "item", xml_pool_string(out, "a&b"));
    child->append_attribute(out.allocate_attribute("n", xml_pool_uint(out, 7)));
    root->append_node(child);
    // The value is held as "a&b" and escaped only in the output; reading it back below must give
    // "a&b" again.
    EXPECT_EQ(print_xml_document(out), "<result>\n\t<item n=\"7\">a&amp;b</item>\n</result>\n\n");
    for (const char* name : {"out.xml", "out.xml.gz"}) {
        std::string path = temp_path(name);
        bool ok = ends_with(path, ".gz") ? write_xml_gz(path, out) : write_xml_plain(path, out);
        ASSERT_TRUE(ok);
        XmlTreePtr in = open_xml_input(path);
        ASSERT_NE(in, nullptr);
        const XmlTreeNode* item = in->first_node("result")->first_node("item");
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->value(), "a&b");
        EXPECT_STREQ(item->first_attribute("n")->value(), "7");
        unlink(path.c_str());
    }
}

TEST(XmlStream, UnopenableOutputIsReported)
{
    // The document can stay empty, since the missing directory makes the open fail before any
    // content matters.
    XmlDocument out;
    for (bool gz : {false, true}) {
        std::string path = "/nonexistent_dir/out.xml";
        std::string err = capture_stderr(
            [&] { EXPECT_FALSE(gz ? write_xml_gz(path, out) : write_xml_plain(path, out)); });
        EXPECT_EQ(err, "\nError: cannot open \"" + path + "\" for output\n");
    }
}

TEST(XmlStream, FullStreamIsAWriteError)
{
    // /dev/full can be opened, but writes to it fail for lack of space. This short document fits
    // into the stdio buffer, so the error shows only if the writer flushes before it returns.
    FILE* full = fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "/dev/full is not available";
    XmlDocument out;
    out.append_node(out.allocate_node(rapidxml::node_element, "r"));
    std::string err = capture_stderr([&] { EXPECT_FALSE(write_xml_document(full, out)); });
    // The stream still belongs to the caller after a failed write.
    fclose(full);
    EXPECT_EQ(err, "\nError: cannot write a file\n");
}

TEST(XmlStream, FileExtension)
{
    // The extension is whatever follows the last dot of the whole path, with its case kept. For
    // "./dir/file" that dot is the leading one, giving "/dir/file"; no dot and a final dot both
    // give an empty string.
    struct Case {
        const char* name;
        const char* extension;
    } cases[] = {
        {"net.PNML", "PNML"},        {"noext", ""}, {"x.mci.gz", "gz"},
        {"./dir/file", "/dir/file"}, {"a.", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(input_file_extension(c.name), c.extension) << c.name;
}

TEST(XmlResult, PooledNumbersAndStrings)
{
    XmlDocument doc;
    // These are the largest 32-bit and 64-bit unsigned values, 2^32-1 and 2^64-1, so a narrower or
    // signed conversion would show.
    EXPECT_STREQ(xml_pool_uint(doc, 4294967295u), "4294967295");
    EXPECT_STREQ(xml_pool_uint64(doc, 18446744073709551615ull), "18446744073709551615");
    // The source string is destroyed at the end of the block, so the pointer stays valid only if
    // the characters were copied into the document.
    char* pooled;
    {
        std::string source = "name";
        pooled = xml_pool_string(doc, source);
    }
    EXPECT_STREQ(pooled, "name");
    // The source holds five bytes, but read as a C string the pooled value ends at the NUL after
    // "ab".
    EXPECT_STREQ(xml_pool_string(doc, std::string("ab\0cd", 5)), "ab");
    EXPECT_STREQ(xml_pool_string(doc, ""), "");
}
