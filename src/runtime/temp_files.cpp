/*
 * Creates temporary files and remembers their names, so that one call can delete them all later.
 * The caller gets the open stream; only the name is kept here.
 */
#include "runtime/temp_files.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "runtime/messages.h"

std::vector<std::string> g_temp_files;

namespace {
std::string temp_directory()
{
    const char* dir = getenv("TMPDIR");
    if (dir && *dir)
        return dir;
    return P_tmpdir;
}
}  // namespace

FILE* create_temp_file()
{
    // mkstemp creates the file exclusively, so no other process can slip a
    // file or link in between naming and opening.
    std::string name = temp_directory() + "/_tmpXXXXXX";
    // mkstemp replaces the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    FILE* file = fd >= 0 ? fdopen(fd, "w+") : nullptr;
    if (!file) {
        // When fdopen fails, the file already exists but its name isn't in the list yet, so it
        // must be closed and removed here.
        if (fd >= 0) {
            close(fd);
            remove(buffer.data());
        }
        report_error("failed to create a temporary file (" + name + ")");
        return nullptr;
    }
    g_temp_files.emplace_back(buffer.data());
    return file;
}

void delete_temp_files()
{
    for (const std::string& name : g_temp_files) {
        errno = 0;
        if (remove(name.c_str()) == 0)
            continue;
        const char* reason;
        if (errno == EACCES || errno == EPERM || errno == EBUSY)
            reason = "the file is either read-only or open";
        else if (errno == ENOENT || errno == EISDIR || errno == ENOTDIR)
            reason = "the file name or path was not found, or the path specifies a directory";
        else
            reason = "the reason is unknown";
        report_warning(temp_file_delete_message(name, reason));
    }
    // Names whose removal failed are dropped too, so a second call neither retries them nor
    // repeats the warnings.
    g_temp_files.clear();
}
