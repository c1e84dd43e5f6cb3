#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/mode_table.h"
#include "driver/option_table.h"
#include "runtime/exit_status.h"
#include "runtime/option_keys.h"
#include "model/cost_expression.h"

namespace {

bool is_key_constant(const char* key)
{
    for (const char* k : kOptionKeys) {
        if (strcmp(k, key) == 0)
            return true;
    }
    return false;
}

TEST(OptionTable, EveryKeyConstantHasOneRowAndEveryRowKeyIsAConstant)
{
    for (const char* key : kOptionKeys) {
        int rows = 0;
        for (size_t i = 0; i < kOptionRowCount; ++i)
            rows += kOptionRows[i].key && strcmp(kOptionRows[i].key, key) == 0;
        EXPECT_EQ(rows, 1) << key;
    }
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        if (kOptionRows[i].key) {
            EXPECT_TRUE(is_key_constant(kOptionRows[i].key)) << kOptionRows[i].key;
        }
    }
    // The keys the tasks set themselves have no default.
    OptionMap defaults = default_options();
    for (const char* key : kTaskOptionKeys) {
        EXPECT_EQ(find_key_row(key), nullptr) << key;
        EXPECT_EQ(defaults.find(key), defaults.end()) << key;
    }
    for (const char* key : kOptionKeys)
        EXPECT_NE(defaults.find(key), defaults.end()) << key;
}

TEST(OptionTable, DefaultsLieInTheirRangesUnlessTheyMeanNotGiven)
{
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        if (!row.key)
            continue;
        EXPECT_LE(row.low, row.high) << row.key;
        bool inside = row.fallback >= row.low && row.fallback <= row.high;
        EXPECT_EQ(inside, !row.chosen_later) << row.key;
        if (row.form == OptionForm::kSwitch || row.form == OptionForm::kNumber || row.has_bare) {
            EXPECT_GE(row.bare, row.low) << row.key;
            EXPECT_LE(row.bare, row.high) << row.key;
        }
        if (row.excludes) {
            EXPECT_NE(find_key_row(row.excludes), nullptr) << row.key;
        }
    }
}

TEST(OptionTable, FlagsAreUniqueAmongTheParsedOptions)
{
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        if (row.form == OptionForm::kNone)
            continue;
        EXPECT_EQ(find_option_row(row.flag), &row) << row.flag;
    }
    EXPECT_EQ(find_option_row('x'), nullptr);
    EXPECT_EQ(find_option_row('\0'), nullptr);
}

