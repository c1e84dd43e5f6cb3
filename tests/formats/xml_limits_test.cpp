// Inputs that the reader must refuse before they exhaust the stack or the
// memory: elements nested too deep, and texts too large to hold.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "runtime/exit_status.h"
#include "runtime/runtime.h"
#include "formats/xml_nesting.h"
#include "formats/xml_stream.h"
#include "formats/xml_tree.h"
#include "stderr_capture.h"

namespace {

std::string nested(size_t depth, const std::string& inner = "")
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "<a>";
    text += inner;
    for (size_t i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// Depth of the parsed document, walked without recursion.
size_t document_depth(const XmlTree* tree)
{
    size_t deepest = 0;
    // The next node to visit at each level below the document.
    std::vector<const XmlTreeNode*> stack{tree->first_node()};
    while (!stack.empty()) {
        const XmlTreeNode* node = stack.back();
        if (!node) {
            stack.pop_back();
            continue;
        }
        stack.back() = node->next_sibling();
        if (node->type() == XML_TREE_ELEMENT && stack.size() > deepest)
            deepest = stack.size();
        if (node->first_node())
            stack.push_back(node->first_node());
    }
    return deepest;
}

// Random well-formed text holding markup that must not count as elements.
void random_element(std::mt19937& random, std::string& out, size_t depth, size_t& deepest)
{
    if (depth > deepest)
        deepest = depth;
    // The last two hold an element.
    static const char* const fillers[] = {
        "text", "<!-- <a><b> -->",       "<![CDATA[<a><b>]]>", "<?pi <a> ?>", " > ",
        "<e/>", "<e x=\"/>\" y='<a>'/>",
    };
    constexpr size_t kFillers = sizeof fillers / sizeof fillers[0];
    out += depth % 2 ? "<a q=\"<a>\">" : "<b>";
    int children = static_cast<int>(random() % 4);
    for (int i = 0; i < children; ++i) {
        if (random() % 2 && depth < 12)
            random_element(random, out, depth + 1, deepest);
        else {
            size_t pick = random() % kFillers;
            out += fillers[pick];
            if (pick >= kFillers - 2 && depth + 1 > deepest)
                deepest = depth + 1;
        }
    }
    out += depth % 2 ? "</a>" : "</b>";
}

// A source of `size` blanks (as a gzip bomb inflates to), or endless ones.
class BlankSource : public XmlByteSource {
public:
    explicit BlankSource(size_t size) : left_(size) {}
    long read(char* buffer, size_t size) override
    {
        size_t n = size < left_ ? size : left_;
        memset(buffer, ' ', n);
        left_ -= n;
        return static_cast<long>(n);
    }
    std::string error_text() override { return ""; }
    const std::string& name() const override { return name_; }

private:
    size_t left_;
    std::string name_ = "blanks.pnml.gz";
};

// The gzip member of `text`, compressed as far as deflate goes.
std::string gzip_member(const std::string& text)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_RLE), Z_OK);
    std::string packed(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return packed;
}

// Writes a gzip file of "<pnml>", `mib` MiB of spaces and "</pnml>": members
// of 4 MiB of spaces each (about 1,025 to 1), one after the other, as gzip
// readers take them.
void write_gzip_bomb(const std::string& path, size_t mib)
{
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string blanks = gzip_member(std::string(size_t{4} << 20, ' '));
    const std::string open = gzip_member("<pnml>"), close = gzip_member("</pnml>");
    fwrite(open.data(), 1, open.size(), out);
    for (size_t i = 0; i < mib / 4; ++i)
        fwrite(blanks.data(), 1, blanks.size(), out);
    fwrite(close.data(), 1, close.size(), out);
    fclose(out);
}

}  // namespace

