// Composition of growing numbers of components (a chain of four-phase
// buffers, each sharing one signal with the next), timed against writing
// the composed STG as .g; with the process's peak memory so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "compose/composition.h"
#include "compose/stg_loader.h"
#include "formats/stg_savers.h"

namespace {

std::string buffer(int k) {
    std::string a = "r" + std::to_string(k), b = "r" + std::to_string(k + 1);
    return ".inputs " + a + "\n.outputs " + b + "\n.graph\n" + a + "+ " + b + "+\n" + b + "+ " + a +
           "-\n" + a + "- " + b + "-\n" + b + "- " + a + "+\n.marking { <" + b + "-," + a + "+> }\n.end\n";
}

void BM_ComposeChain(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::string dir = "/tmp/kx_compose_bench_" + std::to_string(getpid());
    std::vector<std::unique_ptr<LoadedStgNet>> loaded;
    std::vector<StgNet*> nets;
    for (int k = 0; k < n; ++k) {
        std::string name = dir + "_" + std::to_string(k) + ".g";
        FILE* f = std::fopen(name.c_str(), "w");
        std::fputs(buffer(k).c_str(), f);
        std::fclose(f);
        loaded.push_back(load_stg_file(name));
        std::remove(name.c_str());
        nets.push_back(&std::get<StgNet>(*loaded.back()));
    }
    std::string out = dir + "_out.g";
    double write_seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<StgNet> composed = compose_stgs(nets, COMPOSE_KEEP, false, false, false, nullptr);
        state.PauseTiming();
        auto t0 = std::chrono::steady_clock::now();
        save_stg_as_g(*composed, out);
        write_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
    }
    std::remove(out.c_str());
    state.counters["write_ms"] = write_seconds * 1000;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_kB"] = static_cast<double>(u.ru_maxrss);
}

BENCHMARK(BM_ComposeChain)->RangeMultiplier(4)->Range(360, 5760)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
