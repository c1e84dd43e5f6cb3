// Test tool: unfolds the STG of a .g or PNML file and prints the prefix as
// text, one line per condition and event (equal texts: equal prefixes).
//   unfold_canon FILE [THREADS [CONC_REL_SIZE]]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compose/stg_loader.h"
#include "runtime/exit_status.h"
#include "runtime/runtime.h"
#include "unfold/prefix_unfolder.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: unfold_canon FILE [THREADS [CONC_REL_SIZE]]\n");
        return 2;
    }
    startup_runtime();
    std::unique_ptr<LoadedStgNet> loaded = load_stg_file(argv[1]);
    if (loaded) {
        UnfolderOptions o = reunfolding_options();
        if (argc > 2)
            o.number_of_threads = clamp_thread_count(std::strtoul(argv[2], nullptr, 10));
        if (argc > 3)
            o.conc_rel_size = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
        PrefixUnfolder unfolder(std::get<StgNet>(*loaded), o);
        unfolder.run();
        unfolder.warn_no_non_cutoff_events();
        std::fputs(format_prefix(unfolder).c_str(), stdout);
        std::fflush(stdout);
    }
    shutdown_runtime();
    return static_cast<int>(raise_exit_status(0));
}
