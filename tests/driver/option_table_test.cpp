/*
 * Holds three hand-kept sources against each other: the option rows, the parser that reads them
 * and the mode rows. The first tests walk kOptionRows by index and look the rows up again by key,
 * flag or name, comparing addresses, so a repeated entry shows as a lookup that lands on another
 * row. The range test builds an argument vector for each case, runs parse_command_line with stderr
 * captured, and compares one option field or the full error text. The exit status is global to the
 * process, so that test clears it before each parse and once more at its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/mode_table.h"
#include "driver/option_table.h"
#include "option_field.h"
#include "runtime/exit_status.h"
#include "runtime/options.h"
#include "model/cost_expression.h"

namespace {

// Pairs each row's setter with its getter on fresh Options, then reads the other rows to show that
// the write stayed in its field. Rows without a key are passed over on both sides of the
// comparison.
TEST(OptionTable, EveryKeyHasOneRowThatReadsAndWritesItsOwnField)
{
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        if (!row.key)
            continue;
        // If two rows shared a key, the lookup could return only one address, so the other row
        // would fail here.
        EXPECT_EQ(find_key_row(row.key), &row) << row.key;
        // The accessors are called below, so a missing one has to end the test here, before a call
        // through a null pointer.
        ASSERT_NE(row.get, nullptr) << row.key;
        ASSERT_NE(row.set, nullptr) << row.key;
        // Writing one field leaves every other row's value at its default.
        Options options;
        // The value written must differ from the default, or a setter that did nothing would pass.
        // With a range of 0 to 1, a fallback of 1 writes 0 and a fallback of 0 writes 1.
        const int32_t value = row.fallback == row.high ? row.low : row.high;
        row.set(options, value);
        EXPECT_EQ(row.get(options), value) << row.key;
        // A setter that also touches another row's field is caught here. The same reads compare
        // the fallback stated in the table with what a new Options really holds, so the two must
        // be changed together.
        for (size_t j = 0; j < kOptionRowCount; ++j) {
            const OptionRow& other = kOptionRows[j];
            if (other.key && j != i) {
                EXPECT_EQ(other.get(options), other.fallback) << row.key << " " << other.key;
            }
        }
    }
    EXPECT_EQ(find_key_row("synthesis_type"), nullptr);
}

TEST(OptionTable, DefaultsLieInTheirRangesUnlessTheyMeanNotGiven)
{
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        if (!row.key)
            continue;
        EXPECT_LE(row.low, row.high) << row.key;
        bool inside = row.fallback >= row.low && row.fallback <= row.high;
        // The equality works both ways: a fallback outside the range needs chosen_later, and one
        // inside must not have it. With a range of 1 to 2, a fallback of 0 makes inside false and
        // so calls for chosen_later.
        EXPECT_EQ(inside, !row.chosen_later) << row.key;
        // For switches and numbers the bare value must be in range whatever has_bare says; for the
        // other forms it counts only when has_bare is set.
        if (row.form == OptionForm::kSwitch || row.form == OptionForm::kNumber || row.has_bare) {
            EXPECT_GE(row.bare, row.low) << row.key;
            EXPECT_LE(row.bare, row.high) << row.key;
        }
        // The excluded option is given by its key, not its flag, so a misspelt key is found here.
        if (row.excludes) {
            EXPECT_NE(find_key_row(row.excludes), nullptr) << row.key;
        }
    }
}

TEST(OptionTable, FlagsAreUniqueAmongTheParsedOptions)
{
    for (size_t i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        // Rows of this form are not among the parsed options, so they are not expected to be found
        // by flag or name.
        if (row.form == OptionForm::kNone)
            continue;
        // A row is reached by its name or by its flag character, not both: a named row leaves the
        // flag at '\0' and has no help line.
        if (row.name) {
            EXPECT_EQ(row.flag, '\0') << row.name;
            EXPECT_EQ(row.help_line, nullptr) << row.name;
            EXPECT_EQ(find_named_option_row(row.name), &row) << row.name;
        } else {
            EXPECT_EQ(find_option_row(row.flag), &row) << row.flag;
        }
    }
    EXPECT_EQ(find_option_row('x'), nullptr);
    // Named rows store '\0' as their flag, so a plain comparison of characters would match the
    // first of them; the lookup has to refuse this value.
    EXPECT_EQ(find_option_row('\0'), nullptr);
    EXPECT_EQ(find_named_option_row(""), nullptr);
}

// The ends of every range, just inside and just outside, as the parser
// reports them.
TEST(OptionTable, RangeEndsKeepTheirErrors)
{
    // A case is either accepted, with read and value set, or refused, with read null and error
    // set. The loop branches on read alone, so a refused case without an error text would build a
    // string from a null pointer.
    struct Case {
        std::vector<std::string> args;
        int32_t (*read)(const Options&);  // null when refused
        int32_t value;                    // when accepted
        // Given without the leading "Error: " and the final newline, which the loop adds.
        const char* error;                // else
    } cases[] = {
        {{"-D", "-$0"}, OPTION_FIELD(solver), 0, nullptr},
        {{"-E", "-$1"}, OPTION_FIELD(solver), 1, nullptr},
        {{"-D", "-$2"}, nullptr, 0, "unrecognized option: -$2"},
        {{"-D", "-$-"}, nullptr, 0, "unrecognized option: -$-"},
        {{"-D", "-$"}, nullptr, 0, "unrecognized option: -$"},
        {{"-D", "-v0"}, OPTION_FIELD(verbosity), 0, nullptr},
        {{"-D", "-v9"}, OPTION_FIELD(verbosity), 9, nullptr},
        {{"-D", "-v"}, nullptr, 0, "unrecognized option: -v"},
        {{"-D", "-w0"}, OPTION_FIELD(wait_mode), 0, nullptr},
        {{"-D", "-w3"}, OPTION_FIELD(wait_mode), 3, nullptr},
        {{"-D", "-w4"}, nullptr, 0, "unrecognized option: -w4"},
        {{"-R", "-p0"}, OPTION_FIELD(concurrent_insertions), 0, nullptr},
        {{"-T", "-p2"}, OPTION_FIELD(concurrent_insertions), 2, nullptr},
        {{"-R", "-p3"}, nullptr, 0, "unrecognized option: -p3"},
        {{"-D", "-p1"},
         nullptr,
         0,
         "option -p1 is invalid in the current mode\n-D takes no -p option; -R and -T do"},
        {{"-U", "-m1"}, OPTION_FIELD(method), 1, nullptr},
        {{"-C", "-m2"}, OPTION_FIELD(method), 2, nullptr},
        {{"-N", "-m0"},
         nullptr,
         0,
         "option -m0 is invalid in the current mode\n-N takes -m1 (process all signals/places together) or -m2 (process each signal/place in turn)"},
        {{"-D", "-m3"},
         nullptr,
         0,
         "option -m3 is invalid in the current mode\n-D takes -m1 (use cut-offs) or -m2 (ignore cut-offs)"},
        {{"-D", "-m9"},
         nullptr,
         0,
         "option -m9 is invalid in the current mode\n-D takes -m1 (use cut-offs) or -m2 (ignore cut-offs)"},
        {{"-D", "-m"}, nullptr, 0, "unrecognized option: -m"},
        {{"-E", "-m1"},
         nullptr,
         0,
         "option -m1 is invalid in the current mode\n-E takes no -m option; -C, -D, -N and -U do"},
        {{"-D", "-a-1"}, OPTION_FIELD(all_solutions), -1, nullptr},
        {{"-D", "-a2147483647"}, OPTION_FIELD(all_solutions), 2147483647, nullptr},
        {{"-D", "-a-2"}, nullptr, 0, "unrecognized option: -a-2"},
        {{"-D", "-a2147483648"}, nullptr, 0, "unrecognized option: -a2147483648"},
        {{"-T", "-g0"}, OPTION_FIELD(max_gate_inputs), 0, nullptr},
        {{"-T", "-g!2147483647"}, OPTION_FIELD(max_gate_inputs), 2147483647, nullptr},
        {{"-T", "-g2147483648"}, nullptr, 0, "unrecognized option: -g2147483648"},
        {{"-T", "-g-1"}, nullptr, 0, "unrecognized option: -g-1"},
        {{"-R", "-e"}, OPTION_FIELD(search_effort), 0, nullptr},
        {{"-R", "-e0"}, OPTION_FIELD(search_effort), 0, nullptr},
        {{"-T", "-e2147483647"}, OPTION_FIELD(search_effort), 2147483647, nullptr},
        {{"-U", "-l+"}, OPTION_FIELD(inclusion_constraints), 1, nullptr},
        {{"-U", "-l-"}, OPTION_FIELD(inclusion_constraints), 0, nullptr},
        {{"-U", "-l0"}, nullptr, 0, "unrecognized option: -l0"},
        {{"-F", "-l+"},
         nullptr,
         0,
         "option -l+ is invalid in the current mode\n-F takes no -l option; -C, -E, -Fs, -G, -N, "
         "-R, -S, -T and -U do"},
        {{"-D", "-f", "-a0"}, nullptr, 0, "only one option among -f, -a may be specified"},
        {{"-D", "-f", "-a5x"}, nullptr, 0, "only one option among -f, -a may be specified"},
        {{"-E", "-f", "-a"},
         nullptr,
         0,
         "option -f is invalid in the current mode\n-E takes no -f option; -C, -D, -F, -Fs, -N, "
         "-R, -T and -U do"},
        {{"-D", "-a1", "-fx"}, nullptr, 0, "unrecognized option: -fx"},
        {{"-D", "-a1", "-f"}, nullptr, 0, "only one option among -a, -f may be specified"},
        {{"-T", "-d"}, nullptr, 0, "no data is provided with the -d option"},
        {{"-T", "-dx", "lib", "f"}, nullptr, 0, "unrecognized option: -dx"},
        // The bench switches: a whole name after "--", in the modes that use them.
        {{"-R", "--resolve-descent"}, OPTION_FIELD(resolve_descent), 1, nullptr},
        {{"-T", "--resolve-solve-times"}, OPTION_FIELD(resolve_solve_times), 1, nullptr},
        {{"-R", "--resolve-step-times"}, OPTION_FIELD(resolve_step_times), 1, nullptr},
        {{"-T", "--resolve-step-times"},
         nullptr,
         0,
         "option --resolve-step-times is invalid in the current mode\n-T takes no "
         "--resolve-step-times option; -R does"},
        {{"-C", "--resolve-descent"},
         nullptr,
         0,
         "option --resolve-descent is invalid in the current mode\n-C takes no "
         "--resolve-descent option; -R and -T do"},
        {{"-R", "--resolve-descent1"}, nullptr, 0, "unrecognized option: --resolve-descent1"},
        {{"-R", "--resolve"}, nullptr, 0, "unrecognized option: --resolve"},
        {{"-R", "--"}, nullptr, 0, "unrecognized option: --"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = {"kelvix"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        // Accepted lines get an input file name at the end; refused ones are parsed just as
        // written in the table.
        if (c.read)
            storage.push_back("f.pnml");
        std::vector<char*> argv;
        // The pointers lead into the strings of storage, so storage must be complete by now: a
        // later push_back could move the strings and leave argv dangling.
        for (std::string& s : storage)
            argv.push_back(s.data());
        // The closing null follows the convention for main and is not counted in the size passed
        // to the parser.
        argv.push_back(nullptr);
        // Index 2 exists because every case has at least two arguments; a case with one would read
        // past the end.
        std::string line = storage[1] + " " + storage[2];
        // Without this, the status left by an earlier refused case could satisfy the check for the
        // next one.
        g_exit_status = 0;
        testing::internal::CaptureStderr();
        auto options = parse_command_line(static_cast<int>(storage.size()), argv.data());
        std::string err = testing::internal::GetCapturedStderr();
        if (c.read) {
            ASSERT_NE(options, nullptr) << line << err;
            EXPECT_EQ(c.read(options->options), c.value) << line;
            EXPECT_EQ(err, "") << line;
        } else {
            EXPECT_EQ(options, nullptr) << line;
            EXPECT_EQ(err, std::string("\nError: ") + c.error + "\n") << line;
            // Raising by 0 serves as a read: it must give back the 2 that the refusal left, not
            // lower it.
            EXPECT_EQ(raise_exit_status(0), 2u) << line;
        }
    }
    // The last case is a refused one, so its status would otherwise stay set for whatever runs
    // later in this process.
    g_exit_status = 0;
}

TEST(ModeTable, FlagsGiveTheModeCodes)
{
    // The numbers are written out, not taken from the table, so reordering the mode rows fails
    // here.
    const std::pair<const char*, int> codes[] = {
        {"-D", 1}, {"-F", 2}, {"-Fs", 3}, {"-U", 4},  {"-C", 5},  {"-N", 6},
        {"-E", 7}, {"-G", 8}, {"-S", 9},  {"-R", 10}, {"-T", 11},
    };
    for (const auto& [flag, code] : codes) {
        EXPECT_EQ(find_mode(flag), code) << flag;
        // The code is also the index into kModeRows, so this checks the way back from code to
        // flag.
        EXPECT_STREQ(kModeRows[code].flag, flag);
    }
    // Near misses show that the whole flag is compared, case included: "-Fss" must not pass as
    // "-Fs", nor "D" as "-D".
    for (const char* flag : {"", "-", "-d", "-f", "-FS", "-Fss", "-DD", "D", "-h"})
        EXPECT_EQ(find_mode(flag), MODE_NONE) << flag;
    EXPECT_EQ(kModeRows[MODE_NONE].flag, nullptr);
    EXPECT_EQ(kModeRows[MODE_NONE].load, nullptr);
}

}  // namespace
