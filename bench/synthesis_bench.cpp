// -E, -G and -S on generated prefixes without CSC conflicts: n independent
// handshakes x+ y+ x- y- (input x_k, output y_k), each unfolded once with its
// closing event a cut-off. The time per derived signal is reported.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <variant>

#include "bench_options.h"
#include "driver/command_line.h"
#include "formats/pnml_input.h"
#include "synth/synthesis_task.h"

namespace {

// Writes one document with two layers: the original net with places p, transitions t and signals
// s, and its prefix with conditions c and events e that refer to the net by id. The prefix is
// generated directly rather than by an unfolder, so both layers must be kept consistent when
// either changes.
std::string handshakes_pnml(int n)
{
    const char* signs[4] = {"+", "+", "-", "-"};
    std::string net, prefix;
    for (int k = 0; k < n; ++k) {
        const std::string x = "x" + std::to_string(k), y = "y" + std::to_string(k);
        const std::string names[4] = {x, y, x, y};
        net += "<signal id=\"s" + x + "\" type=\"input\" initialValue=\"0\"><name><text>" + x +
               "</text></name></signal>";
        net += "<signal id=\"s" + y + "\" type=\"output\" initialValue=\"0\"><name><text>" + y +
               "</text></name></signal>";
        for (int i = 0; i < 4; ++i) {
            const std::string p = "p" + std::to_string(k) + "_" + std::to_string(i);
            const std::string t = "t" + std::to_string(k) + "_" + std::to_string(i);
            // The modulo closes the cycle: the last transition of a handshake leads back to place
            // 0, the one that carries the initial token.
            const std::string next = "p" + std::to_string(k) + "_" + std::to_string((i + 1) % 4);
            net += "<place id=\"" + p + "\"><name><text>" + p + "</text></name>" +
                   (i == 0 ? "<initialMarking><text>1</text></initialMarking>" : "") + "</place>";
            net += "<transition id=\"" + t + "\"><name><text>" + names[i] + signs[i] +
                   "</text></name><signal ref=\"s" + names[i] + "\" sign=\"" + signs[i] +
                   "\"/></transition>";
            net += "<arc source=\"" + p + "\" target=\"" + t + "\"/><arc source=\"" + t +
                   "\" target=\"" + next + "\"/>";
        }
    }
    // One condition for each initially marked place. The loop below adds only the conditions
    // produced by events, so the first event of each handshake takes its input from here.
    for (int k = 0; k < n; ++k)
        prefix += "<place id=\"c" + std::to_string(k) + "_0\"><originalNode ref=\"p" +
                  std::to_string(k) + "_0\"/></place>";
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < 4; ++i) {
            const std::string e = "e" + std::to_string(k) + "_" + std::to_string(i);
            const std::string before = "c" + std::to_string(k) + "_" + std::to_string(i);
            // The condition number is not wrapped, while the place it refers to is. For k = 0 and
            // i = 3 this is c0_4, a second instance of p0_0, so the prefix is a chain of five
            // conditions over a cycle of four places.
            const std::string after = "c" + std::to_string(k) + "_" + std::to_string(i + 1);
            prefix += "<place id=\"" + after + "\"><originalNode ref=\"p" + std::to_string(k) +
                      "_" + std::to_string((i + 1) % 4) + "\"/></place>";
            prefix += "<transition id=\"" + e + "\"><originalNode ref=\"t" + std::to_string(k) +
                      "_" + std::to_string(i) + "\"/>" +
                      (i == 3 ? "<cut-off><correspondent/></cut-off>" : "") + "</transition>";
            prefix += "<arc source=\"" + before + "\" target=\"" + e + "\"/><arc source=\"" + e +
                      "\" target=\"" + after + "\"/>";
        }
    }
    return "<?xml version=\"1.0\"?><pnml><net id=\"prefix\" type=\"branching_process:STG\"><original_net>"
           "<net id=\"stg\" type=\"STG\"><page>" +
           net + "</page></net></original_net><page>" + prefix + "</page></net></pnml>";
}

void BM_Synthesis(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int type = static_cast<int>(state.range(1));
    const std::string path = "synthesis_bench_" + std::to_string(n) + ".pnml";
    // The temporary stream closes at the end of this statement, so the text is completely written
    // before the reader opens the file. Once loaded, the file is no longer needed and is removed
    // before timing.
    std::ofstream(path) << handshakes_pnml(n);
    LoadedInputPtr input = read_pnml_for_stg_modes(path);
    std::remove(path.c_str());
    // A null input must not reach the loop, which dereferences it in each iteration.
    if (!input) {
        state.SkipWithError("the generated prefix did not load");
        return;
    }
    Options options = bench_options(SolverKind::kZchaff);
    for (auto _ : state) {
        SynthesisTask task(std::get<StgPrefix>(*input), options, static_cast<SynthesisType>(type));
        benchmark::DoNotOptimize(task.run());
    }
    // The rate counts n signals per iteration, and the inversion turns it into seconds per signal.
    // With n = 8, 100 iterations in 4 s give 4 / 800 = 5 ms. Only the n outputs are derived, so
    // the inputs are not counted.
    state.counters["signal"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Arguments: number of handshakes, synthesis type (0 -E, 2 -G, 3 -S).
BENCHMARK(BM_Synthesis)->ArgsProduct({{2, 8, 16}, {0, 2, 3}})->Unit(benchmark::kMillisecond);
