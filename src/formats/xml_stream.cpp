#include "formats/xml_stream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include <rapidxml/rapidxml_print.hpp>
#include <zlib.h>

#include "runtime/messages.h"
#include "runtime/runtime.h"
#include "formats/xml_reading.h"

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
        if (n == 0 && ferror(file_)) {
            error_ = strerror(errno);
            return -1;
        }
        return static_cast<long>(n);
    }
    std::string error_text() override { return error_; }
    const std::string& name() const override { return name_; }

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
        unsigned chunk = size > static_cast<size_t>(INT_MAX) ? static_cast<unsigned>(INT_MAX)
                                                             : static_cast<unsigned>(size);
        int n = gzread(file_, buffer, chunk);
        int state = Z_OK;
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

private:
    gzFile file_;
    std::string name_;
    std::string error_;
};

XmlDocumentPtr parse_pooled(XmlDocumentPtr document, char* text)
{
    try {
        document->parse<kParseFlags>(text);
    } catch (const rapidxml::parse_error& error) {
        report_error(xml_syntax_error_message(error.what(), error.where<char>()));
        return nullptr;
    } catch (const std::bad_alloc&) {
        out_of_memory_handler();
    } catch (const std::exception& error) {
        report_error(error.what());
        return nullptr;
    }
    return document;
}

}  // namespace

bool ends_with(const std::string& text, const char* suffix)
{
    size_t n = strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string input_file_extension(const std::string& file_name)
{
    size_t dot = file_name.rfind('.');
    return dot == std::string::npos ? std::string() : file_name.substr(dot + 1);
}

XmlDocumentPtr parse_xml_text(const char* text, size_t size)
{
    XmlDocumentPtr document = std::make_unique<XmlDocument>();
    char* pooled = document->allocate_string(nullptr, size + 1);
    if (size)
        memcpy(pooled, text, size);
    pooled[size] = '\0';
    return parse_pooled(std::move(document), pooled);
}

XmlDocumentPtr read_xml_stream(XmlByteSource& source)
{
    size_t capacity = kInitialReadBuffer;
    size_t held = 0;
    char* buffer = static_cast<char*>(checked_malloc(capacity));
    for (;;) {
        long n = source.read(buffer + held, capacity - held);
        if (n < 0) {
            free(buffer);
            std::string reason = source.error_text();
            report_error("cannot read \"" + source.name() + "\"" + (reason.empty() ? "" : ": " + reason));
            return nullptr;
        }
        if (n == 0)
            break;
        held += static_cast<size_t>(n);
        if (held == capacity) {
            capacity += held;
            buffer = static_cast<char*>(checked_realloc(buffer, capacity));
        }
    }
    XmlDocumentPtr document = std::make_unique<XmlDocument>();
    char* pooled = document->allocate_string(nullptr, held + 1);
    if (held)
        memcpy(pooled, buffer, held);
    pooled[held] = '\0';
    free(buffer);
    return parse_pooled(std::move(document), pooled);
}

XmlDocumentPtr open_xml_input(const std::string& file_name)
{
    std::unique_ptr<XmlByteSource> source;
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
        return nullptr;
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
    if (fclose(file) != 0 && ok) {
        report_error("cannot write a file");
        ok = false;
    }
    return ok;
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
        unsigned chunk = rest > (1u << 30) ? (1u << 30) : static_cast<unsigned>(rest);
        int n = gzwrite(file, text.data() + done, chunk);
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    if (gzclose(file) != Z_OK)
        ok = false;
    if (!ok)
        report_error("cannot write a file");
    return ok;
}
