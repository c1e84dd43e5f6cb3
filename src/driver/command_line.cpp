/*
 * Turns argv into a ParsedCommandLine: first the mode, then the options, then the input and output
 * names. Each option is looked up in the option table, and its row says which modes take it, how
 * its value is written, the range, and which other option it excludes. The helpers return an
 * OptionResult, and parse_command_line turns that into the error and hint, except for kReported,
 * where the message is already out. The mode must be known before the options, because it decides
 * which are accepted and what -d and -c mean.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/help.h"
#include "driver/mode_table.h"
#include "driver/option_table.h"
#include "driver/output_conflicts.h"
#include "runtime/messages.h"
#include "runtime/mode.h"
#include "model/cost_expression.h"

namespace {

// Reads a whole text as a decimal number: leading white space, an optional
// sign, at least one digit, nothing after. Huge numbers saturate, so the
// caller's range check rejects them.
bool read_whole_number(const char* s, int64_t* value)
{
    // The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage
    // return.
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    // At least one digit is required here, so "", "+" and "-" are refused instead of being read as
    // 0.
    if (*s < '0' || *s > '9')
        return false;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        // Once v reaches 2^40, further digits are consumed but not added. So v stays below about
        // 1.1e13, cannot overflow int64_t, and is still far above the largest int32_t.
        if (v < (int64_t{1} << 40))
            v = v * 10 + (*s - '0');
    }
    if (*s)
        return false;
    *value = negative ? -v : v;
    return true;
}

// The order is that of cost_texts and of the preset tables: csc, usc, del, trig, seq, conc, lock.
// An entry's index is the slot it fills, so the tables must change together.
const char* const kCoefficientPrefixes[kCostExpressionCount] = {
    "-ccsc=", "-cusc=", "-cdel=", "-ctrig=", "-cseq=", "-cconc=", "-clock=",
};

// Preset texts, csc to lock.
const char* const kPresetSignalsResolve[kCostExpressionCount] = {"32", "16", "0", "0",
                                                                 "1",  "2",  "0"};
const char* const kPresetSignalsDecompose[kCostExpressionCount] = {"0", "0", "0", "0",
                                                                   "1", "2", "0"};
const char* const kPresetLiteralsResolve[kCostExpressionCount] = {"#s*8", "#s*4", "0", "#s*1",
                                                                  "#s*4", "#s*8", "50"};
const char* const kPresetLiteralsDecompose[kCostExpressionCount] = {"0",    "0",    "0", "#s*32",
                                                                    "#s*1", "#s*2", "8"};

// Applies one -c argument; false when it has none of the accepted forms.
bool apply_cost_option(const char* arg, bool decompose, ParsedCommandLine& line)
{
    // The presets are matched as whole words, so "-cl" does not catch "-clock=5", which goes on to
    // the prefix loop.
    const char* const* preset = nullptr;
    if (strcmp(arg, "-cs") == 0)
        preset = decompose ? kPresetSignalsDecompose : kPresetSignalsResolve;
    else if (strcmp(arg, "-cl") == 0)
        preset = decompose ? kPresetLiteralsDecompose : kPresetLiteralsResolve;
    if (preset) {
        // A preset overwrites all the texts, so order matters: "-cs -ccsc=5" keeps the 5, while
        // "-ccsc=5 -cs" loses it.
        for (size_t i = 0; i < kCostExpressionCount; ++i)
            line.cost_texts[i] = preset[i];
        line.options.pwr_of_2 = false;
        return true;
    }
    for (size_t i = 0; i < kCostExpressionCount; ++i) {
        size_t n = strlen(kCoefficientPrefixes[i]);
        if (strncmp(arg, kCoefficientPrefixes[i], n) == 0) {
            // Keeps a pointer into argv, not a copy, so argv must outlive the parsed line. The
            // expression is not checked here, and an empty one is accepted.
            line.cost_texts[i] = arg + n;
            return true;
        }
    }
    return false;
}

// kBadValue: a number option's value that its row names (`value_noun`) is
// not one.
enum class OptionResult { kOk, kUnrecognized, kInvalidInMode, kBadValue, kReported };

// Picks the error for a number outside the row's limits. A row with a value_noun gets the message
// that spells out the range; otherwise the row's out_of_range field decides.
OptionResult outside_range(const OptionRow& row)
{
    if (row.value_noun)
        return OptionResult::kBadValue;
    return row.out_of_range == OutOfRange::kInvalidInMode ? OptionResult::kInvalidInMode
                                                          : OptionResult::kUnrecognized;
}

// Reads the text after the flag character into the row's value.
OptionResult read_value(const OptionRow& row, const char* rest, int32_t* value)
{
    // Starts from the bare value, which stands when the option has no text after its flag.
    int64_t n = row.bare;
    switch (row.form) {
        case OptionForm::kSwitch:
            if (*rest)
                return OptionResult::kUnrecognized;
            break;
        case OptionForm::kDigit:
            // With nothing after the flag, a row without a bare value fails on the digit test,
            // because the terminating zero is below '0'. That test also stops rest[1] from being
            // read past the end.
            if (*rest || !row.has_bare) {
                if (rest[0] < '0' || rest[0] > '9' || rest[1])
                    return OptionResult::kUnrecognized;
                n = rest[0] - '0';
            }
            break;
        case OptionForm::kSign:
            if ((rest[0] != '+' && rest[0] != '-') || rest[1])
                return OptionResult::kUnrecognized;
            n = rest[0] == '+' ? 1 : 0;
            break;
        case OptionForm::kNumber:
            if (*rest && !read_whole_number(rest, &n))
                return row.value_noun ? OptionResult::kBadValue : OptionResult::kUnrecognized;
            break;
        default:
            return OptionResult::kUnrecognized;
    }
    // Checked in 64 bits before the narrowing cast, so a huge number is refused rather than
    // wrapped into the range. The bare value is checked too.
    if (n < row.low || n > row.high)
        return outside_range(row);
    *value = static_cast<int32_t>(n);
    return OptionResult::kOk;
}

// -g[[!][N]]: the "!" clears use_latches, N is the row's value.
OptionResult apply_gates_option(const OptionRow& row, const char* rest, Options& options)
{
    // "-g!4" clears use_latches and sets 4, "-g!" only clears it, "-g4" only sets 4, and a plain
    // "-g" changes nothing.
    bool no_latches = *rest == '!';
    if (no_latches)
        ++rest;
    int64_t n = 0;
    bool has_number = *rest != '\0';
    // Tested before either setting is made, so a bad number leaves the options as they were.
    if (has_number && (!read_whole_number(rest, &n) || n < row.low || n > row.high))
        return OptionResult::kUnrecognized;
    if (no_latches)
        options.use_latches = false;
    if (has_number)
        row.set(options, static_cast<int32_t>(n));
    return OptionResult::kOk;
}

// False, after the error, when the option that the row excludes was given.
bool exclusion_holds(const OptionRow& row, const Options& options)
{
    // Sees only options given earlier on the command line, as the settings are made one by one.
    // For both orders to be refused, each of the two rows has to name the other. A value of 0
    // counts as not given.
    const OptionRow* other = find_key_row(row.excludes);
    if (other->get(options) == 0)
        return true;
    report_error(option_error_exclusive(std::string("-") + other->flag + ", -" + row.flag));
    return false;
}

// The row of an option argument ("-e5", "--resolve-descent"); null when
// there is none.
const OptionRow* row_of_argument(const char* arg)
{
    return arg[1] == '-' ? find_named_option_row(arg + 2) : find_option_row(arg[1]);
}

// Handles the option at argv[*index] (advancing past any data it takes).
OptionResult handle_option(int argc, char** argv, int* index, Mode mode, ParsedCommandLine& line)
{
    Options& options = line.options;
    const char* arg = argv[*index];
    const bool named = arg[1] == '-';
    const OptionRow* row = row_of_argument(arg);
    if (!row)
        return OptionResult::kUnrecognized;
    // A named option carries no text after its name, so read_value gives it the row's bare value
    // or refuses it.
    const char* rest = named ? "" : arg + 2;
    // The row chooses whether a clash is reported ahead of the mode error or only after the value
    // has been read, which settles the message shown when several things are wrong at once.
    if (row->exclusion == Exclusion::kBeforeModeTest && !exclusion_holds(*row, options))
        return OptionResult::kReported;
    if ((row->modes & mode_bit(mode)) == 0)
        return OptionResult::kInvalidInMode;
    switch (row->form) {
        case OptionForm::kCost:
            return apply_cost_option(arg, mode == MODE_DECOMPOSE, line)
                       ? OptionResult::kOk
                       : OptionResult::kUnrecognized;
        case OptionForm::kData:
            if (*rest)
                return OptionResult::kUnrecognized;
            // Needs two more arguments, the data and the input file after it. In "kelvix -F -d p
            // in.pnml" argc is 5 and the index is 2, so 4 < 5 passes; without in.pnml it fails.
            if (*index + 2 >= argc) {
                report_error("no data is provided with the -d option");
                return OptionResult::kReported;
            }
            (mode == MODE_DECOMPOSE ? line.gate_library_file : line.predicate_source) =
                argv[++*index];
            return OptionResult::kOk;
        case OptionForm::kGates:
            return apply_gates_option(*row, rest, options);
        default:
            break;
    }
    int32_t value = 0;
    OptionResult result = read_value(*row, rest, &value);
    if (result != OptionResult::kOk)
        return result;
    if (row->exclusion == Exclusion::kBeforeSetting && !exclusion_holds(*row, options))
        return OptionResult::kReported;
    row->set(options, value);
    return OptionResult::kOk;
}

// What follows the invalid-in-mode error of an -m option in a mode that
// takes one: the methods it takes.
std::string method_hint(Mode mode, const std::string& mode_flag)
{
    if (mode == MODE_DEADLOCK)
        return mode_flag + " takes -m1 (use cut-offs) or -m2 (ignore cut-offs)";
    return mode_flag +
           " takes -m1 (process all signals/places together) or -m2 (process each "
           "signal/place in turn)";
}

// What follows the invalid-in-mode error of an option the mode does not
// take: the modes that take it ("-E takes no -m option; -C, -D, -N and -U
// do"), their flags in alphabetical order.
std::string modes_hint(const OptionRow& row, const std::string& mode_flag)
{
    std::vector<std::string> flags;
    // Uses the mode's number as the index into kModeRows, so that table must keep the order of the
    // Mode values.
    for (int m = MODE_NONE + 1; m < kModeCount; ++m)
        if (row.modes & mode_bit(static_cast<Mode>(m)))
            flags.push_back(kModeRows[m].flag);
    std::sort(flags.begin(), flags.end());
    std::string list;
    // The last flag is joined with " and ", the others with commas: three flags give "-C, -D and
    // -N". A single flag gets no joiner and the verb "does".
    for (size_t i = 0; i < flags.size(); ++i)
        list += (i == 0 ? "" : i + 1 == flags.size() ? " and " : ", ") + flags[i];
    const std::string option =
        row.flag ? std::string("-") + row.flag : std::string("--") + row.name;
    return mode_flag + " takes no " + option + " option; " + list +
           (flags.size() == 1 ? " does" : " do");
}

// The hint after the invalid-in-mode error of `arg`; empty when none.
std::string invalid_in_mode_hint(const char* arg, Mode mode, const std::string& mode_flag)
{
    const OptionRow* row = row_of_argument(arg);
    if (!row)
        return "";
    if ((row->modes & mode_bit(mode)) == 0)
        return modes_hint(*row, mode_flag);
    // Here the mode does take the option, so the error came from a value out of range, and only -m
    // has a hint for that.
    return row->flag == 'm' ? method_hint(mode, mode_flag) : "";
}

// The error of a number option's value that is not one: "option -ex: -e
// takes a whole number of millions of propagations (0 to 2147483647), not
// "x"".
std::string bad_value_message(const char* arg)
{
    // The row is not null, since handle_option found it for the same argument, and its value_noun
    // is set, since kBadValue is returned only for such rows.
    const OptionRow* row = row_of_argument(arg);
    return std::string("option ") + arg + ": -" + row->flag + " takes " + row->value_noun + " (" +
           std::to_string(row->low) + " to " + std::to_string(row->high) + "), not \"" + (arg + 2) +
           "\"";
}

}  // namespace

std::string option_error_exclusive(const std::string& pair)
{
    return "only one option among " + pair + " may be specified";
}

std::string option_error_invalid_in_mode(const std::string& argument)
{
    return "option " + argument + " is invalid in the current mode";
}

std::unique_ptr<ParsedCommandLine> parse_command_line(int argc, char** argv)
{
    // Made before anything is parsed, because the help prints the default options and cost texts
    // from it.
    auto line = std::make_unique<ParsedCommandLine>();
    Options& options = line->options;

    if (argc < 2) {
        print_help(true, *line);
        return nullptr;
    }
    if (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0) {
        print_help(false, *line);
        return nullptr;
    }
    if (strcmp(argv[1], "--version") == 0) {
        print_version();
        return nullptr;
    }

    Mode mode = find_mode(argv[1]);
    if (mode == MODE_NONE) {
        report_error(std::string("unrecognized mode: ") + argv[1]);
        return nullptr;
    }
    options.mode = mode;

    int i = 2;
    bool xml_results = false;
    // Stops at the first argument without a leading '-', which becomes the input file.
    // handle_option moves i onto the text it takes after -d, and the loop's own ++i then steps
    // past it.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (strcmp(argv[i], "-x") == 0) {
            xml_results = true;
            continue;
        }
        switch (handle_option(argc, argv, &i, mode, *line)) {
            case OptionResult::kOk:
                break;
            case OptionResult::kUnrecognized:
                report_error(std::string("unrecognized option: ") + argv[i]);
                // A mode flag that is no option, given after the first argument, gets a hint of
                // its own.
                if (find_mode(argv[i]) != MODE_NONE)
                    report_hint("only one mode may be given, as the first argument");
                return nullptr;
            case OptionResult::kInvalidInMode: {
                report_error(option_error_invalid_in_mode(argv[i]));
                const std::string hint = invalid_in_mode_hint(argv[i], mode, argv[1]);
                if (!hint.empty())
                    report_hint(hint);
                return nullptr;
            }
            case OptionResult::kBadValue:
                report_error(bad_value_message(argv[i]));
                return nullptr;
            case OptionResult::kReported:
                return nullptr;
        }
    }

    // An empty text after -d counts as no -d at all. This comes before the file name test, so a
    // missing predicate is reported first.
    if (line->predicate_source.empty() &&
        (mode == MODE_REACHABILITY || mode == MODE_REACHABILITY_STG)) {
        report_error(
            "the -d option must be used in the current mode to provide additional information");
        return nullptr;
    }
    // Filled in only when no option chose a solver: zChaff for the complex-gate, gC and standard-C
    // modes, MiniSat for the others.
    if (options.solver == SolverKind::kByMode) {
        bool synthesis =
            mode == MODE_COMPLEX_GATE || mode == MODE_GC_ELEMENT || mode == MODE_STANDARD_C;
        options.solver = synthesis ? SolverKind::kZchaff : SolverKind::kMinisat;
    }
    if (i >= argc) {
        report_error("unfolding file name must be specified");
        return nullptr;
    }
    line->input_file_name = argv[i++];
    if (i < argc) {
        // Options are not read after the input file, so a leading '-' here is refused instead of
        // becoming the name of an output file.
        if (argv[i][0] == '-') {
            report_error(std::string("output file name ") + argv[i] +
                         " looks like an option: options go before the input file");
            return nullptr;
        }
        line->output_file_name = argv[i++];
        if (i < argc) {
            report_error(std::string("unexpected argument ") + argv[i] +
                         " after the output file name: " +
                         (argv[i][0] == '-' ? "options go before the input file"
                                            : "kelvix takes one input and one output file"));
            return nullptr;
        }
    } else if (xml_results) {
        // Reached only without an output name; a name given on the command line wins over -x.
        line->output_file_name = "kelvix.xml";
    }
    // Runs last, when the output name is settled, so it covers the default name of -x as well as a
    // given one.
    if (!output_file_is_free(*line))
        return nullptr;
    return line;
}
