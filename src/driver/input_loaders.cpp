/*
 * Chooses the reader of an input file from its name and the kind of mode. Each public function
 * passes load_input its own PNML reader and its own table of legacy extensions; an unknown
 * extension gives an error, a hint and null.
 */
#include "driver/input_loaders.h"

#include <cstring>
#include <string>

#include "driver/legacy_loaders.h"
#include "runtime/messages.h"
#include "formats/xml_reading.h"

namespace {

using LegacyLoader = LoadedInputPtr (*)(const std::string& file_name);

struct LegacyEntry {
    const char* extension;
    LegacyLoader load;
};

// In -D and -F a legacy file is read as a low-level net's prefix or merged
// process, whatever its transition names say.
const LegacyEntry kDeadlockLegacy[] = {{"mci", load_mci_pn_prefix},
                                       {"mp", load_mp_pn_merged_process}};
// The same entries as for -D, but kept apart so that either mode can change alone.
const LegacyEntry kReachabilityLegacy[] = {{"mci", load_mci_pn_prefix},
                                           {"mp", load_mp_pn_merged_process}};
// Has no "mp" entry, so the STG modes refuse a legacy merged process.
const LegacyEntry kStgLegacy[] = {{"mci", load_mci_stg_prefix}};

// What the loaders read, after an input they do not.
void report_input_hint(bool reads_mp)
{
    report_hint(std::string("kelvix reads unfolding prefixes: *.pnml or *.pnml.gz files made by "
                            "holvar from an STG (holvar stg.g stg.pnml), or legacy ") +
                (reads_mp ? "*.mci and *.mp files" : "*.mci files"));
}

// N is deduced from the table, so the tables need no end marker.
template <size_t N>
LoadedInputPtr load_input(const std::string& name, LoadedInputPtr (*read_pnml)(const std::string&),
                          const LegacyEntry (&legacy)[N])
{
    // Tested first, so a ".pnml.gz" name is not looked up by its last extension.
    if (ends_with(name, ".pnml") || ends_with(name, ".pnml.gz"))
        return read_pnml(name);
    std::string extension = input_file_extension(name);
    for (const LegacyEntry& entry : legacy) {
        if (extension == entry.extension)
            return entry.load(name);
    }
    report_error(unexpected_extension_message(extension));
    // The table's size stands for "takes *.mp": 2 entries in -D and -F, 1 in the STG modes. A
    // second entry of another kind would make the hint wrong.
    report_input_hint(N > 1);
    return nullptr;
}

}  // namespace

LoadedInputPtr load_input_deadlock(const std::string& name)
{
    return load_input(name, read_pnml_for_deadlock, kDeadlockLegacy);
}

LoadedInputPtr load_input_reachability(const std::string& name)
{
    return load_input(name, read_pnml_for_predicate, kReachabilityLegacy);
}

LoadedInputPtr load_input_stg(const std::string& name)
{
    return load_input(name, read_pnml_for_stg_modes, kStgLegacy);
}
