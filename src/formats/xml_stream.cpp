/*
 * Reads XML files whole, plain or gzip, and turns their text into a compact tree; also prints
 * rapidxml documents to plain or gzip files. Reading runs from `open_xml_input`, which picks the
 * byte source by suffix, through `read_xml_stream`, which gathers and bounds the bytes, to
 * `parse_owned`, which `parse_xml_text` uses too. The text buffer passes to `parse_owned`, which
 * frees it or hands it to the tree. Open, read, syntax and write failures are reported and give
 * null or false; sizes past the limits go to the out-of-memory handler.
 */
#include "formats/xml_stream.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidxml/rapidxml_print.hpp>
#include <zlib.h>

#include "runtime/messages.h"
#include "runtime/output_file.h"
#include "runtime/runtime.h"
#include "formats/large_buffer.h"
#include "formats/xml_nesting.h"
#include "formats/xml_reading.h"
#include "formats/xml_tree.h"
#include "formats/xml_tree_builder.h"

namespace {

constexpr size_t kInitialReadBuffer = 4194304;
constexpr int kParseFlags = rapidxml::parse_validate_closing_tags | rapidxml::parse_trim_whitespace;

class PlainFileSource : public XmlByteSource {
public:
    PlainFileSource(FILE* file, const std::string& name) : file_(file), name_(name) {}
    ~PlainFileSource() override { fclose(file_); }
    long read(char* buffer, size_t size) override
    {
        size_t n = fread(buffer, 1, size, file_);
        // fread may deliver some bytes before it fails. Those are handed on, and the error comes
        // out once a call reads nothing.
        if (n == 0 && ferror(file_)) {
            error_ = strerror(errno);
            return -1;
        }
        return static_cast<long>(n);
    }
    std::string error_text() override { return error_; }
    const std::string& name() const override { return name_; }
    size_t size_hint() override
    {
        struct stat info;
        // Pipes and devices have no useful size and count as unknown. The hint only sizes the
        // first buffer, so a file that grows meanwhile is still read to its end.
        if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
            return 0;
        return static_cast<size_t>(info.st_size);
    }

private:
    FILE* file_;
    std::string name_;
    std::string error_;
};

class GzipFileSource : public XmlByteSource {
public:
    GzipFileSource(gzFile file, const std::string& name) : file_(file), name_(name) {}
    ~GzipFileSource() override { gzclose(file_); }
    long read(char* buffer, size_t size) override
    {
        // gzread takes an unsigned count but returns an int, so a larger request is cut; the
        // caller's loop fetches the rest.
        unsigned chunk = size > static_cast<size_t>(INT_MAX) ? static_cast<unsigned>(INT_MAX)
                                                             : static_cast<unsigned>(size);
        int n = gzread(file_, buffer, chunk);
        int state = Z_OK;
        // A truncated gzip file can also end with a count of 0, so the stream's state is asked
        // before 0 is taken as the end.
        if (n <= 0)
            gzerror(file_, &state);
        if (n < 0 || state != Z_OK) {
            int code = Z_OK;
            const char* text = gzerror(file_, &code);
            if (code == Z_MEM_ERROR)
                out_of_memory_handler();
            error_ = text ? text : "";
            return -1;
        }
        return n;
    }
    std::string error_text() override { return error_; }
    const std::string& name() const override { return name_; }
    uint64_t compressed_bytes() override
    {
        z_off_t offset = gzoffset(file_);
        return offset > 0 ? static_cast<uint64_t>(offset) : 0;
    }

private:
    gzFile file_;
    std::string name_;
    std::string error_;
};

// Parses `text` (zero-terminated, owned by the result from here on) in place.
// The plain well-formed case goes through the compact parser; everything
// else (and every syntax error, with rapidxml's own description) through
// rapidxml, whose nodes are then copied.
XmlTreePtr parse_owned(char* text, size_t size, const std::string& name)
{
    // The tree does not own the text yet, so the two refusals ahead of `adopt_text` free it by
    // hand.
    if (!xml_nesting_within(text, size, kMaxXmlNesting)) {
        free(text);
        report_error(xml_nesting_message(name));
        return XmlTreePtr();
    }
    if (size >= UINT32_MAX) {
        free(text);
        out_of_memory_handler();
    }
    auto tree = std::make_unique<XmlTree>();
    // From here on the tree's destructor frees the text on the error returns.
    XmlTreeBuilder::adopt_text(*tree, text);
    try {
        // A false result leaves the text unchanged, so rapidxml can parse the same buffer from its
        // start. The order cannot be swapped, since rapidxml writes into the buffer as it parses.
        if (XmlTreeBuilder::parse_plain(text, size, *tree))
            return tree;
        auto document = std::make_unique<XmlDocument>();
        document->parse<kParseFlags>(text);
        if (!XmlTreeBuilder::copy_document(*document, text, size, *tree))
            out_of_memory_handler();
    } catch (const rapidxml::parse_error& error) {
        // `where` points into the text, which the tree still holds while the message is built.
        report_error(xml_syntax_error_message(error.what(), error.where<char>()));
        return XmlTreePtr();
    } catch (const std::bad_alloc&) {
        out_of_memory_handler();
    } catch (const std::exception& error) {
        // parse_error and bad_alloc both derive from std::exception, so this handler has to stand
        // last.
        report_error(error.what());
        return XmlTreePtr();
    }
    return tree;
}

// True when `held` inflated bytes from `compressed` bytes of file are more
// than any real input inflates to.
bool inflated_beyond_any_input(size_t held, uint64_t compressed)
{
    // Sources that do not inflate report 0 and are exempt. With 268435456 bytes held the quotient
    // is 268435, so 268434 compressed bytes trip the test and 268435 do not.
    return compressed > 0 && held >= kMinBombBytes && held / kMaxInflationRatio > compressed;
}

}  // namespace

