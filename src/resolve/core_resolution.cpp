// The conflicts left by a step: unresolved CSC cores, touched USC-only
// cores and changed pairs of adjacent cores count as CSC conflicts;
// untouched USC-only cores and pairs on USC arcs as USC conflicts.
#include "resolve/core_resolution.h"

#include <algorithm>
#include <iterator>

#include "boolean/bit_vector_encoder.h"
#include "boolean/sat_formula.h"
#include "model/configuration.h"
#include "resolve/choice_constraints.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

namespace {

// The order that the set union and the binary searches below rely on; a set sorted otherwise would
// give wrong answers.
bool by_index(const StgEvent* a, const StgEvent* b)
{
    return a->index < b->index;
}

bool sorted_sets_meet(const EventSet& a, const EventSet& b)
{
    return sorted_nodes_intersect(a.begin(), a.end(), b.begin(), b.end());
}

// The configuration with the events added, causally closed.
EventSet extended(const EventSet& configuration, const EventSet& events)
{
    // Both inputs must be sorted by index. The union drops duplicates, and the closure then adds
    // the predecessors that the new events need but the configuration lacks.
    EventSet out;
    std::set_union(configuration.begin(), configuration.end(), events.begin(), events.end(),
                   std::back_inserter(out), by_index);
    causal_closure(out);
    return out;
}

}  // namespace

bool core_combination_test(const EventSet& c, const ConflictCore& core)
{
    EventSet closure = core.difference;
    causal_closure(closure);
    // A competing condition means that c and the closure cannot occur in one run, so the core
    // cannot be added to c.
    if (find_competing_condition(c, closure) != nullptr)
        return false;
    // Dummies are let through; another event that is neither in c nor in the core would have to
    // fire as well, and the combination would then be more than c plus the core.
    for (StgEvent* e : closure)
        if (!event_is_dummy(e) && !std::binary_search(c.begin(), c.end(), e, by_index) &&
            !std::binary_search(core.difference.begin(), core.difference.end(), e, by_index))
            return false;
    return true;
}

// Tests ordered pairs of cores: u to v and v to u are judged separately, so the graph may hold one
// direction, both or none. An arc means that v's events, added to one of u's two configurations,
// leave a pair that is still a USC conflict.
CoreAdjacencyGraph build_core_adjacency_graph(const StgPrefix& prefix,
                                              const std::vector<ConflictCore>& cores)
{
    CoreAdjacencyGraph graph;
    const uint32_t n = static_cast<uint32_t>(cores.size());
    graph.adjacent.resize(n);
    for (uint32_t u = 0; u < n; ++u) {
        const ConflictCore& cu = cores[u];
        for (uint32_t v = 0; v < n; ++v) {
            if (v == u)
                continue;
            const ConflictCore& cv = cores[v];
            // v must be nested, share no event with u's difference and lie outside both of u's
            // configurations, so that adding it really changes one of them. Its larger
            // configuration must also contain some event of u's difference.
            if (!cv.nested || sorted_sets_meet(cu.difference, cv.difference) ||
                sorted_sets_meet(cv.difference, cu.smaller_events) ||
                sorted_sets_meet(cv.difference, cu.larger_events) ||
                !sorted_sets_meet(cu.difference, cv.larger_events))
                continue;
            // The smaller configuration of u is preferred, but only when u is not nested;
            // otherwise, or when v does not combine with it, the larger one must take v's events.
            const bool on_first = !cu.nested && core_combination_test(cu.smaller_events, cv);
            if (!on_first && !core_combination_test(cu.larger_events, cv))
                continue;
            // Exactly one of the two configurations is extended; the other goes into the conflict
            // tests unchanged.
            const EventSet first =
                on_first ? extended(cu.smaller_events, cv.difference) : cu.smaller_events;
            const EventSet second =
                on_first ? cu.larger_events : extended(cu.larger_events, cv.difference);
            if (!is_usc_conflict(prefix, first, second))
                continue;
            graph.adjacent[u].push_back(v);
            if (!is_csc_conflict(prefix, first, second))
                graph.usc_arcs.emplace_back(u, v);
        }
    }
    // The binary searches below and in encode_core_resolution need this order.
    std::sort(graph.usc_arcs.begin(), graph.usc_arcs.end());

    uint32_t edges = 0;
    for (const auto& list : graph.adjacent)
        edges += static_cast<uint32_t>(list.size());
    print_verbose(0, "\nAdjacency graph statistics: |V|=%u |E|=%u |USC arcs|=%u", n, edges,
                  static_cast<unsigned>(graph.usc_arcs.size()));
    print_verbose(4, [&] {
        std::string text;
        for (uint32_t u = 0; u < n; ++u) {
            text += "\n";
            text += cores[u].to_string();
            text += " ->";
            for (uint32_t v : graph.adjacent[u]) {
                text += " ";
                if (std::binary_search(graph.usc_arcs.begin(), graph.usc_arcs.end(),
                                       std::make_pair(u, v)))
                    text += "[usc]";
                text += cores[v].to_string();
            }
        }
        return text;
    });
    return graph;
}

