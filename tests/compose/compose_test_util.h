#pragma once
// Helpers of the composition tests: parsing .g text, writing nets as text
// and capturing the standard error stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "compose/g_reader.h"
#include "runtime/exit_status.h"
#include "formats/g_writer.h"

// Runs `body` with a fresh exit status and returns what it wrote to stderr.
template <class Body>
std::string capture_stderr(Body body)
{
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

inline std::unique_ptr<StgNet> parse_text(const std::string& text, const std::string& name = "x.g")
{
    std::istringstream input(text);
    return parse_g(input, name);
}

// Parses text that must be accepted without messages.
inline std::unique_ptr<StgNet> parse_clean(const std::string& text)
{
    std::unique_ptr<StgNet> net;
    std::string err = capture_stderr([&] { net = parse_text(text); });
    EXPECT_EQ(err, "");
    EXPECT_NE(net, nullptr);
    return net;
}

inline std::string g_text(const StgNet& net)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    write_g(net, stream);
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

inline std::string fixture_text(const std::string& name)
{
    std::ifstream in(std::string(KX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
