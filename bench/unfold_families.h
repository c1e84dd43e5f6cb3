/*
 * Generates STG descriptions whose size grows with one parameter and turns them into loaded nets
 * for the unfolder. The generators only build strings: they collect arcs, marking and signal names
 * in one pass and join them into the sections of the format. Loading goes through a temporary
 * file, since the loader takes a path. That file is named after the process, so two loads in one
 * process must not overlap.
 */
#pragma once
// The scalable STG families of the unfolder benchmarks, written as .g text.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/stg_loader.h"

namespace unfold_bench {

// Each of the n cycles a+ c+ a- c- is independent of the others, and its token between c- and a+
// enables a+ first.
inline std::string par_handshakes(int n)
{
    std::string ins, outs, arcs, mark;
    for (int i = 0; i < n; ++i) {
        std::string a = "a" + std::to_string(i), c = "c" + std::to_string(i);
        ins += " " + a;
        outs += " " + c;
        arcs += a + "+ " + c + "+\n" + c + "+ " + a + "-\n" + a + "- " + c + "-\n" + c + "- " + a +
                "+\n";
        mark += " <" + c + "-," + a + "+>";
    }
    return ".inputs" + ins + "\n.outputs" + outs + "\n.graph\n" + arcs + ".marking {" + mark +
           " }\n.end\n";
}

// A pipeline in which each pair of neighbours in r, x1 to xn, a runs the cycle p+ q+ p- q-. For n
// = 2 that makes three overlapping cycles. Initially only r+ can fire, as each later rising edge
// waits for the one before it.
inline std::string muller(int n)
{
    std::vector<std::string> sig{"r"};
    for (int i = 1; i <= n; ++i)
        sig.push_back("x" + std::to_string(i));
    sig.push_back("a");
    std::string arcs, mark, outs;
    for (int i = 1; i <= n + 1; ++i) {
        const std::string &p = sig[i - 1], &q = sig[i];
        arcs += p + "+ " + q + "+\n" + p + "- " + q + "-\n" + q + "+ " + p + "-\n" + q + "- " + p +
                "+\n";
        mark += " <" + q + "-," + p + "+>";
    }
    for (int i = 1; i <= n; ++i)
        outs += " " + sig[i];
    return ".inputs r a\n.outputs" + outs + "\n.graph\n" + arcs + ".marking {" + mark +
           " }\n.end\n";
}

// Philosopher k takes fork k and then fork (k + 1) % n; for n = 3 the last one uses f2 and f0. If
// all take their first fork, none can go on, so the net has a reachable deadlock.
inline std::string phil(int n)
{
    std::string arcs, mark, dummies;
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i), l = "f" + k, r = "f" + std::to_string((i + 1) % n);
        arcs += "th" + k + " tl" + k + "\n" + l + " tl" + k + "\ntl" + k + " hl" + k + "\nhl" + k +
                " tr" + k + "\n" + r + " tr" + k + "\ntr" + k + " eat" + k + "\neat" + k + " rel" +
                k + "\nrel" + k + " th" + k + " " + l + " " + r + "\n";
        mark += " th" + k + " " + l;
        dummies += " tl" + k + " tr" + k + " rel" + k;
    }
    return ".dummy" + dummies + "\n.graph\n" + arcs + ".marking {" + mark + " }\n.end\n";
}

inline std::unique_ptr<LoadedStgNet> load_text(const std::string& text)
{
    std::string name = (std::filesystem::temp_directory_path() /
                        ("kx_unfold_bench_" + std::to_string(getpid()) + ".g"))
                           .string();
    FILE* f = std::fopen(name.c_str(), "w");
    std::fputs(text.c_str(), f);
    // Closing flushes the buffered text, so it must happen before the loader opens the file by
    // name.
    std::fclose(f);
    std::unique_ptr<LoadedStgNet> net = load_stg_file(name);
    std::remove(name.c_str());
    return net;
}

}  // namespace unfold_bench