TEST(XmlLimits, NestingIsRefusedOnlyBeyondTheLimit)
{
    struct Case {
        size_t depth;
        bool refused;
    } cases[] = {{1, false}, {kMaxXmlNesting, false}, {kMaxXmlNesting + 1, true}, {100000, true}};
    for (const Case& c : cases) {
        std::string text = nested(c.depth);
        XmlTreePtr doc;
        std::string err =
            capture_stderr([&] { doc = parse_xml_text(text.data(), text.size(), "deep.pnml"); });
        if (c.refused) {
            EXPECT_EQ(doc, nullptr) << c.depth;
            EXPECT_EQ(err, "\nError: XML elements nested more than 1000 deep in \"deep.pnml\"\n");
            EXPECT_EQ(raise_exit_status(0), STATUS_ERROR);
        } else {
            ASSERT_NE(doc, nullptr) << c.depth;
            EXPECT_EQ(document_depth(doc.get()), c.depth);
            EXPECT_EQ(err, "");
        }
    }
}

TEST(XmlLimits, OnlyElementsCountTowardsTheDepth)
{
    // Closing tags, comments, CDATA, instructions and quoted values add no
    // level; empty elements one each.
    std::string inner = "<e/><!--<a><a>--><![CDATA[<a><a>]]><?x <a><a>?><e v=\"<a>\" w='/>'/>";
    std::string text = nested(kMaxXmlNesting - 1, inner);
    std::string err =
        capture_stderr([&] { EXPECT_NE(parse_xml_text(text.data(), text.size()), nullptr); });
    EXPECT_EQ(err, "");
    // Deep text behind a zero byte is not read at all.
    std::string cut = "<r/>" + std::string(1, '\0') + nested(kMaxXmlNesting + 1);
    EXPECT_TRUE(xml_nesting_within(cut.data(), cut.size(), kMaxXmlNesting));
}

TEST(XmlLimits, ScanAgreesWithTheParsedDepth)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        size_t deepest = 0;
        random_element(random, text, 1, deepest);
        XmlTreePtr doc = parse_xml_text(text.data(), text.size());
        ASSERT_NE(doc, nullptr) << text;
        size_t depth = document_depth(doc.get());
        EXPECT_EQ(depth, deepest) << text;
        EXPECT_TRUE(xml_nesting_within(text.data(), text.size(), depth)) << text;
        EXPECT_FALSE(xml_nesting_within(text.data(), text.size(), depth - 1)) << text;
    }
}

TEST(XmlLimits, TextWithinTheLimitIsRead)
{
    BlankSource source(100000);
    std::string err = capture_stderr([&] { EXPECT_NE(read_xml_stream(source, 100000), nullptr); });
    EXPECT_EQ(err, "");
}

TEST(XmlLimitsDeathTest, TextBeyondTheLimitEndsAsOutOfMemory)
{
    // An endless source stops at the limit, long before memory runs out.
    EXPECT_EXIT(
        {
            startup_runtime();
            BlankSource source(SIZE_MAX);
            read_xml_stream(source, 8u << 20);
        },
        testing::ExitedWithCode(5), "Error: memory overflow");
}

TEST(XmlLimitsDeathTest, GzipBombEndsAsOutOfMemory)
{
    // 320 MiB of blanks in a file of about 320 KB: past 256 MiB inflated at a
    // ratio above 1,000 the reading stops, far below the byte limit.
    std::string path = testing::TempDir() + "kx_bomb_" + std::to_string(getpid()) + ".pnml.gz";
    write_gzip_bomb(path, 320);
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    fseek(file, 0, SEEK_END);
    long packed = ftell(file);
    fclose(file);
    ASSERT_LT(packed, (320 << 20) / 1000);
    EXPECT_EXIT(
        {
            startup_runtime();
            open_xml_input(path);
        },
        testing::ExitedWithCode(5), "Error: memory overflow");
    unlink(path.c_str());
}

TEST(XmlLimits, ByteLimitIsAQuarterOfMemoryAtMost)
{
    size_t limit = xml_input_byte_limit();
    EXPECT_GT(limit, 0u);
    long pages = sysconf(_SC_PHYS_PAGES);
    long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page_size > 0) {
        EXPECT_LE(limit, static_cast<size_t>(pages) * static_cast<size_t>(page_size) / 4);
    }
}
