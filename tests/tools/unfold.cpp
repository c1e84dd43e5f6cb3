// Test tool: unfolds the STG of a .g or PNML file with the re-unfolding
// options and writes the prefix as a .mci file.
//   unfold FILE OUTPUT.mci [THREADS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compose/stg_loader.h"
#include "runtime/exit_status.h"
#include "runtime/runtime.h"
#include "driver/stg_savers.h"
#include "model/stg_check.h"
#include "unfold/prefix_unfolder.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: unfold FILE OUTPUT.mci [THREADS]\n");
        return 2;
    }
    startup_runtime();
    std::unique_ptr<LoadedStgNet> loaded = load_stg_file(argv[1]);
    if (loaded) {
        UnfolderOptions o = reunfolding_options();
        if (argc > 3) o.number_of_threads = clamp_thread_count(std::strtoul(argv[3], nullptr, 10));
        PrefixUnfolder unfolder(std::get<StgNet>(*loaded), o);
        StgPrefix prefix = unfolder.run_all();
        unfolder.warn_no_non_cutoff_events();
        if (check_stg(prefix))
            save_stg_as_mci(prefix, argv[2]);
    }
    shutdown_runtime();
    return static_cast<int>(raise_exit_status(0));
}
