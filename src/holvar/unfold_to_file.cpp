/*
 * Carries one run from the input file to the saved prefix: load, unfold, check, save, with a timer
 * marking the end of each step. Failures travel through the process-wide exit status, which is
 * read here by raising it by 0. A failed load skips the rest, and an error status or a failed
 * check prevents the save. The unfolder and the prefix are held by global pointers and outlive the
 * call.
 */
#include "holvar/unfold_to_file.h"

#include <time.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <variant>

#include "compose/stg_loader.h"
#include "runtime/exit_status.h"
#include "runtime/runtime.h"
#include "formats/stg_savers.h"
#include "model/stg_check.h"
#include "unfold/dummy_chain_unfolding.h"
#include "unfold/prefix_unfolder.h"

namespace {

double process_cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Wall and process CPU of consecutive steps, printed when enabled.
struct StepTimer {
    // The clocks start when the timer is constructed, so the first step is measured from there and
    // not from the moment `on` is set.
    bool on = false;
    double wall = wall_seconds(), cpu = process_cpu_seconds();
    void step(const char* name)
    {
        // Both clocks are read before printing, and the marks move even when printing is off. The
        // cost of the output line falls into the next step.
        double w = wall_seconds(), c = process_cpu_seconds();
        if (on)
            std::fprintf(stderr, "time %-14s wall %8.3f  cpu %8.3f\n", name, w - wall, c - cpu);
        wall = w;
        cpu = c;
    }
};

void print_phase_times(const PhaseTimes& t)
{
    // Indexed by pool number, so the names must stay in the order of the pools in PhaseTimes. A
    // new kind without a name here would leave a null pointer for the %s below.
    static const char* const names[PhaseTimes::KINDS] = {"extensions", "relation rows", "row bits",
                                                         "non-local check", "initial marking"};
    double wall = 0, cpu = 0, span = 0;
    for (uint32_t k = 0; k < PhaseTimes::KINDS; ++k) {
        const PhaseTimes::Pool& p = t.pool[k];
        // Phases that did not run get no line, and leaving them out of the sums changes nothing.
        if (p.runs == 0)
            continue;
        std::fprintf(stderr, "phase %-15s runs %7llu  wall %8.3f  cpu %8.3f  span %8.3f\n",
                     names[k], static_cast<unsigned long long>(p.runs), p.wall, p.cpu, p.span);
        wall += p.wall;
        cpu += p.cpu;
        span += p.span;
    }
    std::fprintf(stderr, "phase %-15s batches %4llu  wall %8.3f  cpu %8.3f  span %8.3f\n",
                 "all parallel", static_cast<unsigned long long>(t.batches), wall, cpu, span);
    // Serial time is what the parallel phases leave of the run: with run_wall 10 and phases of 6
    // and 1 seconds, it prints 3.000.
    std::fprintf(stderr, "serial in run   wall %8.3f (finishing %.3f)\n", t.run_wall - wall,
                 t.finish_wall);
}

}  // namespace

// What a run built stays reachable from here until the process ends, which
// releases it at once: freeing it record by record costs more than the run's
// serial steps. Leak checkers see it as reachable; the pointers have external
// linkage so that the optimiser keeps the stores.
extern PrefixUnfolder* kept_unfolder;
extern StgPrefix* kept_prefix;
PrefixUnfolder* kept_unfolder = nullptr;
StgPrefix* kept_prefix = nullptr;

int unfold_to_file(const HolvarOptions& options)
{
    StepTimer timer;
    timer.on = options.print_times;
    bool keep_status = false;
    uint32_t status = STATUS_OK;
    std::unique_ptr<LoadedStgNet> loaded = load_stg_file(options.input_file_name, "holvar");
    timer.step("load");
    if (loaded) {
        UnfolderOptions o = reunfolding_options();
        if (options.threads > 0)
            o.number_of_threads = clamp_thread_count(options.threads);
        // The net is moved out of the loaded variant, so `loaded` must not be used for it
        // afterwards. std::get throws if the variant holds another alternative.
        kept_unfolder = new PrefixUnfolder(std::move(std::get<StgNet>(*loaded)), o);
        timer.step("set up");
        // Recording has to be switched on before run(), or the phases would go by unmeasured.
        if (options.print_times)
            kept_unfolder->record_phase_times();
        kept_unfolder->run();
        // A non-null result replaces the first unfolding, which is deleted before the global takes
        // over the new one. The reference `unfolder` is bound only after this exchange, since an
        // earlier one would dangle.
        if (std::unique_ptr<PrefixUnfolder> again =
                unfold_keeping_dummy_chains(*kept_unfolder, o)) {
            delete kept_unfolder;
            kept_unfolder = again.release();
        }
        PrefixUnfolder& unfolder = *kept_unfolder;
        unfolder.warn_no_non_cutoff_events();
        timer.step("unfold");
        if (options.print_times)
            print_phase_times(unfolder.phase_times());
        kept_prefix = new StgPrefix(unfolder.take_prefix());
        StgPrefix& prefix = *kept_prefix;
        timer.step("take prefix");
        // Once an error has been raised, the short circuit skips check_stg, and the prefix is not
        // saved.
        bool checked = raise_exit_status(0) < STATUS_ERROR && check_stg(prefix);
        timer.step("check");
        if (checked) {
            // Read just before saving so that legacy_ok can drop what the save itself raises. If
            // the check left 1, the run still returns 1; if the status was 0 and writing the .mci
            // raised it to 1, the run returns 0. A failed save keeps the raised status.
            uint32_t before = raise_exit_status(0);
            bool saved = options.format == PrefixFormat::kMci
                             ? save_stg_as_mci(prefix, options.output_file_name)
                             : save_stg_prefix_as_pnml(prefix, options.output_file_name);
            timer.step("save");
            if (options.legacy_ok && saved && options.format == PrefixFormat::kMci) {
                keep_status = true;
                status = before;
            }
        }
    }
    timer.step("free");
    return static_cast<int>(keep_status ? status : raise_exit_status(0));
}
