// dorunt over growing numbers of components (the families of
// bench/gen_compose_family.py). Per size:
//  - the dorunt program run on the list file, as a user runs it: its
//    processor time (`dorunt_ms`), peak resident size (`peak_kB`) and the
//    size of its output (`output_kB`);
//  - in this process, on components loaded once into tables: composing
//    into flat tables as dorunt does (`compose_ms`, the benchmark's time)
//    against writing those as .g text (`write_ms`), each the best of three
//    rounds, in processor time so that a loaded machine disturbs the ratios
//    less.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/composed_g_writer.h"
#include "compose/composition.h"
#include "compose/stg_loader.h"

extern char** environ;

namespace {

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct ProgramRun {
    bool ok = false;
    double cpu_s = 0;
    long peak_kB = 0;
    long output_bytes = 0;
};

// Runs through GNU time: a process started from this one would inherit
// this process's peak resident size as its own.
ProgramRun run_dorunt(const std::string& folder)
{
    ProgramRun run;
    const std::string list = "@" + folder + "/list", out = folder + "/dorunt.g",
                      times = folder + "/time";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/usr/bin/time", "-f",           "%U %S %M",   "-o",
                          times.c_str(),   KX_DORUNT_PATH, list.c_str(), nullptr};
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) >= 2)
        return run;
    FILE* f = std::fopen(times.c_str(), "r");
    double user = 0, system = 0;
    if (!f || std::fscanf(f, "%lf %lf %ld", &user, &system, &run.peak_kB) != 3) {
        if (f)
            std::fclose(f);
        return run;
    }
    std::fclose(f);
    struct stat info {};
    stat(out.c_str(), &info);
    run.ok = true;
    run.cpu_s = user + system;
    run.output_bytes = info.st_size;
    return run;
}

void BM_Dorunt(benchmark::State& state, const char* family)
{
    const int n = static_cast<int>(state.range(0));
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kx_compose_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a scratch folder");
        return;
    }
    const std::string folder = pattern;
    const std::string generate = "python3 '" KX_SOURCE_DIR "/bench/gen_compose_family.py' " +
                                 std::string(family) + " " + std::to_string(n) + " '" + folder +
                                 "'";
    if (std::system(generate.c_str()) != 0) {
        state.SkipWithError("cannot generate the components");
        return;
    }
    const ProgramRun program = run_dorunt(folder);

    std::vector<std::unique_ptr<LoadedStgNet>> loaded;
    std::vector<StgNet*> nets;
    for (int k = 0; k < n; ++k) {
        loaded.push_back(load_stg_file(folder + "/c" + std::to_string(k) + ".g"));
        if (!loaded.back())
            break;
        nets.push_back(&std::get<StgNet>(*loaded.back()));
    }
    // Loaded as dorunt loads them: each net copied into the tables.
    ComponentTables tables = component_tables_of(nets);
    const std::string out = folder + "/out.g";
    double compose_s = 1e30, write_s = 1e30;
    bool ok = program.ok && nets.size() == static_cast<size_t>(n);
    nets.clear();
    loaded.clear();
    for (auto _ : state) {
        for (int round = 0; ok && round < 3; ++round) {
            double t0 = cpu_seconds();
            std::unique_ptr<ComposedStg> composed =
                compose_into_tables(tables, COMPOSE_KEEP, false, false, false, nullptr);
            compose_s = std::min(compose_s, cpu_seconds() - t0);
            FILE* f = composed ? std::fopen(out.c_str(), "w") : nullptr;
            if (!f) {
                ok = false;
                break;
            }
            t0 = cpu_seconds();
            ok = write_composed_g(*composed, f);
            write_s = std::min(write_s, cpu_seconds() - t0);
            std::fclose(f);
        }
        state.SetIterationTime(compose_s);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    if (!ok) {
        state.SkipWithError("the composition failed");
        return;
    }
    const double output_kB = static_cast<double>(program.output_bytes) / 1024;
    state.counters["dorunt_ms"] = program.cpu_s * 1000;
    state.counters["compose_ms"] = compose_s * 1000;
    state.counters["write_ms"] = write_s * 1000;
    state.counters["compose/write"] = compose_s / write_s;
    state.counters["dorunt/write"] = program.cpu_s / write_s;
    state.counters["output_kB"] = output_kB;
    state.counters["peak_kB"] = static_cast<double>(program.peak_kB);
    state.counters["peak/output"] = static_cast<double>(program.peak_kB) / output_kB;
}

#define COMPOSE_FAMILY(NAME)                  \
    BENCHMARK_CAPTURE(BM_Dorunt, NAME, #NAME) \
        ->Arg(360)                            \
        ->Arg(1440)                           \
        ->Arg(5760)                           \
        ->Arg(23040)                          \
        ->Unit(benchmark::kMillisecond)       \
        ->UseManualTime()                     \
        ->Iterations(1)

COMPOSE_FAMILY(chain);
COMPOSE_FAMILY(ring);
COMPOSE_FAMILY(fork);

}  // namespace
