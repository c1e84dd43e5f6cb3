/*
 * Writes the brief help, the full help and the version line to the standard output. The lists of
 * modes and options are built from kModeRows and kOptionRows, the tables the parser also looks
 * options up in, while the notes around them are fixed texts. The full help also prints values
 * taken from the ParsedCommandLine it is given, so that object must hold the defaults when they
 * are to be shown. Most texts begin with a line break instead of ending with one, so the order of
 * the calls shapes the layout.
 */
#include "driver/help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "driver/mode_table.h"
#include "driver/option_table.h"
#include "model/cost_expression.h"

namespace {

// The date is joined on as a literal at compile time, so it is the day this source was compiled.
constexpr const char kVersion[] = "1.0 of " __DATE__;

// fputs adds no line break, unlike puts, so the texts must carry their own.
void put(const char* text)
{
    fputs(text, stdout);
}

// Texts of both helps and of the full help only.
constexpr const char kUsage[] =
    "\n"
    "\nUsage:"
    "\n\tkelvix [-h]"
    "\nor"
    "\n\tkelvix mode [options] inputfilename [outputfilename]";

constexpr const char kOutputNote[] =
    "\n"
    "\nIf outputfilename is omitted then stdout is used."
    "\n"
    "\nIf -h is specified then full help is printed. If no"
    "\ncommand-line parameters are given then brief help is printed.";

constexpr const char kOutputFormats[] =
    "\n"
    "\nThe suffix of outputfilename chooses the format of the results: a name"
    "\nending in .xml gets an XML result document, a name ending in .v (modes"
    "\n-E, -G, -S and -T) a Verilog netlist, and any other name text. The"
    "\noption -x is the same as the outputfilename kelvix.xml. An outputfilename"
    "\nbeginning with - is refused: options go before inputfilename."
    "\n"
    "\n--help is the same as -h; --version prints the version line.";

// Ends in the middle of a sentence: print_help writes the quoted "d" next, and kModesNotesTail
// closes the bracket. The three must stay together and in that order.
constexpr const char kModesNotesHead[] =
    "\nAt most one the listed modes may be specified."
    "\n"
    "\nFor the modes -C, -E, -Fs, -G, -N, -R, -S, -T, -U the"
    "\nfile inputfilename must be an STG unfolding. If the"
    "\nlegacy *.mci format is used then transition names must"
    "\ncarry information about the corresponding signal; the"
    "\nformat is [prefix.]identifier[+|-][/number], where prefix is"
    "\neither of O,I,i,d (for outputs, internal signals, inputs and"
    "\ndummies, respectively, and no prefix is equivalent to ";

// Begins with the bracket that ends the sentence left open by kModesNotesHead.
constexpr const char kModesNotesTail[] =
    "),"
    "\ne.g. O.x-/1, I.csc+/1, i.a-, d.dum/1, t1. This format is"
    "\nproduced by the HOLVAR tool. Alternatively, HOLVAR can produce new"
    "\nPNML-based format *.pnml or *.pnml.gz, which stores this"
    "\nin a more elegant way information, and also fixes other issues."
    "\nThe original STG must be consistent. Moreover, it should"
    "\nsatisfy the CSC property for any of the synthesis modes (-E, -G, -S, -T)."
    "\n"
    "\nThe normalcy property should hold to avoid inverters on gates' inputs."
    "\nNormalcy violation can be caused by the following factors:"
    "\n  - An event have triggers with different signs. If this is"
    "\n    the case, kelvix prints a trace leading to that event."
    "\n  - An instance of a signal transition has triggers with the"
    "\n    same sign (which means that the signal cannot be n-normal),"
    "\n    while another instance of this signal has triggers with"
    "\n    the opposite sign (i.e. the signal cannot be p-normal)."
    "\n    If this is the case, kelvix prints two traces"
    "\n    leading to these instances."
    "\n  - There is a CSC conflict. If this is the case, kelvix prints"
    "\n    results similar to the -C mode."
    "\n  - Nothing above. Then kelvix makes hypothesis about the"
    "\n    normalcy type of each signal, based on the signs of the triggers."
    "\n    Then it tries to disprove the made hypothesis, and if it is"
    "\n    possible, kelvix prints three traces: one to show the"
    "\n    event for which a hypothesis was made, and the other two to"
    "\n    show the violation of normalcy by definition.";

// Has no line break at its end; print_help adds it.
constexpr const char kBriefEnd[] = "\nType kelvix -h for extended help.";

// What precedes each cost expression in the full help's list.
constexpr const char* kCostSeparators[kCostExpressionCount] = {
    "", ", usc=", ", del=", ", trig=", ", seq=", ", conc=", ", lock=",
};

// Indexed by the number of a mode's group, so the order must match the group values. A mode whose
// group has no heading here would not be listed at all.
constexpr const char* kModeGroupHeadings[] = {
    "\n  Reachability-like properties checking modes:",
    "\n  Encoding conflicts detection and resolution modes:",
    "\n  Synthesis modes:",
};

// The modes by group, each group by flag: the line in both helps and the
// details in the full help.
void print_mode_list(bool brief)
{
    // Goes through the whole mode table once for each heading, so the rows need not be stored by
    // group.
    for (size_t group = 0; group < std::size(kModeGroupHeadings); ++group) {
        put(kModeGroupHeadings[group]);
        std::vector<const ModeRow*> rows;
        for (const ModeRow& row : kModeRows) {
            // Rows without a flag are left out, which also keeps null pointers away from the
            // strcmp below.
            if (row.flag && static_cast<size_t>(row.group) == group)
                rows.push_back(&row);
        }
        // strcmp puts a flag ahead of a longer one that begins with it, so "-F" comes before
        // "-Fs".
        std::sort(rows.begin(), rows.end(),
                  [](const ModeRow* a, const ModeRow* b) { return strcmp(a->flag, b->flag) < 0; });
        for (const ModeRow* row : rows) {
            printf("\n    %-6s%s", row->flag, row->help_line);
            if (!brief)
                put(row->help_details);
        }
    }
}

// What the full help prints between an option's details and their tail.
void print_help_value(const OptionRow& row, const ParsedCommandLine& line)
{
    // The row names the kind of value, so a default shown in the help comes from the options
    // themselves and cannot drift from them.
    switch (row.help_value) {
        case HelpValue::kNone:
            break;
        case HelpValue::kDefault:
            printf("%d", row.get(line.options));
            break;
        case HelpValue::kCostExpressions:
            // Each separator goes before its value. The first one is empty, so the row's details
            // must lead up to the first cost, and the output continues as "32, usc=16, del=0".
            for (size_t i = 0; i < kCostExpressionCount; ++i) {
                put(kCostSeparators[i]);
                put(line.cost_texts[i]);
            }
            break;
    }
}

// The options with a help line, by their flag character: the line in both
// helps; in the full help the details, the value, the tail and a line break.
void print_option_list(bool brief, const ParsedCommandLine& line)
{
    std::vector<const OptionRow*> rows;
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        // An option without a help_line is accepted by the parser's tables yet stays out of both
        // helps.
        if (kOptionRows[i].help_line)
            rows.push_back(&kOptionRows[i]);
    }
    // The sort is stable, so rows with the same flag keep their table order. The casts compare the
    // flags as unsigned, whether or not plain char is signed.
    std::stable_sort(rows.begin(), rows.end(), [](const OptionRow* a, const OptionRow* b) {
        return static_cast<unsigned char>(a->flag) < static_cast<unsigned char>(b->flag);
    });
    for (const OptionRow* row : rows) {
        put(row->help_line);
        if (brief)
            continue;
        // fputs needs a real string, so a row with a help_line must also have details and a tail,
        // if only empty ones.
        put(row->help_details);
        print_help_value(*row, line);
        put(row->help_tail);
        put("\n");
    }
}

