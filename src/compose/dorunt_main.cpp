// dorunt: composes STGs in parallel and writes the result as .g text to the
// standard output.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "compose/component_loader.h"
#include "compose/composed_g_writer.h"
#include "compose/composition.h"
#include "compose/dummy_renaming.h"
#include "compose/usage.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/heap_pages.h"
#include "runtime/messages.h"
#include "runtime/output_file.h"
#include "runtime/runtime.h"

namespace {

// -d and -i set the same field, so the later one on the command line wins; the defaults are what a
// run without options uses.
struct Options {
    CompositionMode mode = COMPOSE_KEEP;
    bool allow_shared_outputs = false;
    bool remove_places = false;
    bool rename_dummies = false;
    bool keep_unused_phases = false;
    bool has_log = false;
    std::string log_file_name;
};

// Standard output is buffered, so a failed write may show up only at the flush, whose result goes
// back to the caller.
bool write_g_to_stdout(const ComposedStg& net)
{
    write_composed_g(net, stdout);
    return flush_standard_output();
}

// Parses the options; false when the run ends here (help or an error).
bool parse_options(int argc, char** argv, int& next, Options& options)
{
    // Options end at the first argument without a leading dash, so they must come before the file
    // names: in `a.g -o` the second word is loaded as a file.
    for (; next < argc && argv[next][0] == '-'; ++next) {
        const char* arg = argv[next];
        if (strcmp(arg, "-d") == 0) {
            options.mode = COMPOSE_TO_DUMMY;
        } else if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
            print_usage();
            return false;
        } else if (strcmp(arg, "--version") == 0) {
            print_dorunt_version();
            return false;
        } else if (strcmp(arg, "-i") == 0) {
            options.mode = COMPOSE_TO_INTERNAL;
        } else if (strncmp(arg, "-l", 2) == 0) {
            // Only the prefix is matched: `-lrun.txt` logs to run.txt and a bare `-l` to
            // dorunt.log, while in `-l run.txt` the second word is taken as an input file.
            options.has_log = true;
            options.log_file_name = arg[2] ? arg + 2 : "dorunt.log";
        } else if (strcmp(arg, "-o") == 0) {
            options.allow_shared_outputs = true;
        } else if (strcmp(arg, "-p") == 0) {
            options.remove_places = true;
        } else if (strcmp(arg, "-r") == 0) {
            options.rename_dummies = true;
        } else if (strcmp(arg, "-u") == 0) {
            options.keep_unused_phases = true;
        } else {
            report_error(std::string("unrecognized option: ") + arg);
            return false;
        }
    }
    // Tested after the loop, so the order of the two options makes no difference.
    if (options.allow_shared_outputs && options.remove_places) {
        report_error(std::string("only one option among ") + "-o, -p" + " may be specified");
        return false;
    }
    if (next == argc) {
        report_error("input file name must be specified");
        return false;
    }
    return true;
}

void run(int argc, char** argv)
{
    if (argc <= 1) {
        print_usage();
        return;
    }
    Options options;
    int next = 1;
    if (!parse_options(argc, argv, next, options))
        return;
    g_verbosity = 3;

    // The loader gets the log name before it reads anything, so that log_is_input can be asked
    // once the inputs are loaded.
    ComponentLoader components(options.has_log ? &options.log_file_name : nullptr);
    for (; next < argc; ++next) {
        const char* arg = argv[next];
        // A leading @ is cut off and the rest names a list. The first failed load ends the run
        // before the log is opened or anything is composed.
        const bool ok = arg[0] == '@' ? components.load_list(arg + 1) : components.load(arg);
        if (!ok)
            return;
    }
    components.release_buffer();

    FILE* log = nullptr;
    if (options.has_log) {
        // This test has to precede fopen, whose mode "w" would empty the input file. After either
        // log error the composition still goes ahead, with a null log.
        if (components.log_is_input()) {
            report_error(cannot_open_output_message(options.log_file_name) +
                         ": it is an input file");
        } else {
            log = fopen(options.log_file_name.c_str(), "w");
            if (!log)
                report_error(cannot_open_output_message(options.log_file_name));
        }
    }

    std::unique_ptr<ComposedStg> composed =
        compose_into_tables(components.tables(), options.mode, options.allow_shared_outputs,
                            options.remove_places, options.keep_unused_phases, log);
    if (composed) {
        if (options.rename_dummies)
            rename_dummies(*composed);
        if (!write_g_to_stdout(*composed))
            report_error("cannot write the composed STG to the standard output");
    }
    if (log)
        fclose(log);
}

}  // namespace

int main(int argc, char** argv)
{
    use_huge_heap_pages();
    startup_runtime();
    run(argc, argv);
    // run returns nothing, so the exit status comes from the runtime, and it is fetched before
    // shutdown_runtime.
    const int status = static_cast<int>(raise_exit_status(0));
    shutdown_runtime();
    return status;
}
