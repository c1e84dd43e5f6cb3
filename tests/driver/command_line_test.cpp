/*
 * Runs parse_command_line inside the test process and checks the option fields, file names, cost
 * texts, messages and exit status it leaves. The fixture's parse builds an argv, captures both
 * output streams into out_ and err_ and returns the result. A null result can mean an error or a
 * request for help; the two differ in the exit status, 2 against 0, and in the stream that was
 * written. The option table is also checked against the defaults of Options.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "option_field.h"
#include "driver/option_table.h"
#include "runtime/exit_status.h"
#include "model/cost_expression.h"

namespace {

// Keeps the argument texts alive for as long as the cost-expression table
// may point into them.
class CommandLine : public testing::Test {
protected:
    // The status is global to the process, so the 2 raised by an expected error would otherwise
    // reach the tests that follow.
    void TearDown() override { g_exit_status = 0; }

    std::unique_ptr<ParsedCommandLine> parse(std::initializer_list<const char*> args)
    {
        storage_.clear();
        storage_.emplace_back("kelvix");
        for (const char* a : args)
            storage_.emplace_back(a);
        argv_.clear();
        // The pointers are taken after the last text is stored: a growing vector moves its
        // strings, and pointers taken earlier could dangle.
        for (std::string& s : storage_)
            argv_.push_back(s.data());
        // argv ends with a null pointer as it does in main; the count passed below comes from
        // storage_ and leaves it out.
        argv_.push_back(nullptr);
        // Several tests parse more than once, so the status is cleared to show what this one call
        // raised.
        g_exit_status = 0;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        auto options = parse_command_line(static_cast<int>(storage_.size()), argv_.data());
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        return options;
    }

    // Members and not locals, so that the texts outlive the call. The next parse clears them, so a
    // result has to be checked before parsing again.
    std::vector<std::string> storage_;
    std::vector<char*> argv_;
    std::string out_, err_;
};

TEST_F(CommandLine, DefaultsInListOrder)
{
    // The order counts: entry i is compared with the i-th table row that has a key, so a new
    // option must be added here at the same position.
    const std::pair<const char*, int32_t> expected[] = {
        {"mode", 0},
        {"solver", -1},
        {"store_cnf_formula", 0},
        {"restrict_branching", 0},
        {"output_configurations", 0},
        {"all_solutions", 0},
        {"method", 0},
        {"min_cost", 0},
        {"wait_mode", 0},
        {"no_max_dummies", 1},
        {"enable_via_dummies", 1},
        {"inclusion_constraints", -1},
        {"backward_conflict_constraints", 1},
        {"incremental_acyclic_constraint", 0},
        {"concurrent_insertions", 0},
        {"pwr_of_2", 0},
        {"use_concurrency_reduction", 0},
        {"decompose_down_to_trivial", 0},
        {"use_latches", 1},
        {"max_gate_inputs", 2147483647},
        {"verbosity", 0},
        // Million propagations per step of the minimum-cost search.
        {"search_effort", 400},
        // Million propagations of a whole run's searches; 0: no bound.
        {"run_effort", 0},
        {"resolve_descent", 0},
        {"resolve_solve_times", 0},
        {"resolve_step_times", 0},
    };
    const Options options;
    size_t i = 0;
    for (size_t r = 0; r < kOptionRowCount; ++r) {
        const OptionRow& row = kOptionRows[r];
        if (!row.key)
            continue;
        // Stops a table with more keyed rows than expected before the array is overrun; the check
        // after the loop catches a table with fewer.
        ASSERT_LT(i, std::size(expected));
        EXPECT_STREQ(row.key, expected[i].first);
        // A default is stated in two places, the initial value in Options and the fallback of the
        // row, and both must agree with the list.
        EXPECT_EQ(row.get(options), expected[i].second) << row.key;
        EXPECT_EQ(row.fallback, expected[i].second) << row.key;
        ++i;
    }
    EXPECT_EQ(i, std::size(expected));
}

TEST_F(CommandLine, AcceptedOptionsSetTheirFields)
{
    struct Case {
        std::initializer_list<const char*> args;
        // Reads one field, so an option that sets two takes two rows: -g!2 is checked once for
        // use_latches 0 and once for max_gate_inputs 2.
        int32_t (*read)(const Options&);
        // Options are applied from left to right and the later one wins: -v3 -v5 gives 5, and -$1
        // after -E turns solver from 0 to 1. A bare -a means -1, and the number may have a sign or
        // a leading blank, so "-a 12" gives 12.
        int32_t value;
    } cases[] = {
        {{"-D", "f"}, OPTION_FIELD(solver), 1},
        {{"-C", "f"}, OPTION_FIELD(solver), 1},
        {{"-E", "f"}, OPTION_FIELD(solver), 0},
        {{"-G", "f"}, OPTION_FIELD(solver), 0},
        {{"-S", "f"}, OPTION_FIELD(solver), 0},
        {{"-E", "-$1", "f"}, OPTION_FIELD(solver), 1},
        {{"-D", "-$0", "f"}, OPTION_FIELD(solver), 0},
        {{"-Fs", "-d", "p", "f"}, OPTION_FIELD(mode), 3},
        {{"-T", "f"}, OPTION_FIELD(mode), 11},
        {{"-D", "-v3", "-v5", "f"}, OPTION_FIELD(verbosity), 5},
        {{"-D", "-a", "f"}, OPTION_FIELD(all_solutions), -1},
        {{"-D", "-a5", "f"}, OPTION_FIELD(all_solutions), 5},
        {{"-D", "-a0", "f"}, OPTION_FIELD(all_solutions), 0},
        {{"-D", "-a-1", "f"}, OPTION_FIELD(all_solutions), -1},
        {{"-D", "-a+7", "f"}, OPTION_FIELD(all_solutions), 7},
        {{"-R", "-u3000", "f"}, OPTION_FIELD(run_effort), 3000},
        {{"-T", "-u", "f"}, OPTION_FIELD(run_effort), 0},
        {{"-D", "-a 12", "f"}, OPTION_FIELD(all_solutions), 12},
        {{"-D", "-a2147483647", "f"}, OPTION_FIELD(all_solutions), 2147483647},
        {{"-D", "-a0", "-f", "f"}, OPTION_FIELD(min_cost), 1},
        {{"-C", "-g", "f"}, OPTION_FIELD(max_gate_inputs), 2147483647},
        {{"-C", "-g", "f"}, OPTION_FIELD(use_latches), 1},
        {{"-D", "-g!", "f"}, OPTION_FIELD(use_latches), 0},
        {{"-D", "-g!", "f"}, OPTION_FIELD(max_gate_inputs), 2147483647},
        {{"-T", "-g!2", "f"}, OPTION_FIELD(use_latches), 0},
        {{"-T", "-g!2", "f"}, OPTION_FIELD(max_gate_inputs), 2},
        {{"-T", "-g3", "f"}, OPTION_FIELD(use_latches), 1},
        {{"-T", "-g3", "f"}, OPTION_FIELD(max_gate_inputs), 3},
        {{"-D", "-m1", "f"}, OPTION_FIELD(method), 1},
        {{"-N", "-m2", "f"}, OPTION_FIELD(method), 2},
        {{"-Fs", "-l+", "-d", "p", "f"}, OPTION_FIELD(inclusion_constraints), 1},
        {{"-U", "-l-", "f"}, OPTION_FIELD(inclusion_constraints), 0},
        {{"-R", "-p2", "f"}, OPTION_FIELD(concurrent_insertions), 2},
        {{"-R", "-r", "f"}, OPTION_FIELD(use_concurrency_reduction), 1},
        {{"-T", "-t", "f"}, OPTION_FIELD(decompose_down_to_trivial), 1},
        {{"-D", "-s", "f"}, OPTION_FIELD(store_cnf_formula), 1},
        {{"-D", "-!", "f"}, OPTION_FIELD(restrict_branching), 1},
        {{"-D", "-+", "f"}, OPTION_FIELD(incremental_acyclic_constraint), 1},
        {{"-D", "-@", "f"}, OPTION_FIELD(output_configurations), 1},
        {{"-D", "-b", "f"}, OPTION_FIELD(backward_conflict_constraints), 1},
        {{"-D", "-w", "f"}, OPTION_FIELD(wait_mode), 3},
        {{"-D", "-w2", "f"}, OPTION_FIELD(wait_mode), 2},
        {{"-R", "-cs", "f"}, OPTION_FIELD(pwr_of_2), 0},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + " ";
        auto options = parse(c.args);
        ASSERT_NE(options, nullptr) << line << err_;
        EXPECT_EQ(c.read(options->options), c.value) << line;
        EXPECT_EQ(err_, "") << line;
        // Raising to 0 leaves the status as it is and returns it, so this reads the status without
        // changing it.
        EXPECT_EQ(raise_exit_status(0), 0u) << line;
    }
}

TEST_F(CommandLine, FileNamesAndData)
{
    auto options = parse({"-F", "-d", "-D", "in.pnml", "out.xml"});
    ASSERT_NE(options, nullptr) << err_;
    // -d takes the next argument as it stands, even one that looks like an option, so this -D is
    // the predicate source and does not choose a mode.
    EXPECT_EQ(options->predicate_source, "-D");
    EXPECT_EQ(options->gate_library_file, "");
    EXPECT_EQ(options->input_file_name, "in.pnml");
    EXPECT_EQ(options->output_file_name, "out.xml");

    // Nothing may follow the output name.
    options = parse({"-F", "-d", "-D", "in.pnml", "out.xml", "extra", "more"});
    EXPECT_EQ(options, nullptr);
    // The message names the first surplus argument, extra, and the parse ends there without a
    // second message for more.
    EXPECT_EQ(err_,
              "\nError: unexpected argument extra after the output file name: kelvix takes one "
              "input and one output file\n");

    // Options end at the first argument without "-"; an output name that
    // looks like an option is refused.
    options = parse({"-D", "f.pnml", "-v3"});
    EXPECT_EQ(options, nullptr);
    EXPECT_EQ(err_,
              "\nError: output file name -v3 looks like an option: options go before the input "
              "file\n");

    // -x: the results go to kelvix.xml, unless an output name is given.
    options = parse({"-D", "-x", "f.pnml"});
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->output_file_name, "kelvix.xml");
    options = parse({"-D", "-x", "f.pnml", "out.txt"});
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->output_file_name, "out.txt");

    options = parse({"-D", "f.pnml"});
    ASSERT_NE(options, nullptr);
    // Without an output argument or -x the name stays empty; it is not derived from the input
    // name.
    EXPECT_EQ(options->output_file_name, "");
    EXPECT_EQ(options->predicate_source, "");
    EXPECT_EQ(options->gate_library_file, "");

    // -d of -T names the library.
    options = parse({"-T", "-d", "lib.genlib", "f.pnml"});
    ASSERT_NE(options, nullptr) << err_;
    EXPECT_EQ(options->gate_library_file, "lib.genlib");
    EXPECT_EQ(options->predicate_source, "");
}

TEST_F(CommandLine, CostPresetsDependOnTheMode)
{
    using Texts = std::vector<std::string>;
    struct Case {
        std::initializer_list<const char*> args;
        // Texts are compared as written and not evaluated, so "#s*8" stays a string here. An empty
        // text, as after -cseq=, is kept and not replaced by the default.
        Texts texts;  // csc usc del trig seq conc lock
    } cases[] = {
        {{"-R", "f"}, {"#s*8", "#s*4", "#s*2", "#s*1", "#s*4", "#s*8", "50"}},
        {{"-R", "-cs", "f"}, {"32", "16", "0", "0", "1", "2", "0"}},
        {{"-T", "-cs", "f"}, {"0", "0", "0", "0", "1", "2", "0"}},
        {{"-R", "-cl", "f"}, {"#s*8", "#s*4", "0", "#s*1", "#s*4", "#s*8", "50"}},
        {{"-T", "-cl", "f"}, {"0", "0", "0", "#s*32", "#s*1", "#s*2", "8"}},
        {{"-R", "-cs", "-clock=5", "f"}, {"32", "16", "0", "0", "1", "2", "5"}},
        {{"-R", "-clock=5", "-cs", "f"}, {"32", "16", "0", "0", "1", "2", "0"}},
        {{"-T", "-ccsc=1", "-cusc=2", "-cdel=3", "-ctrig=4", "-cseq=5", "-cconc=6", "f"},
         {"1", "2", "3", "4", "5", "6", "50"}},
        {{"-R", "-cseq=", "f"}, {"#s*8", "#s*4", "#s*2", "#s*1", "", "#s*8", "50"}},
    };
    // The -clock rows show that a preset overwrites what came before it: -cs -clock=5 ends with 5,
    // while -clock=5 -cs ends with the 0 of the preset. Setting the other six costs one by one
    // leaves the lock at its default of 50.
    for (const Case& c : cases) {
        auto options = parse(c.args);
        ASSERT_NE(options, nullptr) << err_;
        Texts texts(options->cost_texts.begin(), options->cost_texts.end());
        // The failure label is the second argument, the one after the mode.
        EXPECT_EQ(texts, c.texts) << *(c.args.begin() + 1);
    }
}

TEST_F(CommandLine, ErrorsReturnNothing)
{
    // The in-process side of the command-line errors: nothing returned,
    // status 2, one message.
    auto options = parse({"-D", "-a5", "-f", "f"});
    EXPECT_EQ(options, nullptr);
    // Both options are accepted together when -a has the value 0, as a row of
    // AcceptedOptionsSetTheirFields shows; the clash comes from the 5.
    EXPECT_EQ(err_, "\nError: only one option among -a, -f may be specified\n");
    EXPECT_EQ(raise_exit_status(0), 2u);
    EXPECT_EQ(out_, "");
}

TEST_F(CommandLine, HelpReturnsNothingWithoutAnError)
{
    // With the program name alone the short help goes to standard output.
    EXPECT_EQ(parse({}), nullptr);
    EXPECT_NE(out_.find("Type kelvix -h for extended help."), std::string::npos);
    // -h wins although a mode and a file follow it, so no options come back.
    EXPECT_EQ(parse({"-h", "-D", "f"}), nullptr);
    EXPECT_NE(out_.find("If outputfilename is omitted"), std::string::npos);
    // err_ holds the messages of the latest parse, so this checks the -h call.
    EXPECT_EQ(err_, "");
    EXPECT_EQ(raise_exit_status(0), 0u);
}

TEST(OptionErrors, Texts)
{
    // The functions return the bare sentence. The "Error:" in front and the line breaks around it
    // are added when the message is printed, as the text expected in ErrorsReturnNothing shows.
    EXPECT_EQ(option_error_exclusive("-f, -a"), "only one option among -f, -a may be specified");
    EXPECT_EQ(option_error_invalid_in_mode("-r"), "option -r is invalid in the current mode");
}

}  // namespace
