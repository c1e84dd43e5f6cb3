// Boolean decomposition: for every equation of a signal and every library
// gate, the relation between the signal values and the gate's pin values is
// handed to the Boolean-relation solver, whose exact-cost callback records
// the acceptable pin functions as candidates.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "boolean/bdd_manager.h"
#include "logic/bdd_conversions.h"
#include "logic/brel.h"
#include "logic/cube_text.h"
#include "model/stg_check.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "synth/brel_cost_callbacks.h"
#include "synth/logic_decomposition_task.h"
#include "synth/synthesis_solution.h"

using namespace kxbdd;

std::string LogicDecompositionTask::bdd_cover_to_text(const BDDCover& cover)
{
    std::string text = "BDDCover{";
    // Equal excitation and quiescent regions leave just an on-set and an off-set, and one function
    // says it all when these are complements.
    if (cover.er_plus == cover.qr_plus && cover.er_minus == cover.qr_minus) {
        if (cover.er_plus == bdd_not(cover.er_minus))
            text += function_to_text(cover.er_plus);
        else
            text += "ON: " + function_to_text(cover.er_plus) +
                    ", OFF: " + function_to_text(cover.er_minus);
    } else {
        text += "ER+: " + function_to_text(cover.er_plus) +
                ", QR+: " + function_to_text(cover.qr_plus) +
                ", ER-: " + function_to_text(cover.er_minus) +
                ", QR-: " + function_to_text(cover.qr_minus);
    }
    return text + "}";
}

void LogicDecompositionTask::boolean_decomposition(const SynthesisSolution& solution)
{
    const std::string stars(52, '*');
    const std::string dashes(52, '-');
    current_signal_ = find_signal(model(), solution.name);
    for (const SynthesisAlternative& alternative : solution.alternatives) {
        const std::string equation = expr_to_equation(alternative.equation);
        print_verbose(4, [&] {
            return "\n\n\n\n\n" + stars + "\nTrying Boolean decomposition: " + solution.name +
                   " = " + equation + "\n" + stars;
        });
        // brel_solution_cost reads the current signal, literal count, expression and gate while
        // the solver runs, so they must be set before decompose_with_gate is called.
        current_literal_count_ = alternative.cost;
        current_expression_ = alternative.equation;

        const std::vector<BddHandle> vars = alternative_variables(solution, alternative);

        for (const GateId gate : library_gates_) {
            // Checked before each gate, so a stopped run keeps the candidates of the gates already
            // done.
            if (run_stopped())
                return;
            current_gate_ = gate;
            print_verbose(4, [&] {
                return "\n\n\n\n\n" + dashes + "\nDecomposing " + solution.name + " = " + equation +
                       "\nwith G=" + library_.name(gate) + "\n";
            });
            const BDDCover& g = gate_functions_.at(gate);
            const CoverQuad& q = alternative.covers;
            // The alternative's covers are turned into BDDs over `vars`, so the order of `vars`
            // must match the columns of the covers.
            BDDCover f(cover_to_bdd(q.er_plus, vars), cover_to_bdd(q.qr_plus, vars),
                       cover_to_bdd(q.er_minus, vars), cover_to_bdd(q.qr_minus, vars));
            decompose_with_gate(f, g);
        }
    }
}

// Builds a relation that holds for a signal state and pin values when the gate then behaves as f
// requires. The solver looks for pin functions within it, and brel_exact_cost stores the
// acceptable ones for collect_boolean_candidates.
void LogicDecompositionTask::decompose_with_gate(const BDDCover& f, const BDDCover& g)
{
    print_verbose(5, [&] {
        return "\ndecompose is called:\nFUN:\n" + bdd_cover_to_text(f) + "\nG:\n" +
               bdd_cover_to_string(g);
    });
    const std::vector<BddHandle> pins = bdd_cover_support(g);

    // Each pin gets a fresh variable that no STG signal owns.
    std::vector<BddHandle> outputs;
    // `next` only moves forward, so no two pins share a variable. With a table of 5 entries of
    // which only entry 3 is null, two pins get variables 3 and 5.
    unsigned next = 0;
    for (size_t k = 0; k < pins.size(); ++k) {
        while (next < variable_signal_table().size() && variable_signal_table()[next] != nullptr)
            ++next;
        outputs.push_back(BddHandle::variable(next++));
    }
    // Starts as the identity and redirects just the pins, so that in the relation pin values stay
    // apart from the signal values of f.
    std::vector<BddHandle> substitution = bdd_variables(0, bdd_variable_count());
    for (size_t k = 0; k < pins.size(); ++k)
        substitution[pins[k].top_index()] = outputs[k];
    const BDDCover gy = bdd_cover_compose(g, substitution);

    // States outside the four regions of f leave the pins free.
    BddHandle rise = bdd_ite(f.er_plus, gy.er_plus, bdd_and(f.qr_plus, gy.qr_plus));
    // As for rise: excitation states demand the gate's excitation, and the remaining quiescent
    // states accept its quiescent region. Each half is zero outside its own regions, so the two
    // can be joined by OR.
    BddHandle fall = bdd_ite(f.er_minus, gy.er_minus, bdd_and(f.qr_minus, gy.qr_minus));
    BddHandle regions = bdd_or(bdd_or(f.er_plus, f.qr_plus), bdd_or(f.er_minus, f.qr_minus));
    BddHandle relation = bdd_or(bdd_or(rise, fall), bdd_not(regions));
    print_verbose(5, [&] {
        CubeList cover;
        std::vector<BddHandle> support;
        bdd_to_min_cover(relation, cover, support);
        return "\nCharacteristic function:\n" + cover_to_string(cover);
    });

    // From verbosity 6 on the exploration cost writes a trace: every
    // exploration is then run.
    bool_decompose_with_brel(relation, outputs, this, brel_easy_cost, brel_exact_cost,
                             verbose_at(6) ? nullptr : &brel_explorations_);
    // Runs after every solve, since the next gate must start with an empty cache.
    collect_boolean_candidates();
}

void LogicDecompositionTask::collect_boolean_candidates()
{
    // The entries point into the cache, which must therefore stay unchanged until the loop below
    // has inserted them.
    std::vector<std::pair<double, const Decomposition*>> entries;
    entries.reserve(boolean_decomposition_cache_.size());
    for (const auto& [d, cost] : boolean_decomposition_cache_)
        entries.emplace_back(cost, &d);
    if (entries.size() > 5) {
        // Placing the fifth cheapest at index 4 leaves nothing dearer before it, so the first five
        // are the ones to keep. Their order among themselves is unspecified, and so is the choice
        // among equal costs at the boundary.
        std::nth_element(entries.begin(), entries.begin() + 4, entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        entries.resize(5);
    }
    for (const auto& entry : entries) {
        const Decomposition* d = entry.second;
        print_verbose(
            4, [&] { return "\nNew Bool. decomposition:\n" + decomposition_to_string(*d) + "\n"; });
        // From here on brel_solution_cost refuses this decomposition, so later gates and equations
        // do not offer it again.
        candidate_set_.insert(*d);
    }
    // The replacement map needs a hasher bound to the library, as the old one had.
    boolean_decomposition_cache_ = std::unordered_map<Decomposition, double, DecompositionHasher>(
        8, DecompositionHasher{&library_});
}
