/*
 * Prints dorunt's help and its one-line version to the standard output. Both functions take their
 * first line from one banner constant, so the version reads the same in each; the help adds the
 * build date and the option text. Nothing is kept between calls, and each function flushes before
 * it returns.
 */
#include "compose/usage.h"

#include <cstdio>
#include <string>

namespace {

// The build date as "Oct 27 2015" (the compiler pads one-digit days).
std::string build_date()
{
    // __DATE__ is fixed when this source is compiled, so the printed date moves on only when this
    // source is compiled again, not at each link.
    std::string date = __DATE__;
    // The month takes indexes 0 to 2 and a space index 3, so index 4 is the first character of the
    // day. A padded day loses that second space, giving "Oct 7 2015", while "Oct 27 2015" has a
    // '2' there and is left as it is.
    if (date.size() > 4 && date[4] == ' ')
        date.erase(4, 1);
    return date;
}

// One literal joined from adjacent pieces, so each output line needs its own \n. The last piece
// has none, and so the help ends without a line break.
const char* const kUsage =
    "This utility computes the parallel composition of several STGs and\n"
    "sends the result into the standard output.\n"
    "\n"
    "Usage:\n"
    "    dorunt [options] [@]file...\n"
    "\n"
    " The files in the command line are interpreted as STG files, except\n"
    " when prefixed with `@', in which case the file should contain a\n"
    " list of STG files, one per line (useful for avoiding the shell\n"
    " restriction on the length of the command line when composing many\n"
    " STGs). All the STGs, both in the command line and in the `@'-prefixed\n"
    " files, are used for composition.\n"
    "\n"
    " * The output signals of the STGs must be disjoint (this constraint\n"
    "   can be waived with the -o option), and their union comprises\n"
    "   the output signals of the composition. On the other hand, the input\n"
    "   signals can be shared by several STGs, and also an output signal of\n"
    "   some STG can be an input signal of zero or more other STGs.\n"
    " * The internal and dummy signals, as well as places, are renamed\n"
    "   whenever necessary to avoid name clashes.\n"
    " * The composed STG is simplified by removing duplicate places.\n"
    " * 2-phase, 4-phase and mixed-phase STGs can be liberally composed.\n"
    "\n"
    "Options:\n"
    "  -d  Convert the common interface signals into dummy signals\n"
    "      (useful for composing handshake components).\n"
    "  -h  Print this help message and exit.\n"
    "  -i  Convert the common interface signals into internal signals\n"
    "      (useful for composing handshake components).\n"
    "  -l[file]\n"
    "      Stores place names of the composed STG in file or dorunt.log\n"
    "      if no file is provided. The i-th line corresponds to the\n"
    "      places of the i-th component STG.\n"
    "  -o  Allow the STGs to share outputs.\n"
    "  -p  Before doing the parallel composition, remove places whose\n"
    "      presets do not contain dummy transitions and whose postsets\n"
    "      contain only shared input signals on which the labelling is\n"
    "      injective. This transformation results in a composed STG with\n"
    "      fewer places, which has bisimilar behaviour provided the\n"
    "      composition is free from computational interference. This\n"
    "      option is incompatible with -o.\n"
    "  -r  Rename all dummy transitions, so that their names do not\n"
    "      contain '+', '-', or '/'. (Needed for compatibility with tools\n"
    "      that do not allow dummy transitions to have signs, e.g. Petrify.)\n"
    "  -u  Keep unused signal transition phases. This option considers\n"
    "      e.g. x+ and x- as independent transition labels. By default,\n"
    "      if two STGs are composed, and one of them has x+ but no x-,\n"
    "      while the other has x- but no x+, the composed STG will have\n"
    "      no transitions labelled by either x+ or x-. However, if this\n"
    "      option is specified, both labels will occur in the composed STG.";

// Holds no line break, since both printing functions add one after it.
constexpr const char kBanner[] =
    "DORUNT - computes the parallel composition of STGs, version 3.02beta.";

}  // namespace

void print_dorunt_version()
{
    printf("%s\n", kBanner);
    fflush(stdout);
}

void print_usage()
{
    // The texts go in through %s and not as the format, so a percent sign in them prints as it
    // stands. The string from build_date lives until the call ends, which keeps its c_str()
    // pointer valid.
    fprintf(stdout,
            "\n%s\n"
            "Compiled on %s.\n"
            "\n"
            "Copyright (C) the kelvix and dorunt developers.\n"
            "\n"
            "%s",
            kBanner, build_date().c_str(), kUsage);
    fflush(stdout);
}
