#include "driver/input_loaders.h"

#include <cstring>
#include <string>

#include "driver/runtime/globals.h"
#include "driver/runtime/messages.h"
#include "formats/xml_reading.h"

namespace {

using LegacyLoader = LoadedInputPtr (*)(const std::string& file_name);

struct LegacyEntry {
    const char* extension;
    LegacyLoader load;  // null while the reader of that format is not built
};

// The legacy readers (.mci prefixes, .mp merged processes) are not built
// yet: their extensions are recognised and answered as unsupported.
const LegacyEntry kDeadlockLegacy[] = {{"mci", nullptr}, {"mp", nullptr}};
const LegacyEntry kReachabilityLegacy[] = {{"mci", nullptr}, {"mp", nullptr}};
const LegacyEntry kStgLegacy[] = {{"mci", nullptr}};

template <size_t N>
LoadedInputPtr load_input(LoadedInputPtr (*read_pnml)(const std::string&), const LegacyEntry (&legacy)[N])
{
    const std::string& name = g_input_file_name;
    if (ends_with(name, ".pnml") || ends_with(name, ".pnml.gz"))
        return read_pnml(name);
    std::string extension = input_file_extension(name);
    for (const LegacyEntry& entry : legacy) {
        if (extension != entry.extension)
            continue;
        if (!entry.load) {
            report_error("This mode is currently not supported");
            return nullptr;
        }
        return entry.load(name);
    }
    report_error(unexpected_extension_message(extension));
    return nullptr;
}

}  // namespace

LoadedInputPtr load_input_deadlock()
{
    return load_input(read_pnml_for_deadlock, kDeadlockLegacy);
}

LoadedInputPtr load_input_reachability()
{
    return load_input(read_pnml_for_predicate, kReachabilityLegacy);
}

LoadedInputPtr load_input_stg()
{
    return load_input(read_pnml_for_stg_modes, kStgLegacy);
}
