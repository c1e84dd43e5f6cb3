/*
 * Builds the net text in one pass: a ring through req and rdy, client branches that fork at req+
 * and join at rdy+, and one mutex place that the clients take in turn. Arcs and dummy names gather
 * in separate streams because the dummies must be declared before the graph.
 */
#pragma once
// The arbitrated clients of bench/gen_families.py (par_arb) as .g text.
#include <sstream>
#include <string>

// The family member with n clients, as the generator writes it.
inline std::string par_arb(int n)
{
    // The ring's own go and done take instance n, which clients 0 to n-1 leave free: for n = 2,
    // go+/2 beside go+/0 and go+/1.
    const std::string p = "/" + std::to_string(n);
    std::ostringstream arcs, dummies;
    arcs << "go+" << p << " done+" << p << "\ndone+" << p << " go-" << p << "\ngo-" << p << " done-"
         << p << "\ndone-" << p << " req+\nrdy+ req-\nreq- rdy-\nrdy- go+" << p << "\n";
    for (int i = 0; i < n; ++i) {
        const std::string c = "c" + std::to_string(i) + "_", k = "/" + std::to_string(i);
        for (const char* t : {"f", "l", "r", "j", "g", "x", "e"})
            dummies << " " << c << t;
        arcs << "req+ " << c << "f\n"
             << c << "f " << c << "l " << c << "r\n"
             << c << "l " << c << "j\n"
             << c << "r " << c << "j\n"
             << c << "j " << c << "g\nmutex " << c << "g\n"
             << c << "g " << c << "x\n"
             << c << "x go+" << k << "\ngo+" << k << " done+" << k << "\ndone+" << k << " go-" << k
             << "\ngo-" << k << " done-" << k << "\ndone-" << k << " " << c << "e\n"
             << c << "e mutex rdy+\n";
    }
    return ".model par_arb_" + std::to_string(n) + "\n.inputs req done\n.outputs go rdy\n.dummy" +
           dummies.str() + "\n.graph\n" + arcs.str() + ".marking { <rdy-,go+" + p +
           "> mutex }\n.end\n";
}
