#include "driver/command_line.h"

#include <cstdint>
#include <cstring>

#include "driver/help.h"
#include "runtime/globals.h"
#include "runtime/messages.h"
#include "runtime/mode.h"
#include "runtime/option_keys.h"
#include "model/cost_expression.h"

namespace {

struct OptionDefault {
    const char* key;
    int32_t value;
};

constexpr OptionDefault kDefaults[] = {
    {kOptMode, 0},
    {kOptSolver, -1},
    {kOptStoreCnfFormula, 0},
    {kOptRestrictBranching, 0},
    {kOptOutputConfigurations, 0},
    {kOptAllSolutions, 0},
    {kOptMethod, 0},
    {kOptMinCost, 0},
    {kOptWaitMode, 0},
    {kOptNoMaxDummies, 1},
    {kOptEnableViaDummies, 1},
    {kOptInclusionConstraints, -1},
    {kOptBackwardConflictConstraints, 1},
    {kOptIncrementalAcyclicConstraint, 0},
    {kOptConcurrentInsertions, 0},
    {kOptPwrOf2, 0},
    {kOptUseConcurrencyReduction, 0},
    {kOptDecomposeDownToTrivial, 0},
    {kOptUseLatches, 1},
    {kOptMaxGateInputs, 2147483647},
    {kOptVerbosity, 0},
    {kOptCoeffCscCores, 8},
    {kOptCoeffUscCores, 4},
    {kOptCoeffDelay, 2},
    {kOptCoeffLogic, 1},
    {kOptCoeffSeqInsertions, 4},
    {kOptCoeffConcInsertions, 4},
    {kOptCoeffNonLockedSignals, 50},
};

struct ModeFlag {
    const char* flag;
    Mode mode;
};

constexpr ModeFlag kModeFlags[] = {
    {"-C", MODE_CSC},
    {"-D", MODE_DEADLOCK},
    {"-E", MODE_COMPLEX_GATE},
    {"-F", MODE_REACHABILITY},
    {"-Fs", MODE_REACHABILITY_STG},
    {"-G", MODE_GC_ELEMENT},
    {"-N", MODE_NORMALCY},
    {"-R", MODE_RESOLVE},
    {"-S", MODE_STANDARD_C},
    {"-T", MODE_DECOMPOSE},
    {"-U", MODE_USC},
};

// Bit sets of modes.
constexpr uint32_t bit(Mode m)
{
    return 1u << m;
}
constexpr uint32_t kSolvingModes = bit(MODE_DEADLOCK) | bit(MODE_REACHABILITY) |
                                   bit(MODE_REACHABILITY_STG) | bit(MODE_USC) | bit(MODE_CSC) |
                                   bit(MODE_NORMALCY) | bit(MODE_RESOLVE) | bit(MODE_DECOMPOSE);
constexpr uint32_t kCostModes = bit(MODE_RESOLVE) | bit(MODE_DECOMPOSE);
constexpr uint32_t kDataModes =
    bit(MODE_REACHABILITY) | bit(MODE_REACHABILITY_STG) | bit(MODE_DECOMPOSE);
constexpr uint32_t kInclusionModes = bit(MODE_REACHABILITY_STG) | bit(MODE_USC) | bit(MODE_CSC) |
                                     bit(MODE_NORMALCY) | bit(MODE_COMPLEX_GATE) |
                                     bit(MODE_GC_ELEMENT) | bit(MODE_STANDARD_C) |
                                     bit(MODE_RESOLVE) | bit(MODE_DECOMPOSE);
constexpr uint32_t kMethodModes =
    bit(MODE_DEADLOCK) | bit(MODE_USC) | bit(MODE_CSC) | bit(MODE_NORMALCY);

// Reads a whole text as a decimal number: leading white space, an optional
// sign, at least one digit, nothing after. Huge numbers saturate, so the
// caller's range check rejects them.
bool read_whole_number(const char* s, int64_t* value)
{
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (*s < '0' || *s > '9')
        return false;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        if (v < (int64_t{1} << 40))
            v = v * 10 + (*s - '0');
    }
    if (*s)
        return false;
    *value = negative ? -v : v;
    return true;
}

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
bool apply_cost_option(const char* arg, bool decompose, OptionMap& options)
{
    const char* const* preset = nullptr;
    if (strcmp(arg, "-cs") == 0)
        preset = decompose ? kPresetSignalsDecompose : kPresetSignalsResolve;
    else if (strcmp(arg, "-cl") == 0)
        preset = decompose ? kPresetLiteralsDecompose : kPresetLiteralsResolve;
    if (preset) {
        for (size_t i = 0; i < kCostExpressionCount; ++i)
            g_cost_expressions[i].text = preset[i];
        options.set(kOptPwrOf2, 0);
        return true;
    }
    for (size_t i = 0; i < kCostExpressionCount; ++i) {
        size_t n = strlen(kCoefficientPrefixes[i]);
        if (strncmp(arg, kCoefficientPrefixes[i], n) == 0) {
            g_cost_expressions[i].text = arg + n;
            return true;
        }
    }
    return false;
}

