#include "formats/stg_savers.h"

#include <fcntl.h>
#include <unistd.h>

#include <zlib.h>

#include <cstdio>

#include "runtime/messages.h"
#include "runtime/output_file.h"
#include "formats/g_writer.h"
#include "formats/mci_stg.h"
#include "formats/pnml_writer.h"
#include "formats/xml_stream.h"

namespace {

// Created or truncated; a symbolic link in the file's place is not followed
// (the open fails), so a fixed output name cannot redirect the write.
int open_output_fd(const std::string& file_name)
{
    return open(file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
}

FILE* open_for_output(const std::string& file_name)
{
    int fd = open_output_fd(file_name);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "wb");
    if (!stream)
        close(fd);
    return stream;
}

template <class Write>
bool save_to_file(const std::string& file_name, Write write)
{
    FILE* stream = open_for_output(file_name);
    if (!stream) {
        report_error(cannot_open_output_message(file_name));
        return false;
    }
    // A writer that failed has said so; a failed close loses text too.
    bool written = write(stream);
    return close_output_file(stream, !written) && written;
}

// Opened as open_for_output opens plain files.
gzFile open_gz_for_output(const std::string& file_name)
{
    int fd = open_output_fd(file_name);
    if (fd < 0)
        return nullptr;
    gzFile file = gzdopen(fd, "wb");
    if (!file)
        close(fd);
    return file;
}

}  // namespace

bool save_stg_as_g(const StgNet& net, const std::string& file_name)
{
    // The .g writer reports nothing itself; a short file must not pass unnoticed.
    return save_to_file(file_name, [&](FILE* stream) {
        bool ok = write_g(net, stream);
        if (!ok)
            report_error("cannot write a file");
        return ok;
    });
}

bool save_stg_as_mci(const StgPrefix& prefix, const std::string& file_name)
{
    return save_to_file(file_name, [&](FILE* stream) { return save_mci_stg(prefix, stream); });
}

bool save_stg_prefix_as_pnml(const StgPrefix& prefix, const std::string& file_name)
{
    const std::string text = pnml_prefix_text(prefix);
    if (!ends_with(file_name, ".gz"))
        return save_to_file(file_name, [&](FILE* stream) {
            // A short write leaves the stream's error mark for the close to report.
            fwrite(text.data(), 1, text.size(), stream);
            return true;
        });
    gzFile file = open_gz_for_output(file_name);
    if (!file) {
        report_error(cannot_open_output_message(file_name));
        return false;
    }
    bool ok = gz_write_text(file, text);
    if (gzclose(file) != Z_OK)
        ok = false;
    if (!ok)
        report_error("cannot write a file");
    return ok;
}
