#pragma once
// Larger STGs, generated, for the thread-independence tests.
#include <string>

namespace unfold_test {

// n philosophers around n forks.
inline std::string philosophers(int n) {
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
inline std::string handshakes(int n) {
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
