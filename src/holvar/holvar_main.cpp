// holvar: unfolds an STG (.g or PNML) into a complete prefix and writes it
// in the PNML-based format that kelvix reads, or as a legacy .mci file.
#include "holvar/holvar_command_line.h"
#include "holvar/unfold_to_file.h"
#include "runtime/exit_status.h"
#include "runtime/heap_pages.h"
#include "runtime/runtime.h"

int main(int argc, char** argv)
{
    use_huge_heap_pages();
    startup_runtime();
    std::optional<HolvarOptions> options = parse_holvar_command_line(argc, argv);
    int status = options ? unfold_to_file(*options) : static_cast<int>(raise_exit_status(0));
    shutdown_runtime();
    return status;
}
