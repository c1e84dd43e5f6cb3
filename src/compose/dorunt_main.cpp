// dorunt: composes STGs in parallel and writes the result as .g text to the
// standard output.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compose/composed_g_writer.h"
#include "compose/composition.h"
#include "compose/dummy_renaming.h"
#include "compose/stg_loader.h"
#include "compose/usage.h"
#include "runtime/exit_status.h"
#include "runtime/globals.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"

namespace {

struct Options {
    CompositionMode mode = COMPOSE_KEEP;
    bool allow_shared_outputs = false;
    bool remove_places = false;
    bool rename_dummies = false;
    bool keep_unused_phases = false;
    bool has_log = false;
    std::string log_file_name;
};

// The files read so far, so that the log never overwrites one of them.
class InputFiles {
public:
    void add(const struct stat& info) { files_.emplace_back(info.st_dev, info.st_ino); }
    void add(const std::string& name)
    {
        struct stat info;
        if (stat(name.c_str(), &info) == 0)
            add(info);
    }
    bool contains(const std::string& name) const
    {
        struct stat info;
        if (stat(name.c_str(), &info) != 0)
            return false;
        for (const auto& [dev, ino] : files_)
            if (dev == info.st_dev && ino == info.st_ino)
                return true;
        return false;
    }

private:
    std::vector<std::pair<dev_t, ino_t>> files_;
};

class Components {
public:
    bool load(const std::string& file_name, InputFiles& inputs)
    {
        std::unique_ptr<LoadedStgNet> loaded = load_stg_file(file_name);
        if (!loaded)
            return false;
        tables_.append(std::get<StgNet>(*loaded));
        inputs.add(file_name);
        return true;
    }

    // Loads every STG named in a list file, one per line.
    bool load_list(const std::string& list_name, InputFiles& inputs)
    {
        FILE* list = fopen(list_name.c_str(), "r");
        if (!list) {
            report_error(cannot_open_input_message(list_name));
            return false;
        }
        struct stat info;
        if (fstat(fileno(list), &info) == 0)
            inputs.add(info);
        bool ok = true;
        char* line = nullptr;
        size_t capacity = 0;
        unsigned line_number = 0;
        for (;;) {
            ++line_number;
            ssize_t length = getline(&line, &capacity, list);
            if (length < 0) {
                if (ferror(list)) {
                    report_error(syntax_error_message(list_name, line_number));
                    ok = false;
                }
                break;
            }
            std::string name(line, static_cast<size_t>(length));
            if (!name.empty() && name.back() == '\n')
                name.pop_back();
            // Lists written on other systems end their lines with CR LF.
            if (!name.empty() && name.back() == '\r')
                name.pop_back();
            if (name.empty())
                continue;
            if (!load(name, inputs)) {
                ok = false;
                break;
            }
        }
        free(line);
        fclose(list);
        return ok;
    }

    ComponentTables& tables() { return tables_; }

private:
    ComponentTables tables_;
};

bool write_g_to_stdout(const ComposedStg& net)
{
    write_composed_g(net, stdout);
    return fflush(stdout) == 0 && !ferror(stdout);
}

// Parses the options; false when the run ends here (help or an error).
bool parse_options(int argc, char** argv, int& next, Options& options)
{
    for (; next < argc && argv[next][0] == '-'; ++next) {
        const char* arg = argv[next];
        if (strcmp(arg, "-d") == 0) {
            options.mode = COMPOSE_TO_DUMMY;
        } else if (strcmp(arg, "-h") == 0) {
            print_usage();
            return false;
        } else if (strcmp(arg, "-i") == 0) {
            options.mode = COMPOSE_TO_INTERNAL;
        } else if (strncmp(arg, "-l", 2) == 0) {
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

    Components components;
    InputFiles inputs;
    for (; next < argc; ++next) {
        const char* arg = argv[next];
        const bool ok = arg[0] == '@' ? components.load_list(arg + 1, inputs)
                                      : components.load(arg, inputs);
        if (!ok)
            return;
    }

    FILE* log = nullptr;
    if (options.has_log) {
        if (inputs.contains(options.log_file_name)) {
            report_error(cannot_open_output_message(options.log_file_name) + ": it is an input file");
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
    startup_runtime();
    run(argc, argv);
    const int status = static_cast<int>(raise_exit_status(0));
    shutdown_runtime();
    return status;
}
