// Unfolding of the scalable families at growing sizes and 1/2/4/8 threads:
// events per second and the process's peak memory so far (sizes grow, so
// the peak is that of the largest run up to then).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "compose/stg_loader.h"
#include "unfold/prefix_unfolder.h"

namespace {

std::string par_handshakes(int n) {
    std::string ins, outs, arcs, mark;
    for (int i = 0; i < n; ++i) {
        std::string a = "a" + std::to_string(i), c = "c" + std::to_string(i);
        ins += " " + a;
        outs += " " + c;
        arcs += a + "+ " + c + "+\n" + c + "+ " + a + "-\n" + a + "- " + c + "-\n" + c + "- " + a + "+\n";
        mark += " <" + c + "-," + a + "+>";
    }
    return ".inputs" + ins + "\n.outputs" + outs + "\n.graph\n" + arcs + ".marking {" + mark + " }\n.end\n";
}

std::string muller(int n) {
    std::vector<std::string> sig{"r"};
    for (int i = 1; i <= n; ++i) sig.push_back("x" + std::to_string(i));
    sig.push_back("a");
    std::string arcs, mark, outs;
    for (int i = 1; i <= n + 1; ++i) {
        const std::string &p = sig[i - 1], &q = sig[i];
        arcs += p + "+ " + q + "+\n" + p + "- " + q + "-\n" + q + "+ " + p + "-\n" + q + "- " + p + "+\n";
        mark += " <" + q + "-," + p + "+>";
    }
    for (int i = 1; i <= n; ++i) outs += " " + sig[i];
    return ".inputs r a\n.outputs" + outs + "\n.graph\n" + arcs + ".marking {" + mark + " }\n.end\n";
}

std::string phil(int n) {
    std::string arcs, mark, dummies;
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i), l = "f" + k, r = "f" + std::to_string((i + 1) % n);
        arcs += "th" + k + " tl" + k + "\n" + l + " tl" + k + "\ntl" + k + " hl" + k + "\nhl" + k +
                " tr" + k + "\n" + r + " tr" + k + "\ntr" + k + " eat" + k + "\neat" + k + " rel" + k +
                "\nrel" + k + " th" + k + " " + l + " " + r + "\n";
        mark += " th" + k + " " + l;
        dummies += " tl" + k + " tr" + k + " rel" + k;
    }
    return ".dummy" + dummies + "\n.graph\n" + arcs + ".marking {" + mark + " }\n.end\n";
}

std::unique_ptr<LoadedStgNet> load_text(const std::string& text) {
    std::string name = "/tmp/kx_unfold_bench_" + std::to_string(getpid()) + ".g";
    FILE* f = std::fopen(name.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    std::unique_ptr<LoadedStgNet> net = load_stg_file(name);
    std::remove(name.c_str());
    return net;
}

long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void unfold_family(benchmark::State& state, std::string (*family)(int)) {
    std::unique_ptr<LoadedStgNet> loaded = load_text(family(static_cast<int>(state.range(0))));
    UnfolderOptions o = reunfolding_options();
    o.number_of_threads = static_cast<uint32_t>(state.range(1));
    size_t events = 0;
    for (auto _ : state) {
        PrefixUnfolder unfolder(std::get<StgNet>(*loaded), o);
        unfolder.run();
        events = unfolder.events().size();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["events_per_s"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_kB"] = static_cast<double>(peak_kb());
}

void threads(benchmark::internal::Benchmark* b, std::initializer_list<int> sizes) {
    for (int n : sizes)
        for (int t : {1, 2, 4, 8}) b->Args({n, t});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

void BM_UnfoldParHandshakes(benchmark::State& s) { unfold_family(s, par_handshakes); }
void BM_UnfoldMuller(benchmark::State& s) { unfold_family(s, muller); }
void BM_UnfoldPhil(benchmark::State& s) { unfold_family(s, phil); }

BENCHMARK(BM_UnfoldParHandshakes)->Apply([](auto* b) { threads(b, {250, 1000, 4000}); });
BENCHMARK(BM_UnfoldPhil)->Apply([](auto* b) { threads(b, {250, 1000, 4000}); });
BENCHMARK(BM_UnfoldMuller)->Apply([](auto* b) { threads(b, {40, 80, 150}); });

}  // namespace
