// Test tool: unfolds the STG of a .g or PNML file with the re-unfolding
// options and writes the prefix as a .mci file.
//   unfold [--legacy-ok] FILE OUTPUT.mci [THREADS]
// Writing .mci always warns that the format is deprecated; with --legacy-ok
// that warning alone leaves the exit status as it was, so a clean run exits 0.
// Any other warning gives 1, as in kelvix: the loader's on signed dummy
// transitions (what `dorunt -d` writes unless -r renames the dummies) too.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compose/stg_loader.h"
#include "runtime/exit_status.h"
#include "runtime/runtime.h"
#include "formats/stg_savers.h"
#include "model/stg_check.h"
#include "unfold/prefix_unfolder.h"

int main(int argc, char** argv) {
    bool legacy_ok = argc > 1 && std::strcmp(argv[1], "--legacy-ok") == 0;
    int first = legacy_ok ? 2 : 1;
    int args = argc - first;
    if (args < 2 || args > 3) {
        std::fprintf(stderr, "usage: unfold [--legacy-ok] FILE OUTPUT.mci [THREADS]\n");
        return 2;
    }
    startup_runtime();
    bool keep_status = false;
    uint32_t status = STATUS_OK;
    std::unique_ptr<LoadedStgNet> loaded = load_stg_file(argv[first]);
    if (loaded) {
        UnfolderOptions o = reunfolding_options();
        if (args > 2) o.number_of_threads = clamp_thread_count(std::strtoul(argv[first + 2], nullptr, 10));
        PrefixUnfolder unfolder(std::get<StgNet>(*loaded), o);
        StgPrefix prefix = unfolder.run_all();
        if (check_stg(prefix)) {
            uint32_t before = raise_exit_status(0);
            bool saved = save_stg_as_mci(prefix, argv[first + 1]);
            if (legacy_ok && saved) {
                keep_status = true;
                status = before;
            }
        }
    }
    shutdown_runtime();
    return static_cast<int>(keep_status ? status : raise_exit_status(0));
}
