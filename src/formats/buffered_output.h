#pragma once
// A buffer of its own in front of a stream, for output made of many short
// pieces: the stream gets writes of about 64 KB instead of a call per piece.
#include <cstdio>
#include <string>
#include <string_view>

class BufferedOutput {
public:
    explicit BufferedOutput(FILE* stream) : stream_(stream) { buffer_.reserve(kSize + 256); }
    ~BufferedOutput() { drain(); }
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    void put(std::string_view text)
    {
        buffer_.append(text);
        if (buffer_.size() >= kSize)
            drain();
    }
    void put(char c) { buffer_ += c; }

    // Hands what is held to the stream; after a failed write nothing more
    // is written. False once a write has failed.
    bool drain();

private:
    static constexpr size_t kSize = size_t(1) << 16;
    FILE* stream_;
    std::string buffer_;
    bool failed_ = false;
};