enum class OptionResult { OK, UNRECOGNIZED, INVALID_IN_MODE, REPORTED };

// Handles the option at argv[*index] (advancing past any data it takes).
OptionResult handle_option(int argc, char** argv, int* index, Mode mode, OptionMap& options)
{
    const char* arg = argv[*index];
    size_t length = strlen(arg);
    unsigned char c = static_cast<unsigned char>(arg[1]);
    char third = length >= 3 ? arg[2] : '\0';
    auto in = [mode](uint32_t modes) { return (modes & bit(mode)) != 0; };

    if (c < 33 || c > 119)
        return OptionResult::UNRECOGNIZED;
    switch (c) {
        case '!':
            if (length != 2)
                return OptionResult::UNRECOGNIZED;
            options.set(kOptRestrictBranching, 1);
            return OptionResult::OK;
        case '$':
            if (length != 3 || (third != '0' && third != '1'))
                return OptionResult::UNRECOGNIZED;
            options.set(kOptSolver, third - '0');
            return OptionResult::OK;
        case '+':
            if (length != 2)
                return OptionResult::UNRECOGNIZED;
            options.set(kOptIncrementalAcyclicConstraint, 1);
            return OptionResult::OK;
        case '@':
            if (length != 2)
                return OptionResult::UNRECOGNIZED;
            options.set(kOptOutputConfigurations, 1);
            return OptionResult::OK;
        case 'a': {
            if (options.get(kOptMinCost) != 0) {
                report_error(option_error_exclusive("-f, -a"));
                return OptionResult::REPORTED;
            }
            if (!in(kSolvingModes))
                return OptionResult::INVALID_IN_MODE;
            int64_t n = -1;
            if (length > 2 && (!read_whole_number(arg + 2, &n) || n < -1 || n > INT32_MAX))
                return OptionResult::UNRECOGNIZED;
            options.set(kOptAllSolutions, static_cast<int32_t>(n));
            return OptionResult::OK;
        }
        case 'b':
            if (length != 2)
                return OptionResult::UNRECOGNIZED;
            options.set(kOptBackwardConflictConstraints, 1);
            return OptionResult::OK;
        case 'c':
            if (!in(kCostModes))
                return OptionResult::INVALID_IN_MODE;
            return apply_cost_option(arg, mode == MODE_DECOMPOSE, options)
                       ? OptionResult::OK
                       : OptionResult::UNRECOGNIZED;
        case 'd':
            if (!in(kDataModes))
                return OptionResult::INVALID_IN_MODE;
            if (length != 2)
                return OptionResult::UNRECOGNIZED;
            if (*index + 2 >= argc) {
                report_error("no data is provided with the -d option");
                return OptionResult::REPORTED;
            }
            g_mode_data = argv[++*index];
            return OptionResult::OK;
        case 'f':
            if (!in(kSolvingModes))
                return OptionResult::INVALID_IN_MODE;
            if (length != 2)
                return OptionResult::UNRECOGNIZED;
            if (options.get(kOptAllSolutions) != 0) {
                report_error(option_error_exclusive("-a, -f"));
                return OptionResult::REPORTED;
            }
            options.set(kOptMinCost, 1);
            return OptionResult::OK;
        case 'g': {
            const char* rest = arg + 2;
            bool no_latches = *rest == '!';
            if (no_latches)
                ++rest;
            int64_t n = 0;
            bool has_number = *rest != '\0';
            if (has_number && (!read_whole_number(rest, &n) || n < 0 || n > INT32_MAX))
                return OptionResult::UNRECOGNIZED;
            if (no_latches)
                options.set(kOptUseLatches, 0);
            if (has_number)
                options.set(kOptMaxGateInputs, static_cast<int32_t>(n));
            return OptionResult::OK;
        }
        case 'l':
            if (!in(kInclusionModes))
                return OptionResult::INVALID_IN_MODE;
            if (length != 3 || (third != '+' && third != '-'))
                return OptionResult::UNRECOGNIZED;
            options.set(kOptInclusionConstraints, third == '+' ? 1 : 0);
            return OptionResult::OK;
        case 'm':
            if (!in(kMethodModes))
                return OptionResult::INVALID_IN_MODE;
            if (length != 3 || third < '0' || third > '9')
                return OptionResult::UNRECOGNIZED;
            if (third != '1' && third != '2')
                return OptionResult::INVALID_IN_MODE;
            options.set(kOptMethod, third - '0');
            return OptionResult::OK;
        case 'p':
            if (!in(kCostModes))
                return OptionResult::INVALID_IN_MODE;
            if (length != 3 || third < '0' || third > '2')
                return OptionResult::UNRECOGNIZED;
            options.set(kOptConcurrentInsertions, third - '0');
            return OptionResult::OK;
        case 'r':
            if (mode != MODE_RESOLVE)
                return OptionResult::INVALID_IN_MODE;
            if (length != 2)
                return OptionResult::UNRECOGNIZED;
            options.set(kOptUseConcurrencyReduction, 1);
            return OptionResult::OK;
        case 's':
            if (length != 2)
                return OptionResult::UNRECOGNIZED;
            options.set(kOptStoreCnfFormula, 1);
            return OptionResult::OK;
        case 't':
            if (mode != MODE_DECOMPOSE)
                return OptionResult::INVALID_IN_MODE;
            if (length != 2)
                return OptionResult::UNRECOGNIZED;
            options.set(kOptDecomposeDownToTrivial, 1);
            return OptionResult::OK;
        case 'v':
            if (length != 3 || third < '0' || third > '9')
                return OptionResult::UNRECOGNIZED;
            options.set(kOptVerbosity, third - '0');
            return OptionResult::OK;
        case 'w':
            if (length == 2) {
                options.set(kOptWaitMode, 3);
                return OptionResult::OK;
            }
            if (length != 3 || third < '0' || third > '3')
                return OptionResult::UNRECOGNIZED;
            options.set(kOptWaitMode, third - '0');
            return OptionResult::OK;
        default:
            return OptionResult::UNRECOGNIZED;
    }
}

}  // namespace