// Builds one literal per conflict that may be left, from the cores and from the arcs of the graph,
// and adds them up in two binary counters. a and r must be parallel to cores. As a core's r
// excludes its a, an untouched unresolved, a touched and a resolved core are three separate cases.
CoreConflictCounts encode_core_resolution(const StgPrefix& prefix, SatFormula& formula,
                                          const std::vector<ConflictCore>& cores,
                                          const LiteralVector& a, const LiteralVector& r)
{
    const CoreAdjacencyGraph graph = build_core_adjacency_graph(prefix, cores);
    const uint32_t n = static_cast<uint32_t>(cores.size());
    auto or_gate = [&](Literal x, Literal y) {
        return define_choice_gate(formula, GATE_OR, {x, y}, GROUP_PERMANENT);
    };
    auto and_gate = [&](Literal x, Literal y) {
        return define_choice_gate(formula, GATE_AND, {x, y}, GROUP_PERMANENT);
    };

    CoreConflictCounts counts;
    LiteralVector csc, usc;
    // Holds "resolved or touched" per core. CSC cores get their gate only once an arc needs it;
    // LIT_UNSET marks those not built yet.
    std::vector<Literal> changed(n, LIT_UNSET);
    for (uint32_t i = 0; i < n; ++i) {
        // Both kinds of core add one csc literal, hence the count here; only USC-only cores add a
        // usc literal too. Two CSC cores and one USC-only core give 3 and 1.
        ++counts.csc_conflicts;
        if (is_csc_conflict(prefix, cores[i].smaller_events, cores[i].larger_events)) {
            csc.push_back(r[i].negated());
        } else {
            // A touched USC-only core may become a CSC conflict.
            ++counts.usc_conflicts;
            csc.push_back(a[i]);
            changed[i] = or_gate(r[i], a[i]);
            // A USC-only core thus counts as CSC when touched, as USC when neither touched nor
            // resolved, and not at all when resolved.
            usc.push_back(changed[i].negated());
        }
    }
    for (uint32_t u = 0; u < n; ++u)
        for (uint32_t v : graph.adjacent[u]) {
            if (changed[u] == LIT_UNSET)
                changed[u] = or_gate(r[u], a[u]);
            if (changed[v] == LIT_UNSET)
                changed[v] = or_gate(r[v], a[v]);
            // Changing only one of the two cores leaves the arc uncounted; the combined conflict
            // matters when both are changed. Arcs in both directions between two cores are counted
            // twice.
            const Literal both = and_gate(changed[u], changed[v]);
            ++counts.csc_conflicts;
            if (std::binary_search(graph.usc_arcs.begin(), graph.usc_arcs.end(),
                                   std::make_pair(u, v))) {
                ++counts.usc_conflicts;
                // On a USC arc the two literals exclude each other: with both cores changed, one
                // touched core makes it a CSC conflict, while two resolved ones leave a USC
                // conflict.
                csc.push_back(and_gate(or_gate(a[u], a[v]), both));
                usc.push_back(and_gate(r[u], r[v]));
            } else {
                csc.push_back(both);
            }
        }
    BitVectorEncoder encoder(formula);
    counts.csc_bits = encoder.count_true(csc, GROUP_PERMANENT, POLARITY_BOTH);
    counts.usc_bits = encoder.count_true(usc, GROUP_PERMANENT, POLARITY_BOTH);
    // Moved out only after both counters have read the lists.
    counts.csc_literals = std::move(csc);
    counts.usc_literals = std::move(usc);
    return counts;
}
