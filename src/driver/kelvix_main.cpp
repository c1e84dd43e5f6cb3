/*
 * Runs one command-line invocation from start to exit code. A null parsed line skips the run and
 * goes straight to the flush and shutdown; otherwise the mode runs between the start and end of
 * the progress line. Standard output is flushed before the exit status is read, so an error
 * reported by the flush comes in time for it.
 */
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "driver/command_line.h"
#include "driver/mode_table.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/output_file.h"
#include "runtime/progress_line.h"
#include "runtime/runtime.h"
#include "runtime/options.h"
#include "driver/wait_for_enter.h"

namespace {

// Text that never reached the standard output is a lost result.
void check_standard_output()
{
    if (!flush_standard_output())
        report_error("cannot write to the standard output");
}

}  // namespace

int main(int argc, char** argv)
{
    startup_runtime();
    std::unique_ptr<ParsedCommandLine> line = parse_command_line(argc, argv);
    if (!line) {
        check_standard_output();
        uint32_t status = raise_exit_status(0);
        shutdown_runtime();
        return static_cast<int>(status);
    }

    g_verbosity = static_cast<uint32_t>(line->options.verbosity);
    Mode mode = line->options.mode;
    uint32_t wait_mode = static_cast<uint32_t>(line->options.wait_mode);

    // The progress line sees everything the run writes to the terminal.
    progress_begin(std::string("kelvix ") + argv[1]);
    printf("\nfile: %s", line->input_file_name.c_str());
    run_mode(mode, *line);
    progress_end();
    check_standard_output();

    if (should_wait_for_enter(raise_exit_status(0), wait_mode))
        wait_for_enter();

    uint32_t status = raise_exit_status(0);
    // Freed by hand so that the parsed line is gone before the runtime shuts down, not when main
    // returns.
    line.reset();
    shutdown_runtime();
    return static_cast<int>(status);
}