bool ends_with(const std::string& text, const char* suffix)
{
    size_t n = strlen(suffix);
    // The length test comes first because the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string input_file_extension(const std::string& file_name)
{
    size_t dot = file_name.rfind('.');
    // "net.xml.gz" gives "gz", without the dot.
    return dot == std::string::npos ? std::string() : file_name.substr(dot + 1);
}

std::string xml_nesting_message(const std::string& name)
{
    std::string text = "XML elements nested more than " + std::to_string(kMaxXmlNesting) + " deep";
    return name.empty() ? text : text + " in \"" + name + "\"";
}

size_t xml_input_byte_limit()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long page_size = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot tell; the largest number then leaves the decision to
    // the other bounds.
    uint64_t memory = pages > 0 && page_size > 0
                          ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size)
                          : UINT64_MAX;
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < memory)
        memory = limit.rlim_cur;
    uint64_t quarter = memory / 4;
    // With 8 GiB of memory the limit is 2 GiB. With 16 GiB the quarter is cut to 4294967294, the
    // largest size `parse_owned` still accepts.
    if (quarter >= UINT32_MAX)
        quarter = UINT32_MAX - 1;
    return quarter > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(quarter);
}

XmlTreePtr parse_xml_text(const char* text, size_t size, const std::string& name)
{
    char* owned = static_cast<char*>(checked_malloc(size + 1));
    // An empty input may come with a null pointer, which memcpy must not be given.
    if (size)
        memcpy(owned, text, size);
    owned[size] = '\0';
    return parse_owned(owned, size, name);
}

