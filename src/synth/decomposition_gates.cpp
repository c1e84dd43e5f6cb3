// The task's view of the gate library: usable gates, their functions, pin
// symmetries, base gates and the AND2/OR2/C-element matches.
#include <algorithm>
#include <cstdio>

#include "logic/bdd_conversions.h"
#include "logic/gate_library.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/options.h"
#include "synth/gate_setup.h"
#include "synth/logic_decomposition_task.h"

namespace {

// Matching a gate costs time and memory growing fourfold with every input
// (the symbolic relation over its pin assignments): wider gates are left out.
constexpr unsigned kWidestMatchedGate = 9;

// Column i of each cover is read as vars[i], so vars needs at least as many entries as the gate
// has inputs.
BDDCover cover_quad_to_bdds(const CoverQuad& q, const std::vector<BddHandle>& vars)
{
    return BDDCover(cover_to_bdd(q.er_plus, vars), cover_to_bdd(q.qr_plus, vars),
                    cover_to_bdd(q.er_minus, vars), cover_to_bdd(q.qr_minus, vars));
}

// A double avoids integer overflow; 0 and 1 both give 1.
double factorial(size_t n)
{
    double r = 1.0;
    for (size_t k = 2; k <= n; ++k)
        r *= static_cast<double>(k);
    return r;
}

}  // namespace

// The order matters. Redundant gates go before matcher_ is loaded, and the symmetries are computed
// before choose_base_gates ranks by them. The local matcher passes through all stages and ends up
// holding the base gates, which match_base_functions relies on.
void LogicDecompositionTask::prepare_gates(LibraryWarnings warnings)
{
    select_library_gates(warnings);
    const std::vector<BddHandle> vars = make_gate_functions();
    GateMatcher local;
    drop_realised_gates(local);
    set_gates(matcher_, library_, library_gates_, true, true);
    // Kept matches were found with the former gate set and would name gates that may no longer be
    // in use.
    library_matches_.clear();
    for (const GateId g : library_gates_)
        gate_symmetries_[g] = pin_symmetry_classes(gate_functions_.at(g));
    choose_base_gates(local);
    match_base_functions(local, vars, options().use_latches);
}

void LogicDecompositionTask::select_library_gates(LibraryWarnings warnings)
{
    for (const GateId g :
         library_.gates(options().use_latches, static_cast<unsigned>(options().max_gate_inputs))) {
        const unsigned inputs = library_.input_count(g);
        // A gate with 9 inputs is still taken, one with 10 is left out.
        if (inputs > kWidestMatchedGate) {
            if (warnings == LibraryWarnings::kReport)
                report_warning(format_message(
                    "the gate \"%s\" has %u inputs, more than the %u that gate matching takes: "
                    "it is left out",
                    library_.name(g).c_str(), inputs, kWidestMatchedGate));
            continue;
        }
        // Gates without inputs are passed over silently: there is no pin to feed a sub-function
        // to.
        if (inputs > 0)
            library_gates_.push_back(g);
    }
}

std::vector<BddHandle> LogicDecompositionTask::make_gate_functions()
{
    // Starting at 1 guarantees a first variable even when no gate was selected.
    unsigned n = 1;
    for (const GateId g : library_gates_)
        n = std::max(n, library_.input_count(g));
    // The gates share one set of variables, pin i being variable i. compose_gate depends on this
    // numbering when it substitutes sub-functions for pins.
    std::vector<BddHandle> vars = bdd_variables(0, n);

    for (const GateId g : library_gates_) {
        BDDCover cover = cover_quad_to_bdds(library_.covers(g), vars);
        print_verbose(4, [&] {
            return "\nGate: " + library_.name(g) +
                   format_message(" (area=%g), Covers:\n", library_.class_min_area(g)) +
                   bdd_cover_to_string(cover);
        });
        gate_functions_[g] = std::move(cover);
    }
    return vars;
}

// The cheapest buffer and inverter stay, whatever their price: a wire or an
// inverted signal must have a gate that needs no constant input.
void LogicDecompositionTask::drop_realised_gates(GateMatcher& local)
{
    std::vector<GateId> retained;
    for (const GateId g : library_gates_) {
        bool keep = true;
        if (!retained.empty() && g != library_.costs().cheapest_buffer &&
            g != library_.costs().cheapest_inverter) {
            // Just the gates retained so far are tried, so the outcome depends on the order in
            // which the library lists them.
            GateMatch m = match_function_to_gates(local, gate_functions_.at(g));
            if (m.gate) {
                const double c = match_cost(m, library_);
                const double a = library_.class_min_area(g);
                // A gate of area 3 goes if the match costs 2. At an equal cost of 3 it goes too,
                // unless the match needs its output inverted.
                keep = !(a > c || (a == c && !m.output_inverted));
            }
        }
        if (!keep) {
            // Its functions go as well, so gate_functions_ keeps to the gates still in use.
            gate_functions_.erase(g);
            continue;
        }
        retained.push_back(g);
        set_gates(local, library_, retained, false, true);
    }
    library_gates_ = std::move(retained);
}

void LogicDecompositionTask::choose_base_gates(GateMatcher& local)
{
    for (const GateId g : library_gates_)
        if (library_.input_count(g) == 2)
            base_gates_.push_back(g);
    // Number of pin orders that leave the gate's function unchanged: one class of two pins gives
    // 2, two classes of one pin give 1. At equal area the more symmetric gate is placed first.
    auto pin_orders = [&](GateId g) {
        double p = 1.0;
        for (const auto& pin_class : gate_symmetries_.at(g))
            p *= factorial(pin_class.size());
        return p;
    };
    std::stable_sort(base_gates_.begin(), base_gates_.end(), [&](GateId a, GateId b) {
        const double aa = library_.class_min_area(a), ab = library_.class_min_area(b);
        if (aa != ab)
            return aa < ab;
        const double pa = pin_orders(a), pb = pin_orders(b);
        if (pa != pb)
            return pa > pb;
        return library_.is_preferable(a, b);
    });

    std::vector<GateId> retained;
    for (const GateId g : base_gates_) {
        // The first gate is kept without a test, because the local matcher still holds the gates
        // loaded by drop_realised_gates. From then on it holds the retained base gates, and a gate
        // they can realise is skipped.
        if (!retained.empty() && match_function_to_gates(local, gate_functions_.at(g)).gate)
            continue;
        retained.push_back(g);
        set_gates(local, library_, retained, true, false);
    }
    base_gates_ = std::move(retained);
}

void LogicDecompositionTask::match_base_functions(GateMatcher& local,
                                                  const std::vector<BddHandle>& vars, bool latches)
{
    // Without a two-input gate both matches are left as they were.
    if (!base_gates_.empty()) {
        const BddHandle and_on =
            cover_to_bdd(parse_cover_text("11", 2), {vars[0], bdd_variables(1, 1)[0]});
        // Two cubes, first input or second input, make the OR; the single cube 11 above is the
        // AND.
        const BddHandle or_on =
            cover_to_bdd(parse_cover_text("1- -1", 2), {vars[0], bdd_variables(1, 1)[0]});
        and2_match_ = match_on_off(local, and_on, bdd_not(and_on));
        or2_match_ = match_on_off(local, or_on, bdd_not(or_on));
    }
    if (latches) {
        // Two variables are fetched anew because vars may hold one alone. The match uses matcher_
        // with all usable gates, not the base gates in local.
        const std::vector<BddHandle> two = bdd_variables(0, 2);
        c_element_match_ =
            match_function_to_gates(matcher_, cover_quad_to_bdds(c_element_covers(), two));
    }
}
