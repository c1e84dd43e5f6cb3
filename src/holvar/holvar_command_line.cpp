/*
 * Turns the argument vector of a holvar run into a HolvarOptions record, or into nothing when the
 * run should go no further. Leading options are scanned first, then the input name, the output
 * name and an optional thread count are taken by position. The output name is settled during
 * parsing, so a name with an unknown suffix is refused before any net is loaded. Help and version
 * text go to standard output, while the usage line goes to standard error after a reported
 * mistake.
 */
#include "holvar/holvar_command_line.h"

#include <cstdio>
#include <cstring>

#include "runtime/messages.h"
#include "formats/xml_stream.h"

namespace {

constexpr const char kUsageLine[] =
    "Usage: holvar [-h] [--version] [options] inputfile outputfile [threads]";

// Adjacent literals join into one string at compile time, with __DATE__ giving the day this source
// was compiled. The option list and exit codes here are plain text, so a change to the parser must
// be repeated by hand.
constexpr const char kHelp[] =
    "\nHOLVAR - unfolds an STG into a complete prefix for kelvix, version 1.0 of " __DATE__
    "."
    "\n"
    "\nUsage:"
    "\n\tholvar [-h | --help | --version]"
    "\nor"
    "\n\tholvar [options] inputfile outputfile [threads]"
    "\n"
    "\nThe inputfile is an STG: a *.g file, or a *.pnml or *.pnml.gz file of"
    "\ntype STG (as dorunt reads them). The STG must be safe and consistent."
    "\nThe suffix of outputfile chooses the format of the prefix:"
    "\n  *.pnml, *.pnml.gz - the PNML-based format (gzip-compressed for *.gz),"
    "\n                      which kelvix reads without warnings;"
    "\n  *.mci             - the legacy format (deprecated: writing it warns)."
    "\nAny other output file name is refused and nothing is written."
    "\nThe optional threads is the number of unfolding threads (the default"
    "\nis one per processor); the prefix is the same for any number."
    "\n"
    "\nThe road to a circuit:"
    "\n\tholvar ctrl.g ctrl.pnml"
    "\n\tkelvix -C ctrl.pnml            (CSC conflicts?)"
    "\n\tkelvix -R -f ctrl.pnml         (resolve them: writes kelvix.g)"
    "\n\tholvar kelvix.g resolved.pnml"
    "\n\tkelvix -E resolved.pnml ctrl.v (complex gates as Verilog)"
    "\n"
    "\nOptions:"
    "\n  -h, --help   Print this help and exit."
    "\n  --version    Print the version line and exit."
    "\n  --legacy-ok  Writing *.mci still warns, but that warning alone"
    "\n               leaves the exit status at 0."
    "\n  --times      Print the wall and CPU seconds of each step, and of the"
    "\n               unfolder's parallel phases, to stderr."
    "\n"
    "\nThe exit status is 0 (no warning), 1 (warnings), 2 (errors) or 5 (out of memory)."
    "\n";

constexpr const char kVersionLine[] =
    "HOLVAR - unfolds an STG into a complete prefix for kelvix, version 1.0 of " __DATE__ ".\n";

// The result is false in every case, which lets a caller write `condition && !usage_error(...)` to
// report and leave in a single test.
bool usage_error(const std::string& message)
{
    report_error(message);
    fprintf(stderr, "%s\n", kUsageLine);
    return false;
}

// Reads the whole text as a thread count from 1 to 4096.
bool read_thread_count(const char* text, uint32_t* count)
{
    // `end` must reach the terminating zero, so "8x" fails, and the test on *text rejects an empty
    // string. A leading sign is refused because strtoul would accept it and wrap a negative
    // number. A value too large for unsigned long comes back as ULONG_MAX and falls to the upper
    // limit. *count is written only on success.
    char* end = nullptr;
    unsigned long n = strtoul(text, &end, 10);
    if (!*text || *end || text[0] == '-' || text[0] == '+' || n < 1 || n > 4096)
        return false;
    *count = static_cast<uint32_t>(n);
    return true;
}

}  // namespace

std::optional<PrefixFormat> prefix_format_of(const std::string& file_name)
{
    // The compressed form needs its own test, since "a.pnml.gz" does not end in ".pnml". Both give
    // kPnml, so whether to compress has to be told from the name later.
    if (ends_with(file_name, ".pnml") || ends_with(file_name, ".pnml.gz"))
        return PrefixFormat::kPnml;
    if (ends_with(file_name, ".mci"))
        return PrefixFormat::kMci;
    return std::nullopt;
}

void print_holvar_help()
{
    fputs(kHelp, stdout);
    fflush(stdout);
}

std::optional<HolvarOptions> parse_holvar_command_line(int argc, char** argv)
{
    HolvarOptions options;
    // A bare call counts as a request for help, not as a mistake, so no error is reported.
    if (argc < 2) {
        print_holvar_help();
        return std::nullopt;
    }
    int i = 1;
    // The scan ends at the first argument without a leading '-', leaving i on the input file name.
    // A lone "-" is therefore taken as an option and refused.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* arg = argv[i];
        // Help and version act as soon as they are met: options before them lose their effect and
        // arguments after them are not looked at.
        if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
            print_holvar_help();
            return std::nullopt;
        }
        if (strcmp(arg, "--version") == 0) {
            fputs(kVersionLine, stdout);
            fflush(stdout);
            return std::nullopt;
        }
        if (strcmp(arg, "--legacy-ok") == 0)
            options.legacy_ok = true;
        else if (strcmp(arg, "--times") == 0)
            options.print_times = true;
        else if (!usage_error(std::string("unrecognized option: ") + arg))
            return std::nullopt;
    }
    // For `holvar --times a.g b.pnml 8`, argc is 5 and i stops at 2, so rest is 3: two names and a
    // thread count.
    int rest = argc - i;
    // Must come before the reads of argv[i] and argv[i + 1], which rely on at least two arguments
    // being left.
    if (rest < 2 && !usage_error("input and output file names must be specified"))
        return std::nullopt;
    options.input_file_name = argv[i];
    options.output_file_name = argv[i + 1];
    // Catches an option placed after the input file: in `holvar a.g --times b.pnml` the second
    // position holds "--times", and this message explains more than a complaint about the suffix.
    if (options.output_file_name[0] == '-') {
        report_error("output file name " + options.output_file_name +
                     " looks like an option: options go before the input file");
        return std::nullopt;
    }
    std::optional<PrefixFormat> format = prefix_format_of(options.output_file_name);
    if (!format) {
        report_error("output file name " + options.output_file_name +
                     " must end in .pnml, .pnml.gz or .mci");
        return std::nullopt;
    }
    options.format = *format;
    // Without a third argument the count keeps its default 0, and argv[i + 2] is not touched.
    if (rest > 2 && !read_thread_count(argv[i + 2], &options.threads)) {
        usage_error(std::string("the number of threads must be from 1 to 4096: ") + argv[i + 2]);
        return std::nullopt;
    }
    // Tested last, so a bad thread count is reported ahead of a surplus argument, and just the
    // first surplus one is named.
    if (rest > 3 && !usage_error(std::string("unexpected argument: ") + argv[i + 3]))
        return std::nullopt;
    return options;
}