XmlTreePtr read_xml_stream(XmlByteSource& source, size_t byte_limit)
{
    // One byte more than expected, so that the end shows without growing.
    size_t hint = source.size_hint();
    // A hint at or above the limit is not used for sizing; the buffer then starts at the default
    // and grows as bytes arrive.
    size_t capacity = hint > 0 && hint < byte_limit ? hint + 1 : kInitialReadBuffer;
    if (capacity > byte_limit + 1)
        capacity = byte_limit + 1;
    size_t held = 0;
    // One byte beyond `capacity` is set aside for the terminator, so reads may fill the capacity
    // completely.
    char* buffer = static_cast<char*>(checked_malloc(capacity + 1));
    advise_large_buffer(buffer, capacity + 1);
    for (;;) {
        long n = source.read(buffer + held, capacity - held);
        if (n < 0) {
            free(buffer);
            std::string reason = source.error_text();
            report_error("cannot read \"" + source.name() + "\"" +
                         (reason.empty() ? "" : ": " + reason));
            return XmlTreePtr();
        }
        if (n == 0)
            break;
        // XML text never holds a NUL byte; an endless device ends here.
        if (memchr(buffer + held, '\0', static_cast<size_t>(n))) {
            // The parsers take a zero byte as the end of the text, so whatever followed one would
            // be dropped without a message.
            free(buffer);
            report_error(xml_syntax_error_message("invalid character '\\0'", ""));
            return XmlTreePtr();
        }
        held += static_cast<size_t>(n);
        if (held > byte_limit || inflated_beyond_any_input(held, source.compressed_bytes())) {
            // The text, and the document over it, would not fit in memory;
            // or a gzip bomb would make us read up to the limit first.
            free(buffer);
            out_of_memory_handler();
        }
        if (held == capacity) {
            // Doubles the buffer but stops one byte past the limit, the byte by which an oversized
            // input shows itself. With a limit of 10 MiB, a full 4 MiB buffer grows to 8 MiB, then
            // to 10 MiB plus one byte. The test above keeps `held` within the limit, so the
            // subtraction cannot wrap.
            capacity = capacity > byte_limit - held ? byte_limit + 1 : capacity + held;
            buffer = static_cast<char*>(checked_realloc(buffer, capacity + 1));
        }
    }
    // Gives memory back only when the slack is large: with 1 MiB held, up to 135168 spare bytes
    // are kept.
    if (capacity - held > held / 8 + 4096)
        buffer = static_cast<char*>(checked_realloc(buffer, held + 1));
    buffer[held] = '\0';
    return parse_owned(buffer, held, source.name());
}

XmlTreePtr open_xml_input(const std::string& file_name)
{
    std::unique_ptr<XmlByteSource> source;
    // gzopen also reads files that are not compressed, so plain XML under a ".gz" name still
    // loads.
    if (ends_with(file_name, ".gz")) {
        gzFile file = gzopen(file_name.c_str(), "rb");
        if (file)
            source = std::make_unique<GzipFileSource>(file, file_name);
    } else {
        FILE* file = fopen(file_name.c_str(), "rb");
        if (file)
            source = std::make_unique<PlainFileSource>(file, file_name);
    }
    if (!source) {
        report_error(cannot_open_input_message(file_name));
        return XmlTreePtr();
    }
    return read_xml_stream(*source);
}

std::string print_xml_document(const XmlDocument& document)
{
    std::string text;
    rapidxml::print(std::back_inserter(text), document);
    return text;
}

bool write_xml_document(FILE* stream, const XmlDocument& document)
{
    std::string text = print_xml_document(document);
    size_t written = fwrite(text.data(), 1, text.size(), stream);
    // The flush runs first because a full disk may show only when buffered bytes go out. The
    // stream stays open for the caller to close.
    if (fflush(stream) != 0 || written != text.size() || ferror(stream)) {
        report_error("cannot write a file");
        return false;
    }
    return true;
}

bool write_xml_plain(const std::string& file_name, const XmlDocument& document)
{
    FILE* file = fopen(file_name.c_str(), "wb");
    if (!file) {
        report_error(cannot_open_output_message(file_name));
        return false;
    }
    bool ok = write_xml_document(file, document);
    // The close stands left of the && so that it runs after a failed write too.
    return close_output_file(file, !ok) && ok;
}

bool write_xml_gz(const std::string& file_name, const XmlDocument& document)
{
    gzFile file = gzopen(file_name.c_str(), "wb");
    if (!file) {
        report_error(cannot_open_output_message(file_name));
        return false;
    }
    std::string text = print_xml_document(document);
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        size_t rest = text.size() - done;
        // gzwrite returns its count as an int, and 1 GiB fits one. A text of 2.5 GiB goes out in
        // pieces of 1, 1 and 0.5 GiB.
        unsigned chunk = rest > (1u << 30) ? (1u << 30) : static_cast<unsigned>(rest);
        int n = gzwrite(file, text.data() + done, chunk);
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // Closing writes out the compressed data still pending, so its result counts as well; it also
    // runs after a failed write, to release the file.
    if (gzclose(file) != Z_OK)
        ok = false;
    if (!ok)
        report_error("cannot write a file");
    return ok;
}