OptionMap default_options()
{
    OptionMap options;
    for (const OptionDefault& d : kDefaults)
        options.set(d.key, d.value);
    return options;
}

std::string option_error_exclusive(const std::string& pair)
{
    return "only one option among " + pair + " may be specified";
}

std::string option_error_invalid_in_mode(const std::string& argument)
{
    return "option " + argument + " is invalid in the current mode";
}

std::unique_ptr<OptionMap> parse_command_line(int argc, char** argv)
{
    OptionMap options = default_options();
    restore_default_cost_expressions();
    g_input_file_name.clear();
    g_output_file_name.clear();
    g_mode_data.clear();

    if (argc < 2) {
        print_help(true, options);
        return nullptr;
    }
    if (strcmp(argv[1], "-h") == 0) {
        print_help(false, options);
        return nullptr;
    }

    Mode mode = MODE_NONE;
    for (const ModeFlag& m : kModeFlags) {
        if (strcmp(argv[1], m.flag) == 0)
            mode = m.mode;
    }
    if (mode == MODE_NONE) {
        report_error(std::string("unrecognized mode: ") + argv[1]);
        return nullptr;
    }
    options.set(kOptMode, mode);

    int i = 2;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        switch (handle_option(argc, argv, &i, mode, options)) {
            case OptionResult::OK:
                break;
            case OptionResult::UNRECOGNIZED:
                report_error(std::string("unrecognized option: ") + argv[i]);
                return nullptr;
            case OptionResult::INVALID_IN_MODE:
                report_error(option_error_invalid_in_mode(argv[i]));
                return nullptr;
            case OptionResult::REPORTED:
                return nullptr;
        }
    }

    if (g_mode_data.empty() && (mode == MODE_REACHABILITY || mode == MODE_REACHABILITY_STG)) {
        report_error(
            "the -d option must be used in the current mode to provide additional information");
        return nullptr;
    }
    if (options.get(kOptSolver) == -1) {
        bool synthesis =
            mode == MODE_COMPLEX_GATE || mode == MODE_GC_ELEMENT || mode == MODE_STANDARD_C;
        options.set(kOptSolver, synthesis ? 0 : 1);
    }
    if (i >= argc) {
        report_error("unfolding file name must be specified");
        return nullptr;
    }
    g_input_file_name = argv[i++];
    if (i < argc)
        g_output_file_name = argv[i];
    return std::make_unique<OptionMap>(options);
}
