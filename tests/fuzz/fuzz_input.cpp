/*
 * Resets the global state before an input and hands its bytes on as a stream or a file. There is
 * one scratch file per suffix, overwritten by each call, so its content lasts only until the next
 * call with that suffix.
 */
#include "fuzz_input.h"

#include <cstdlib>
#include <map>

#include <unistd.h>

#include "runtime/exit_status.h"
#include "runtime/verbosity.h"

namespace {

// Scratch files by suffix, removed at exit.
std::map<std::string, std::string>& scratch_files()
{
    static std::map<std::string, std::string> files;
    return files;
}

void remove_scratch_files()
{
    for (const auto& [suffix, name] : scratch_files())
        unlink(name.c_str());
}

}  // namespace

void begin_fuzz_input()
{
    g_exit_status.store(0);
    g_verbosity = 0;
}

FILE* fuzz_memory_stream(const uint8_t* data, size_t size)
{
    // fmemopen may refuse a size of zero, so an empty temporary file stands in.
    if (size == 0)
        return tmpfile();
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

std::string fuzz_scratch_file(const uint8_t* data, size_t size, const std::string& suffix)
{
    auto& files = scratch_files();
    auto it = files.find(suffix);
    if (it == files.end()) {
        // Registered once, after the map was constructed, so at exit the handler runs before the
        // map is destroyed.
        if (files.empty())
            atexit(remove_scratch_files);
        const char* dir = getenv("TMPDIR");
        std::string name = std::string(dir && *dir ? dir : "/tmp") + "/kx-fuzz-" +
                           std::to_string(getpid()) + suffix;
        it = files.emplace(suffix, name).first;
    }
    FILE* f = fopen(it->second.c_str(), "wb");
    if (!f)
        return "";
    bool ok = fwrite(data, 1, size, f) == size;
    // fclose comes first in the condition so that the file is closed even after a short write.
    ok = fclose(f) == 0 && ok;
    return ok ? it->second : "";
}
