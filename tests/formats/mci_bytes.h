#pragma once
// Builds .mci files in memory, number by number, for the reader tests.
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

struct MciBytes {
    std::string bytes;

    MciBytes& ints(std::initializer_list<int64_t> values)
    {
        for (int64_t v : values) {
            uint32_t bits = static_cast<uint32_t>(v);
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<char>(bits >> (8 * i)));
        }
        return *this;
    }
    // Each name with its zero byte, then the empty name.
    MciBytes& names(std::initializer_list<const char*> list)
    {
        for (const char* n : list)
            bytes.append(n, strlen(n) + 1);
        bytes.push_back('\0');
        return *this;
    }
};

// p1 -> t1 -> p2 with one event: the smallest complete file.
inline std::string chain_mci()
{
    MciBytes b;
    b.ints({2, 1, 1, 1, 0, 1, 0, 2, 1, 0, 0, 0, 2, 1, 2}).names({"p1", "p2"}).names({"t1"});
    return b.bytes;
}

// A chain of events, one per name in order: event i consumes condition i
// and produces condition i + 1, all of the one place p.
inline std::string event_chain_mci(const std::vector<std::string>& transition_names)
{
    MciBytes b;
    const int64_t n = static_cast<int64_t>(transition_names.size());
    b.ints({n + 1, n});
    for (int64_t i = 1; i <= n; ++i)
        b.ints({i});
    for (int64_t c = 1; c <= n + 1; ++c) {
        b.ints({1, c - 1});
        if (c <= n)
            b.ints({c});
        b.ints({0});
    }
    size_t longest = 1;
    for (const std::string& name : transition_names)
        longest = std::max(longest, name.size());
    b.ints({0, 0, 1, n, static_cast<int64_t>(longest)}).names({"p"});
    for (const std::string& name : transition_names)
        b.bytes.append(name.c_str(), name.size() + 1);
    b.bytes.push_back('\0');
    return b.bytes;
}

// A seekable read stream over a copy of the bytes.
inline FILE* memory_stream(const std::string& bytes)
{
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}