// Leaves the line open: print_version ends it, and in print_help the next text starts with a line
// break.
void print_version_text()
{
    put("KELVIX model checking/synthesis system, version ");
    put(kVersion);
    put(".");
}

}  // namespace

void print_version()
{
    print_version_text();
    put("\n");
    fflush(stdout);
}

void print_help(bool brief, const ParsedCommandLine& line)
{
    put("\n");
    print_version_text();
    put("\nIt checks and synthesises asynchronous circuits given as Signal"
        "\nTransition Graphs and Petri nets, working on unfolding prefixes and"
        "\nmerged processes. The prefixes of STGs (*.g) are made by holvar:"
        "\n\tholvar stg.g stg.pnml");
    put("\nIt uses the SAT solver ZChaff 2003.11.04.");
    put("\nIt uses the SAT solver MiniSat 2.2.0.");
    put("\nIt uses the SIS 1.2 logic-synthesis system.");
    put("\nIt uses the BREL solver of Boolean relations.");
    put(kUsage);
    // The notes on output names and formats belong to the full help alone.
    if (!brief) {
        put(kOutputNote);
        put(kOutputFormats);
    }
    put("\n\nModes:");
    print_mode_list(brief);
    if (!brief) {
        put(kModesNotesHead);
        put("\"d\"");
        put(kModesNotesTail);
    }
    put("\n\nOptions:");
    print_option_list(brief, line);
    // The full help needs no such ending, because print_option_list closes each option with a line
    // break when it is not brief.
    if (brief) {
        put(kBriefEnd);
        put("\n");
    }
}
