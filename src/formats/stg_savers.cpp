#include "formats/stg_savers.h"

#include <cstdio>

#include "runtime/messages.h"
#include "formats/g_writer.h"
#include "formats/mci_stg.h"

namespace {

template <class Write>
bool save_to_file(const std::string& file_name, Write write)
{
    FILE* stream = fopen(file_name.c_str(), "wb");
    if (!stream) {
        report_error(cannot_open_output_message(file_name));
        return false;
    }
    bool ok = write(stream);
    // A failed close loses buffered text too.
    if (fclose(stream) != 0)
        ok = false;
    return ok;
}

}  // namespace

bool save_stg_as_g(const StgNet& net, const std::string& file_name)
{
    return save_to_file(file_name, [&](FILE* stream) { return write_g(net, stream); });
}

bool save_stg_as_mci(const StgPrefix& prefix, const std::string& file_name)
{
    return save_to_file(file_name, [&](FILE* stream) { return save_mci_stg(prefix, stream); });
}
