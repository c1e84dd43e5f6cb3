// Loading of generated PNML-based STG prefixes: parsing, reading the page
// and the load-time checks; and of a PNML file named in the environment.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "formats/pnml_input.h"
#include "formats/pnml_net_reader.h"

namespace {

// A handshake a+ b+ a- b- unrolled `events` times (chain), or `events`
// concurrent a+ events (wide).
std::string make_prefix(int events, bool wide)
{
    // Opens the original net, which the prefix nodes refer to by id, with both signals initially 0
    // so that a+ and b+ can come first.
    std::string s =
        "<pnml><net type=\"branching_process:STG\"><original_net><net type=\"STG\"><page>"
        "<signal id=\"sa\" type=\"output\" initialValue=\"0\"><name><text>a</text></name></signal>"
        "<signal id=\"sb\" type=\"input\" initialValue=\"0\"><name><text>b</text></name></signal>";
    // The three arrays run in parallel: entry i describes transition ti.
    const char* names[] = {"a+", "b+", "a-", "b-"};
    const char* signals[] = {"sa", "sb", "sa", "sb"};
    const char* signs[] = {"+", "+", "-", "-"};
    // The original net is the cycle p0 t0 p1 t1 p2 t2 p3 t3, closed by q = 0 at i = 3. Only p0 is
    // marked.
    for (int i = 0; i < 4; ++i) {
        std::string p = std::to_string(i), q = std::to_string((i + 1) % 4);
        s += "<place id=\"p" + p + "\"><name><text>p" + p + "</text></name>" +
             (i == 0 ? "<initialMarking><text>1</text></initialMarking>" : "") + "</place>";
        s += "<transition id=\"t" + p + "\"><name><text>" + names[i] +
             "</text></name><signal ref=\"" + signals[i] + "\" sign=\"" + signs[i] +
             "\"/></transition>";
        s += "<arc source=\"p" + p + "\" target=\"t" + p + "\"/><arc source=\"t" + p +
             "\" target=\"p" + q + "\"/>";
    }
    // Ends the original net and opens the page of the prefix itself.
    s += "</page></net></original_net><page>";
    if (wide) {
        // Every event gets its own input condition, an instance of p0. As no two events share a
        // condition, none is in conflict with or ordered after another.
        for (int i = 0; i < events; ++i)
            s += "<place id=\"c" + std::to_string(i) + "\"><originalNode ref=\"p0\"/></place>";
        // Event i is an instance of t0 and leads from ci to di, an instance of p1, so the page
        // holds two conditions per event.
        for (int i = 0; i < events; ++i) {
            std::string n = std::to_string(i);
            s += "<place id=\"d" + n + "\"><originalNode ref=\"p1\"/></place><transition id=\"e" +
                 n + "\"><originalNode ref=\"t0\"/></transition><arc source=\"c" + n +
                 "\" target=\"e" + n + "\"/><arc source=\"e" + n + "\" target=\"d" + n + "\"/>";
        }
    } else {
        // A chain has one condition more than events, because the last event needs an output. With
        // 5 events these are c0 to c5, and c5 is an instance of p1 since 5 % 4 = 1.
        for (int i = 0; i <= events; ++i)
            s += "<place id=\"c" + std::to_string(i) + "\"><originalNode ref=\"p" +
                 std::to_string(i % 4) + "\"/></place>";
        // Event i is an instance of t(i % 4) and leads from ci to c(i+1): e5 is a second b+,
        // taking an instance of p1 to one of p2, as t1 does in the original net.
        for (int i = 0; i < events; ++i) {
            std::string n = std::to_string(i), m = std::to_string(i + 1);
            s += "<transition id=\"e" + n + "\"><originalNode ref=\"t" + std::to_string(i % 4) +
                 "\"/></transition>"
                 "<arc source=\"c" +
                 n + "\" target=\"e" + n + "\"/><arc source=\"e" + n + "\" target=\"c" + m + "\"/>";
        }
    }
    return s + "</page></net></pnml>";
}

void load(benchmark::State& state, bool wide)
{
    // The text is made once, outside the timing.
    std::string text = make_prefix(static_cast<int>(state.range(0)), wide);
    for (auto _ : state) {
        // The tree stays alive for the whole iteration, because the net element handed on points
        // into it.
        XmlTreePtr doc = parse_xml_text(text.data(), text.size());
        LoadedInputPtr input = finish_pnml_stg_prefix(find_pnml_net(*doc));
        benchmark::DoNotOptimize(input);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_LoadChainPrefix(benchmark::State& state)
{
    load(state, false);
}

void BM_LoadWidePrefix(benchmark::State& state)
{
    load(state, true);
}

// A PNML file named by KX_PNML_FILE (for instance one that
// bench/mci_to_pnml.py made): the document alone, and the whole load; and
// a PNML STG net named by KX_PNML_NET_FILE, document and net.
void load_file(benchmark::State& state, bool whole, bool net = false)
{
    // With net set, the net file is used and `whole` is not looked at. An unset variable skips the
    // benchmark, so a plain run of the program needs no files.
    const char* file = getenv(net ? "KX_PNML_NET_FILE" : "KX_PNML_FILE");
    if (!file) {
        state.SkipWithError(net ? "KX_PNML_NET_FILE names no file" : "KX_PNML_FILE names no file");
        return;
    }
    // The size is needed for the throughput below, and a missing file is noticed before the timing
    // starts.
    struct stat info;
    if (stat(file, &info) != 0) {
        state.SkipWithError("KX_PNML_FILE cannot be read");
        return;
    }
    for (auto _ : state) {
        if (net) {
            XmlTreePtr doc = open_xml_input(file);
            const XmlTreeNode* element = doc ? find_pnml_net(*doc) : nullptr;
            // The model and the id map are filled by the reader, so each iteration starts with new
            // ones.
            StgNet model;
            XmlIdMap ids;
            // The order of the tests matters: the reader runs only when an element was found.
            if (!element || !read_pnml_stg(model, ids, element)) {
                // SkipWithError does not leave the loop by itself, hence the return.
                state.SkipWithError("KX_PNML_NET_FILE holds no readable STG net");
                return;
            }
            benchmark::DoNotOptimize(model);
        } else if (whole) {
            LoadedInputPtr input = read_pnml_for_deadlock(file);
            benchmark::DoNotOptimize(input);
        } else {
            XmlTreePtr doc = open_xml_input(file);
            benchmark::DoNotOptimize(doc);
        }
    }
    // Bytes of the file as stored, times the iterations, so the rates of the benchmarks on one
    // file can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(info.st_size));
}

void BM_ReadFileDocument(benchmark::State& state)
{
    load_file(state, false);
}

void BM_LoadFile(benchmark::State& state)
{
    load_file(state, true);
}

void BM_LoadNetFile(benchmark::State& state)
{
    load_file(state, true, true);
}

}  // namespace

// These three take no argument, as the file named in the environment sets the size.
BENCHMARK(BM_ReadFileDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNetFile)->Unit(benchmark::kMillisecond);
// The argument is the number of events. The hundredfold step shows whether the time per byte stays
// level as the text grows.
BENCHMARK(BM_LoadChainPrefix)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWidePrefix)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