// The ends of every range, just inside and just outside, as the parser
// reports them.
TEST(OptionTable, RangeEndsKeepTheirErrors)
{
    struct Case {
        std::vector<std::string> args;
        const char* key;
        int32_t value;      // when accepted
        const char* error;  // else
    } cases[] = {
        {{"-D", "-$0"}, kOptSolver, 0, nullptr},
        {{"-E", "-$1"}, kOptSolver, 1, nullptr},
        {{"-D", "-$2"}, nullptr, 0, "unrecognized option: -$2"},
        {{"-D", "-$-"}, nullptr, 0, "unrecognized option: -$-"},
        {{"-D", "-$"}, nullptr, 0, "unrecognized option: -$"},
        {{"-D", "-v0"}, kOptVerbosity, 0, nullptr},
        {{"-D", "-v9"}, kOptVerbosity, 9, nullptr},
        {{"-D", "-v"}, nullptr, 0, "unrecognized option: -v"},
        {{"-D", "-w0"}, kOptWaitMode, 0, nullptr},
        {{"-D", "-w3"}, kOptWaitMode, 3, nullptr},
        {{"-D", "-w4"}, nullptr, 0, "unrecognized option: -w4"},
        {{"-R", "-p0"}, kOptConcurrentInsertions, 0, nullptr},
        {{"-T", "-p2"}, kOptConcurrentInsertions, 2, nullptr},
        {{"-R", "-p3"}, nullptr, 0, "unrecognized option: -p3"},
        {{"-D", "-p1"}, nullptr, 0, "option -p1 is invalid in the current mode"},
        {{"-U", "-m1"}, kOptMethod, 1, nullptr},
        {{"-C", "-m2"}, kOptMethod, 2, nullptr},
        {{"-N", "-m0"}, nullptr, 0, "option -m0 is invalid in the current mode"},
        {{"-D", "-m3"}, nullptr, 0, "option -m3 is invalid in the current mode"},
        {{"-D", "-m9"}, nullptr, 0, "option -m9 is invalid in the current mode"},
        {{"-D", "-m"}, nullptr, 0, "unrecognized option: -m"},
        {{"-E", "-m1"}, nullptr, 0, "option -m1 is invalid in the current mode"},
        {{"-D", "-a-1"}, kOptAllSolutions, -1, nullptr},
        {{"-D", "-a2147483647"}, kOptAllSolutions, 2147483647, nullptr},
        {{"-D", "-a-2"}, nullptr, 0, "unrecognized option: -a-2"},
        {{"-D", "-a2147483648"}, nullptr, 0, "unrecognized option: -a2147483648"},
        {{"-T", "-g0"}, kOptMaxGateInputs, 0, nullptr},
        {{"-T", "-g!2147483647"}, kOptMaxGateInputs, 2147483647, nullptr},
        {{"-T", "-g2147483648"}, nullptr, 0, "unrecognized option: -g2147483648"},
        {{"-T", "-g-1"}, nullptr, 0, "unrecognized option: -g-1"},
        {{"-U", "-l+"}, kOptInclusionConstraints, 1, nullptr},
        {{"-U", "-l-"}, kOptInclusionConstraints, 0, nullptr},
        {{"-U", "-l0"}, nullptr, 0, "unrecognized option: -l0"},
        {{"-F", "-l+"}, nullptr, 0, "option -l+ is invalid in the current mode"},
        {{"-D", "-f", "-a0"}, nullptr, 0, "only one option among -f, -a may be specified"},
        {{"-D", "-f", "-a5x"}, nullptr, 0, "only one option among -f, -a may be specified"},
        {{"-E", "-f", "-a"}, nullptr, 0, "option -f is invalid in the current mode"},
        {{"-D", "-a1", "-fx"}, nullptr, 0, "unrecognized option: -fx"},
        {{"-D", "-a1", "-f"}, nullptr, 0, "only one option among -a, -f may be specified"},
        {{"-T", "-d"}, nullptr, 0, "no data is provided with the -d option"},
        {{"-T", "-dx", "lib", "f"}, nullptr, 0, "unrecognized option: -dx"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = {"kelvix"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        if (c.key)
            storage.push_back("f.pnml");
        std::vector<char*> argv;
        for (std::string& s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        std::string line = storage[1] + " " + storage[2];
        g_exit_status = 0;
        testing::internal::CaptureStderr();
        auto options = parse_command_line(static_cast<int>(storage.size()), argv.data());
        std::string err = testing::internal::GetCapturedStderr();
        if (c.key) {
            ASSERT_NE(options, nullptr) << line << err;
            EXPECT_EQ(options->get(c.key), c.value) << line;
            EXPECT_EQ(err, "") << line;
        } else {
            EXPECT_EQ(options, nullptr) << line;
            EXPECT_EQ(err, std::string("\nError: ") + c.error + "\n") << line;
            EXPECT_EQ(raise_exit_status(0), 2u) << line;
        }
    }
    g_exit_status = 0;
    restore_default_cost_expressions();
}

TEST(ModeTable, FlagsGiveTheModeCodes)
{
    const std::pair<const char*, int> codes[] = {
        {"-D", 1}, {"-F", 2}, {"-Fs", 3}, {"-U", 4},  {"-C", 5},  {"-N", 6},
        {"-E", 7}, {"-G", 8}, {"-S", 9},  {"-R", 10}, {"-T", 11},
    };
    for (const auto& [flag, code] : codes) {
        EXPECT_EQ(find_mode(flag), code) << flag;
        EXPECT_STREQ(kModeRows[code].flag, flag);
    }
    for (const char* flag : {"", "-", "-d", "-f", "-FS", "-Fss", "-DD", "D", "-h"})
        EXPECT_EQ(find_mode(flag), MODE_NONE) << flag;
    EXPECT_EQ(kModeRows[MODE_NONE].flag, nullptr);
    EXPECT_EQ(kModeRows[MODE_NONE].load, nullptr);
}

}  // namespace
