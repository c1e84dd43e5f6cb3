#pragma once
// Larger STGs, generated, for the thread-independence tests.
#include <string>

namespace unfold_test {

// n philosophers around n forks.
inline std::string philosophers(int n)
{
    std::string s, marking = "marking:";
    for (int i = 0; i < n; ++i) {
        std::string t = "t" + std::to_string(i), h = "h" + std::to_string(i);
        std::string f = "f" + std::to_string(i), g = "f" + std::to_string((i + 1) % n);
        s += "e" + std::to_string(i) + "+: " + t + " " + f + " " + g + " -> " + h + "\n";
        s += "e" + std::to_string(i) + "-: " + h + " -> " + t + " " + f + " " + g + "\n";
        marking += " " + t + " " + f;
    }
    return s + marking + "\n";
}

// n concurrent four-phase handshakes between a fork and a join, where each
// branch may also take a dummy shortcut.
inline std::string handshakes(int n)
{
    std::string s = "go:", join = "done:";
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        s += " a" + k;
        join += " d" + k;
    }
    s += " -> ";
    std::string body;
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        body += "r" + k + "+: a" + k + " -> b" + k + "\n";
        body += "r" + k + "-: b" + k + " -> d" + k + "\n";
        body += "skip" + k + ": a" + k + " -> d" + k + "\n";
    }
    return "go: p0 ->" + s.substr(3, s.size() - 7) + "\n" + body + join + " -> p0\nmarking: p0\n";
}

}  // namespace unfold_test

namespace unfold_test {

// m binary counters of k bits, each counting through its 2^k states; bit 0
// steps by a dummy transition, bit i > 0 by signal c<j>_<i>. With `mutex`
// every step also takes and returns one shared token, so steps of different
// counters are in conflict.
inline std::string counters(int m, int k, bool mutex)
{
    std::string s, marking = "marking:";
    for (int j = 0; j < m; ++j) {
        auto bit = [&](int i, int v) {
            return " b" + std::to_string(j) + "_" + std::to_string(i) + "_" + std::to_string(v);
        };
        for (int i = 0; i <= k; ++i) {
            // Step i: bits below i go 1 -> 0, bit i goes 0 -> 1 (i == k: wrap).
            std::string name = i == 0 ? "d" + std::to_string(j)
                                      : "c" + std::to_string(j) + "_" + std::to_string(i) + "~";
            std::string pre, post;
            for (int b = 0; b < i && b < k; ++b) {
                pre += bit(b, 1);
                post += bit(b, 0);
            }
            if (i < k) {
                pre += bit(i, 0);
                post += bit(i, 1);
            }
            if (mutex) {
                pre += " m";
                post += " m";
            }
            s += name + ":" + pre + " ->" + post + "\n";
        }
        for (int i = 0; i < k; ++i)
            marking += bit(i, 0);
    }
    if (mutex)
        marking += " m";
    return s + marking + "\n";
}

// A Muller C-element pipeline of n stages between an input request r and
// an input acknowledgement a: a marked graph, so no two events conflict.
inline std::string muller_pipeline(int n)
{
    auto sig = [n](int j) {
        return j == 0 ? std::string("r") : j == n + 1 ? std::string("a") : "x" + std::to_string(j);
    };
    auto place = [](const char* kind, int i) { return std::string(kind) + std::to_string(i); };
    std::string s, marking = "marking:";
    for (int j = 0; j <= n + 1; ++j) {
        std::string up = sig(j) + "+:", down = sig(j) + "-:", up_post, down_post;
        if (j >= 1) {
            up += " " + place("fu", j);
            down += " " + place("fd", j);
            up_post += " " + place("bu", j);
            down_post += " " + place("bd", j);
            marking += " " + place("bd", j);
        }
        if (j <= n) {
            up += " " + place("bd", j + 1);
            down += " " + place("bu", j + 1);
            up_post += " " + place("fu", j + 1);
            down_post += " " + place("fd", j + 1);
        }
        s += up + " ->" + up_post + "\n" + down + " ->" + down_post + "\n";
    }
    return s + marking + "\n";
}

}  // namespace unfold_test
