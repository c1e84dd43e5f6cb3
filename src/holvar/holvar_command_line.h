#pragma once
// holvar's command line: holvar [options] inputfile outputfile [threads].
#include <cstdint>
#include <optional>
#include <string>

enum class PrefixFormat { kPnml, kMci };

struct HolvarOptions {
    std::string input_file_name;
    std::string output_file_name;
    PrefixFormat format = PrefixFormat::kPnml;
    uint32_t threads = 0;      // 0: one per processor
    bool legacy_ok = false;    // the .mci warning leaves the exit status alone
    bool print_times = false;  // step times on standard error
};

// The options of a run, or nothing when the run ends here: after the help
// or the version (status unchanged) or after a reported error (status 2).
std::optional<HolvarOptions> parse_holvar_command_line(int argc, char** argv);

// The format that the output file name asks for; nothing when the name ends
// in none of ".pnml", ".pnml.gz" and ".mci".
std::optional<PrefixFormat> prefix_format_of(const std::string& file_name);

void print_holvar_help();
