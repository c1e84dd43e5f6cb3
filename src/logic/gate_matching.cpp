/*
 * Finds the cheapest gate, together with its pin connections and inverters, that behaves as a
 * target cover does. After GateMatcher::prepare has laid out the BDD variables for the gate list,
 * a target is renamed onto the first input variables, looked up among earlier results, and
 * otherwise searched gate by gate. A gate's relation holds the selections and negations that fit
 * the target, and its cheapest path gives the inverters to pay for. Relations are built over
 * pin-ordered copies of the variables and read back through the originals, which share one index
 * range. Results are kept as input codes, so targets of the same shape reuse them.
 */
#include "logic/gate_matching.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "boolean/bdd_manager.h"
#include "boolean/bdd_operations.h"
#include "logic/bdd_conversions.h"
#include "logic/gate_library.h"
#include "logic/gate_matching_search.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

using namespace kxbdd;

GateMatch::GateMatch(GateId gate_) : gate(gate_) {}

std::string GateMatch::to_string(const GateLibrary& library) const
{
    // Tested first because the name and the cost below both need a gate id.
    if (!gate)
        return "UNSUCCESSFUL MATCH";
    std::string text = "Gate: " + library.name(*gate);
    if (output_inverted)
        text += " (inverted)";
    text += ", area: " + format_message("%f", match_cost(*this, library)) + ", inputs: ";
    for (size_t i = 0; i < input_functions.size(); ++i)
        text += (i ? ", " : "") + bdd_to_string(input_functions[i]);
    return text;
}

// Constant pins are left out whatever their polarity, since tying a pin takes no inverter. With
// pins !a, b and 0 and an inverted output the count is 2: one for the output, one for !a.
unsigned match_bubble_count(const GateMatch& match)
{
    unsigned count = match.output_inverted ? 1 : 0;
    for (const BddHandle& f : match.input_functions)
        if (!f.is_constant() && f.is_complemented())
            ++count;
    return count;
}

// The match must hold a gate: value() throws on an empty one. With a class area of 4, an inverter
// area of 1 and two bubbles the cost is 6.
double match_cost(const GateMatch& match, const GateLibrary& library)
{
    return library.class_min_area(match.gate.value()) +
           match_bubble_count(match) * library.costs().inverter_area;
}

namespace {

// The position of the highest set bit, counted from 1, and 0 for v = 0. Callers pass the largest
// code: five items have codes up to 4, which gives 3 selector bits.
unsigned binary_digits(unsigned v)
{
    unsigned d = 0;
    while (v) {
        ++d;
        v >>= 1;
    }
    return d;
}

// Multiplexes the k items from `first` by halving; k must be at least 1, as k - 1 is unsigned. The
// left part takes the largest power of two below k, so its codes are complete, and the right part
// takes the rest. For k = 5, selector 2 chooses between items 0..3 and item 4 alone, so codes 5, 6
// and 7 also give item 4.
BddHandle mux_range(const std::vector<BddHandle>& items, size_t first, unsigned k,
                    const std::vector<BddHandle>& selectors)
{
    if (k == 1)
        return items[first];
    unsigned d = binary_digits(k - 1);
    if (d == 1)
        return bdd_ite(selectors[0], items[first + 1], items[first]);
    unsigned h = 1u << (d - 1);
    BddHandle left = mux_range(items, first, h, selectors);
    BddHandle right = mux_range(items, first + h, k - h, selectors);
    return bdd_ite(selectors[d - 1], right, left);
}

// The assignment of the cheapest path of f's BDD were its variables in the
// order given, from f over their copies: the variables in that order, each
// left at 0 where the rest does not depend on it, else at 1 where that
// costs no more (variables outside the order 0).
std::vector<int> cheapest_in_order(BddCheapestPaths& path, BddHandle f,
                                   const std::vector<std::pair<BddHandle, BddHandle>>& order,
                                   const std::vector<bool>& weighted)
{
    // Indexed by the original variables while f is walked over the copies. Both use the same
    // indices in a different order, so mixing them up would assign the wrong variable.
    std::vector<int> values(bdd_variable_count(), 0);
    for (const auto& [variable, copy] : order) {
        if (f.is_constant())
            break;
        const BddHandle t = bdd_cofactor(f, copy), e = bdd_cofactor(f, bdd_not(copy));
        // The variable keeps its 0, so a pin is not negated without need.
        if (t == e)
            continue;
        const unsigned ct = path.cost(t), ce = path.cost(e);
        const unsigned w = weighted[copy.top_index()] ? 1 : 0;
        // Infeasibility is tested first so that adding the weight cannot distort the sentinel
        // value. A tie goes to 1: with ct = 1, w = 1 and ce = 2 the then branch is taken.
        const bool then_branch = ct != kMatchInfeasible && ct + w <= ce;
        values[variable.top_index()] = then_branch ? 1 : 0;
        f = then_branch ? t : e;
    }
    return values;
}

// Per vertex of the inputs (bit i: input i) the parts of the cover that
// hold there (bit k: ER+, QR+, ER-, QR-).
std::vector<uint8_t> vertex_part_masks(const BDDCover& cover, const std::vector<BddHandle>& inputs)
{
    std::vector<uint8_t> masks(size_t{1} << inputs.size(), 0);
    // Before step i, level[v] holds the four parts with inputs 0..i-1 fixed to the bits of v. Each
    // step doubles the level, so shared cofactors are computed once rather than once per vertex.
    std::vector<std::array<BddHandle, 4>> level = {
        {cover.er_plus, cover.qr_plus, cover.er_minus, cover.qr_minus}};
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::vector<std::array<BddHandle, 4>> next(level.size() * 2);
        const BddHandle low = bdd_not(inputs[i]);
        for (size_t v = 0; v < level.size(); ++v)
            for (unsigned k = 0; k < 4; ++k) {
                next[v][k] = bdd_cofactor(level[v][k], low);
                next[v | (size_t{1} << i)][k] = bdd_cofactor(level[v][k], inputs[i]);
            }
        level = std::move(next);
    }
    // With the whole support among the inputs, the cofactors are constants by now and nonzero
    // means one. For ER+ = x0 * !x1, only vertex 1 gets bit 0.
    for (size_t v = 0; v < level.size(); ++v)
        for (unsigned k = 0; k < 4; ++k)
            if (!level[v][k].is_zero())
                masks[v] |= static_cast<uint8_t>(1u << k);
    return masks;
}

}  // namespace

// For every variable the minterms of f with it at 1 (or the smaller of
// those at 1 and at 0), sorted, then the minterms of f: kept by permuting
// (and negating) the variables.
std::vector<double> cofactor_minterms(const BddHandle& f, const std::vector<BddHandle>& vars,
                                      bool either_way)
{
    const unsigned n = static_cast<unsigned>(vars.size());
    const double all = bdd_count_minterm(f, n);
    std::vector<double> counts;
    for (const BddHandle& v : vars) {
        // The cofactor no longer depends on v, so it is counted over n - 1 variables. Its
        // complement within `all` is then the count at 0.
        const double at_one = bdd_count_minterm(bdd_cofactor(f, v), n - 1);
        counts.push_back(either_way ? std::min(at_one, all - at_one) : at_one);
    }
    std::sort(counts.begin(), counts.end());
    // Added after the sort so that the total stays last. For f = a*b the result is 1, 1, 1, or 0,
    // 0, 1 when taken either way.
    counts.push_back(all);
    return counts;
}

BddHandle bdd_selector_mux(const std::vector<BddHandle>& items, unsigned k,
                           const std::vector<BddHandle>& selectors)
{
    return mux_range(items, 0, k, selectors);
}

// The selector variables come from next_variable, so the call depends on prepare having set the
// inputs and max_inputs. A single input needs no selector bits.
BddHandle GateMatcher::new_selection(std::vector<BddHandle>& selection)
{
    selection.clear();
    unsigned b = max_inputs > 1 ? binary_digits(max_inputs - 1) : 0;
    for (unsigned j = 0; j < b; ++j)
        selection.push_back(BddHandle::variable(next_variable++));
    return bdd_selector_mux(inputs, max_inputs, selection);
}

// Variables are handed out in a fixed order: inputs, negations, output inversion, selections, then
// the four part selectors. An equal key therefore gives equal indices, which is what lets the gate
// tables survive a repeated call. The gate list must be filled in beforehand, because the widest
// gate sets max_inputs.
void GateMatcher::prepare(const GateLibrary& gate_library, bool inputs_invertible,
                          bool output_invertible)
{
    library = &gate_library;
    // Kept matches depend on the gate list, which is not part of the key, so they are dropped on
    // every call.
    shapes_.clear();
    next_variable = 0;
    max_inputs = 0;
    inputs.clear();
    selections.clear();
    negations.clear();
    for (GateId gate : gates)
        max_inputs = std::max(max_inputs, gate_library.input_count(gate));
    unsigned m = max_inputs;
    const Key key{m, inputs_invertible, output_invertible, gate_library.serial()};
    if (!prepared_ || !(key == key_))
        tables_.clear();
    key_ = key;
    prepared_ = true;
    // Index s runs from 0 to m inclusive, since a target may have no inputs or as many as the
    // widest gate.
    pins_.assign(m + 1, {});

    for (unsigned i = 0; i < m; ++i)
        inputs.push_back(BddHandle::variable(next_variable++));
    // Where inversion is not allowed the negation is the constant 0. The formulas below stay the
    // same and no variable is spent.
    for (unsigned i = 0; i < m; ++i)
        negations.push_back(inputs_invertible ? BddHandle::variable(next_variable++)
                                              : BddHandle::constant(false));
    inversion =
        output_invertible ? BddHandle::variable(next_variable++) : BddHandle::constant(false);

    std::vector<unsigned> pin_order;  // the indices above, pin by pin
    if (output_invertible)
        pin_order.push_back(inversion.top_index());
    bool power_of_two = m != 0 && (m & (m - 1)) == 0;
    for (unsigned p = 0; p < m; ++p) {
        std::vector<BddHandle> selection;
        unsigned b = m > 1 ? binary_digits(m - 1) : 0;
        for (unsigned j = 0; j < b; ++j)
            selection.push_back(BddHandle::variable(next_variable++));
        if (inputs_invertible)
            pin_order.push_back(negations[p].top_index());
        for (const BddHandle& bit : selection)
            pin_order.push_back(bit.top_index());
        selections.push_back(std::move(selection));
    }
    // Copy i of the pin order takes the i-th index of the range.
    std::vector<unsigned> range = pin_order;
    // With m = 3 and both inversions allowed, the negations are 3..5, the inversion 6 and the
    // selections 7..12. The pin order is 6, 3, 7, 8, 4, 9, 10, 5, 11, 12, so the copy of 6 is
    // variable 3, that of 3 is 4 and that of 7 is 5. The copies permute the indices 3..12 and need
    // no new variables.
    std::sort(range.begin(), range.end());
    std::unordered_map<unsigned, BddHandle> copy;
    for (size_t i = 0; i < pin_order.size(); ++i)
        copy.emplace(pin_order[i], BddHandle::variable(range[i]));
    auto copy_of = [&](const BddHandle& v) { return v.is_constant() ? v : copy.at(v.top_index()); };
    pin_inversion = copy_of(inversion);
    pin_negations.clear();
    pin_selections.clear();
    for (unsigned p = 0; p < m; ++p) {
        pin_negations.push_back(copy_of(negations[p]));
        pin_selections.emplace_back();
        for (const BddHandle& bit : selections[p])
            pin_selections.back().push_back(copy_of(bit));
    }
    // Codes of m or more select nothing.
    pin_validity = BddHandle::constant(true);
    // When m is a power of two every code names an item and no condition is needed.
    for (const std::vector<BddHandle>& selection :
         power_of_two ? decltype(pin_selections){} : pin_selections) {
        BddHandle condition = BddHandle::constant(true);
        // Builds "code <= m - 1" from the lowest bit up: at a 1 bit of the bound a selector at 0
        // already decides for smaller, at a 0 bit the selector must be 0. For m = 3 the bound is
        // binary 10, giving !s0 and then !s0 + !s1, which excludes just code 3.
        for (unsigned j = 0; j < selection.size(); ++j) {
            BddHandle negated = bdd_not(selection[j]);
            condition =
                ((m - 1) >> j) & 1 ? bdd_or(condition, negated) : bdd_and(condition, negated);
        }
        pin_validity = bdd_and(pin_validity, condition);
    }
    s_er_plus = BddHandle::variable(next_variable++);
    s_qr_plus = BddHandle::variable(next_variable++);
    s_er_minus = BddHandle::variable(next_variable++);
    s_qr_minus = BddHandle::variable(next_variable++);
}

// Built at the first request and kept until prepare sees another key. The returned reference stays
// valid while further gates are added, as unordered_map does not move its elements.
GateMatcher::GateTables& GateMatcher::tables(GateId gate)
{
    auto found = tables_.find(gate);
    if (found != tables_.end())
        return found->second;
    GateTables t;
    t.vertex_parts.resize(max_inputs + 1);
    const CoverQuad& quad = library->covers(gate);
    const std::vector<BddHandle> vars = bdd_variables(0, quad.er_plus.variable_count);
    const BddHandle parts[4] = {cover_to_bdd(quad.er_plus, vars), cover_to_bdd(quad.qr_plus, vars),
                                cover_to_bdd(quad.er_minus, vars),
                                cover_to_bdd(quad.qr_minus, vars)};
    const CubeList* covers[4] = {&quad.er_plus, &quad.qr_plus, &quad.er_minus, &quad.qr_minus};
    for (unsigned i = 0; i < 4; ++i) {
        t.part_cubes[i] = covers[i]->cubes.size();
        for (const TernaryVector& cube : covers[i]->cubes) {
            unsigned literals = 0;
            // The value 2 marks a pin absent from the cube, so it is no literal.
            for (uint32_t v = 0; v < covers[i]->variable_count; ++v)
                literals += cube.get(v) != 2 ? 1 : 0;
            t.part_widths[i] = std::max(t.part_widths[i], literals);
        }
    }
    // A combinational gate (its parts the ON and OFF sets) whose function
    // rises, or falls, with every pin.
    if (parts[0] == parts[1] && parts[2] == parts[3] && parts[2] == bdd_not(parts[0])) {
        bool rises = true, falls = true;
        for (const BddHandle& pin : vars) {
            const BddHandle high = bdd_cofactor(parts[0], pin);
            const BddHandle low = bdd_cofactor(parts[0], bdd_not(pin));
            // The function rises with a pin when nothing true at 0 becomes false at 1. A constant
            // function passes both tests and is recorded as rising.
            rises = rises && bdd_and(low, bdd_not(high)).is_zero();
            falls = falls && bdd_and(high, bdd_not(low)).is_zero();
        }
        t.unate = rises ? 1 : falls ? -1 : 0;
    }
    // Links go only to parts that are their own source, so one step reaches the part to build. A
    // combinational gate with ER+ = QR+ and ER- = QR- = !ER+ gets 0, 0, 4, 4: one composition
    // serves the four parts.
    for (unsigned k = 1; k < 4; ++k)
        for (unsigned j = 0; j < k && t.part_source[k] == k; ++j) {
            if (t.part_source[j] != j)
                continue;
            if (parts[k] == parts[j])
                t.part_source[k] = j;
            else if (parts[k] == bdd_not(parts[j]))
                t.part_source[k] = j | 4;
        }
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned invertible = 0; invertible < 2; ++invertible)
            t.cofactor_minterms[invertible][i] = cofactor_minterms(parts[i], vars, invertible != 0);
        for (unsigned j = 0; j < 4; ++j)
            if (bdd_and(parts[i], parts[j]).is_zero())
                t.disjoint_parts |= 1u << (4 * i + j);
    }
    return tables_.emplace(gate, std::move(t)).first->second;
}

const std::array<BddHandle, 4>& GateMatcher::vertex_parts(GateId gate, unsigned s, unsigned vertex)
{
    std::vector<std::array<BddHandle, 4>>& by_vertex = tables(gate).vertex_parts.at(s);
    if (by_vertex.empty())
        by_vertex.resize(size_t{1} << s);
    // An empty first handle marks a vertex not yet built; the four parts are stored together, so
    // testing one is enough.
    std::array<BddHandle, 4>& parts = by_vertex.at(vertex);
    if (!parts[0].is_empty())
        return parts;
    std::vector<std::vector<BddHandle>>& by_vertex_pins = pins_.at(s);
    if (by_vertex_pins.empty())
        by_vertex_pins.resize(size_t{1} << s);
    // The pin functions do not depend on the gate, so they are shared by the gates asked for this
    // vertex.
    std::vector<BddHandle>& pins = by_vertex_pins[vertex];
    if (pins.empty()) {
        // The multiplexer items: the vertex's values, then constant 0, then 1.
        std::vector<BddHandle> items;
        // With s = 2, max_inputs = 4 and vertex 1 the items are 1, 0, 0, 1: the two input values,
        // then the two ties.
        for (unsigned i = 0; i < max_inputs; ++i)
            items.push_back(BddHandle::constant(i < s ? ((vertex >> i) & 1) != 0 : i != s));
        for (unsigned p = 0; p < max_inputs; ++p)
            pins.push_back(
                bdd_xor(bdd_selector_mux(items, max_inputs, pin_selections[p]), pin_negations[p]));
    }
    const CoverQuad& quad = library->covers(gate);
    const CubeList* covers[4] = {&quad.er_plus, &quad.qr_plus, &quad.er_minus, &quad.qr_minus};
    const unsigned* sources = tables(gate).part_source;
    BddHandle g[4];
    for (unsigned k = 0; k < 4; ++k) {
        // Bits 0 and 1 name the source part and bit 2 a complement. A source is never later than
        // k, so g[j] is already built here.
        const unsigned j = sources[k] & 3;
        g[k] = j == k ? cover_to_bdd(*covers[k], pins) : sources[k] & 4 ? bdd_not(g[j]) : g[j];
    }
    // The inverted output exchanges ER+ with ER- and QR+ with QR-.
    for (unsigned k = 0; k < 4; ++k)
        parts[k] = bdd_ite(pin_inversion, g[k ^ 2], g[k]);
    return parts;
}

// Both lists enter in order, so the same excluded gates listed differently make a separate entry.
// That costs a repeated search but not a wrong match.
size_t GateMatcher::ShapeHash::operator()(const Shape& shape) const
{
    size_t h = shape.excluded.size();
    for (int node : shape.nodes)
        h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(node));
    for (GateId gate : shape.excluded)
        h = h * 1000003u ^ gate;
    return h;
}

GateMatch match_function_to_gates(GateMatcher& matcher, const BDDCover& target)
{
    return match_function_to_gates(matcher, target, {});
}

namespace {

// The library of a matcher never prepared: it has no gates.
const GateLibrary& no_gates()
{
    // Static, because the search keeps a reference to it.
    static const GateLibrary kNoGates;
    return kNoGates;
}

}  // namespace

GateMatcher::TargetSearch::TargetSearch(GateMatcher& matcher, const std::vector<GateId>& excluded)
    : matcher_(matcher),
      excluded_(excluded),
      library_(matcher.library ? *matcher.library : no_gates()),
      m_(matcher.max_inputs)
{
    for (auto& by_part : needed_widths_)
        std::fill(std::begin(by_part), std::end(by_part), -1);
}

// Position i in the support becomes input i, and to_match undoes this by the same position. False
// means that the target has more inputs than the widest gate has pins.
bool GateMatcher::TargetSearch::rename(const BDDCover& target)
{
    support_ = bdd_cover_support(target);
    s_ = static_cast<unsigned>(support_.size());
    if (s_ > m_) {
        print_verbose(5, "\nNo match found - too many inputs");
        return false;
    }
    // Every renaming is one simultaneous composition: the matcher's
    // variables overlap those of the caller.
    std::vector<BddHandle> sigma;
    // Variables outside the support map to themselves.
    unsigned count = bdd_variable_count();
    for (unsigned v = 0; v < count; ++v)
        sigma.push_back(BddHandle::variable(v));
    for (unsigned i = 0; i < s_; ++i)
        sigma[support_[i].top_index()] = matcher_.inputs[i];
    renamed_ = bdd_cover_compose(target, sigma);
    print_verbose(7, [&] {
        return format_message("\nCovers after substituting variables: %s",
                              bdd_cover_to_string(renamed_).c_str());
    });
    return true;
}

GateMatch GateMatcher::TargetSearch::to_match(const ShapeMatch& shape) const
{
    if (!shape.gate)
        return GateMatch();
    GateMatch match(*shape.gate);
    match.input_functions.reserve(shape.pins.size());
    for (const auto& [code, negated] : shape.pins) {
        // For a support of two, codes 0 and 1 are target inputs, code 2 is the constant 0 and code
        // 3 the constant 1. These are the ties that vertex_parts assumes.
        BddHandle f = code < s_ ? support_[code] : BddHandle::constant(code != s_);
        match.input_functions.push_back(negated ? bdd_not(f) : f);
    }
    match.output_inverted = shape.inverted;
    return match;
}

void GateMatcher::TargetSearch::prepare()
{
    prepare_order();
    prepare_screens();
}

void GateMatcher::TargetSearch::prepare_order()
{
    at_vertex_ = vertex_part_masks(
        renamed_, std::vector<BddHandle>(matcher_.inputs.begin(), matcher_.inputs.begin() + s_));
    count_ = bdd_variable_count();
    // Only negations and the output inversion have a weight, so a path's cost is its number of
    // inverters. The copies are marked, since the relations are over them.
    weighted_.assign(count_, false);
    for (const BddHandle& neg : matcher_.pin_negations)
        if (!neg.is_constant())
            weighted_[neg.top_index()] = true;
    if (!matcher_.pin_inversion.is_constant())
        weighted_[matcher_.pin_inversion.top_index()] = true;
    // This order settles ties between equally cheap matches: negations first, then the output
    // inversion, then the selections. Changing it could change which match is returned.
    for (unsigned p = 0; p < m_; ++p)
        order_.emplace_back(matcher_.negations[p], matcher_.pin_negations[p]);
    order_.emplace_back(matcher_.inversion, matcher_.pin_inversion);
    for (unsigned p = 0; p < m_; ++p)
        for (size_t j = 0; j < matcher_.selections[p].size(); ++j)
            order_.emplace_back(matcher_.selections[p][j], matcher_.pin_selections[p][j]);
    // Inversions that are not allowed are constants and have no index to assign.
    std::erase_if(order_, [](const auto& v) { return v.first.is_constant(); });
}

void GateMatcher::TargetSearch::search_gates()
{
    for (size_t g = 0; g < matcher_.gates.size(); ++g)
        if (!search_gate(g))
            break;
}

// False ends the whole search, true goes on with the next gate, whether or not this one matched.
bool GateMatcher::TargetSearch::search_gate(size_t g)
{
    const GateId gate = matcher_.gates[g];
    const std::string& name = library_.name(gate);
    unsigned gate_inputs = library_.input_count(gate);
    if (gate_inputs < s_ || std::find(excluded_.begin(), excluded_.end(), gate) != excluded_.end())
        return true;
    double area = library_.class_min_area(gate);
    // Relies on the gates being listed by rising class area: once the area alone exceeds the best
    // cost, later gates cannot win. At equal area a best match without bubbles cannot be beaten
    // either.
    if (best_.gate && (area > best_cost_ || (area == best_cost_ && best_bubbles_ == 0)))
        return false;
    const GateTables& t = matcher_.tables(gate);
    // A gate that cannot improve on the best even with the fewest bubbles
    // it may take is skipped (the diagnostics of verbosity 6 tell what its
    // match costs).
    if (matcher_.skip_gates && !verbose_at(6) && best_.gate) {
        // With area 3, inverter area 1 and at least one bubble the bound is 4. A best match of
        // cost 4 with one bubble rules the gate out, one of cost 4 with two bubbles does not.
        const unsigned fewest = fewest_bubbles(t);
        const double least = area + fewest * library_.costs().inverter_area;
        if (fewest == kMatchInfeasible || least > best_cost_ ||
            (least == best_cost_ && best_bubbles_ <= fewest))
            return true;
    }
    // The counts are compared only when the gate has as many pins as the target has inputs. With
    // more pins an input may feed two of them or a pin may be tied, and the counts are kept just
    // by permuting and negating.
    if (matcher_.skip_gates && !verbose_at(7) &&
        (never_holds(t.disjoint_parts) || (gate_inputs == s_ && counts_differ(t)) ||
         too_narrow(t))) {
        print_verbose(6, "\nNo match for gate %s", name.c_str());
        return true;
    }
    BddHandle matches = relation_of(gate);
    print_verbose(7, [&] {
        return format_message("\nBDD for gate %s: %s", name.c_str(),
                              bdd_to_string(matches).c_str());
    });
    if (matches.is_zero()) {
        print_verbose(6, "\nNo match for gate %s", name.c_str());
        return true;
    }
    print_verbose(6, "\nMatch(es) exist for gate %s", name.c_str());
    // An out-of-range code selects the same item as some valid code, so this removes duplicate
    // readings and loses no connection.
    matches = bdd_and(matches, matcher_.pin_validity);
    if (verbose_at(6))
        print_all_matches(matches);
    BddCheapestPaths path(weighted_);
    unsigned bubbles = path.cost(matches);
    if (bubbles == kMatchInfeasible)
        return true;
    double cost = area + bubbles * library_.costs().inverter_area;
    // At equal cost fewer bubbles win: area 4 with none replaces area 3 with one inverter of area
    // 1. When both are equal the earlier gate in the list stays.
    if (best_.gate && (best_cost_ < cost || (best_cost_ == cost && best_bubbles_ <= bubbles))) {
        print_verbose(6, "\nNo improvement in cost with gate %s; skip the gate", name.c_str());
        return true;
    }
    print_verbose(6, "\nBetter match found with gate %s", name.c_str());
    best_ = read_match(gate, gate_inputs, cheapest_in_order(path, matches, order_, weighted_));
    best_cost_ = cost;
    best_bubbles_ = bubbles;
    return true;
}

// The result holds the assignments under which each part of the target, wherever it is nonzero, is
// matched by the same part of the gate. Vertices where no part holds set no condition, and the
// loops end as soon as nothing fits.
BddHandle GateMatcher::TargetSearch::conjoined_vertex_parts(GateId gate) const
{
    BddHandle matches = BddHandle::constant(true);
    // A part already conjoined (the excitation and quiescent parts of
    // one value are often the same BDD) changes nothing.
    std::vector<int> conjoined;
    for (unsigned v = 0; v < at_vertex_.size() && !matches.is_zero(); ++v) {
        if (!at_vertex_[v])
            continue;
        const std::array<BddHandle, 4>& parts = matcher_.vertex_parts(gate, s_, v);
        for (unsigned k = 0; k < 4 && !matches.is_zero(); ++k) {
            if (!((at_vertex_[v] >> k) & 1) || parts[k].is_one() ||
                std::find(conjoined.begin(), conjoined.end(), parts[k].node()) != conjoined.end())
                continue;
            // The handles stay in the matcher's tables during the loop, so a node number cannot
            // come to mean another BDD.
            conjoined.push_back(parts[k].node());
            matches = bdd_and(matches, parts[k]);
        }
    }
    return matches;
}

void GateMatcher::TargetSearch::print_all_matches(const BddHandle& matches) const
{
    std::vector<BddHandle> back;
    // Starts as the identity and sends each copy back to its original. The composition is
    // simultaneous because copies and originals overlap.
    for (unsigned v = 0; v < count_; ++v)
        back.push_back(BddHandle::variable(v));
    for (const auto& [variable, pin_copy] : order_)
        back[pin_copy.top_index()] = variable;
    print_verbose(6, "\nBDD for all matches: %s",
                  bdd_to_string(bdd_vector_compose(matches, back)).c_str());
}

// Reads the pins the gate has; selections of pins beyond gate_inputs are ignored. A constant
// negation or inversion reads as false, and without selector bits the code is 0.
GateMatcher::ShapeMatch GateMatcher::TargetSearch::read_match(GateId gate, unsigned gate_inputs,
                                                              const std::vector<int>& values) const
{
    auto value_of = [&](const BddHandle& v) {
        return !v.is_constant() && values[v.top_index()] == 1;
    };
    ShapeMatch match;
    match.gate = gate;
    match.pins.reserve(gate_inputs);
    for (unsigned p = 0; p < gate_inputs; ++p) {
        unsigned code = 0;
        for (size_t j = 0; j < matcher_.selections[p].size(); ++j)
            code |= value_of(matcher_.selections[p][j]) ? 1u << j : 0;
        match.pins.emplace_back(code, value_of(matcher_.negations[p]));
    }
    match.inverted = value_of(matcher_.inversion);
    return match;
}

// Stores a failed search as well, so a repeated target without a match is answered at once. The
// result is converted before best_ is moved into the store.
GateMatch GateMatcher::TargetSearch::finish(Shape shape)
{
    GateMatch found = to_match(best_);
    if (verbose_at(5)) {
        if (!found.gate)
            print_verbose(5, "\nNo match found");
        else
            print_verbose(5, "\nBest match: %s", found.to_string(library_).c_str());
    } else {
        // A full store is emptied as a whole rather than entry by entry; the limit is 65536
        // shapes.
        if (matcher_.shapes_.size() >= kMaxKeptShapes)
            matcher_.shapes_.clear();
        // The renamed cover is stored along with the match because the key holds bare node
        // numbers, which could be reused once the BDDs were released.
        matcher_.shapes_.emplace(std::move(shape), KeptShape{renamed_, std::move(best_)});
    }
    return found;
}

GateMatch match_function_to_gates(GateMatcher& matcher, const BDDCover& target,
                                  const std::vector<GateId>& excluded)
{
    print_verbose(5, [&] {
        return format_message("\nTrying to match %s", bdd_cover_to_string(target).c_str());
    });
    // The steps depend on each other: rename sets the support that to_match reads and the cover
    // that forms the key, and prepare sets up what search_gates uses. Looking up the shape in
    // between spares a known target the preparation.
    GateMatcher::TargetSearch search(matcher, excluded);
    if (!search.rename(target))
        return GateMatch();
    const BDDCover& renamed = search.renamed();
    // The diagnostics of verbosity 5 and up come from a fresh search.
    GateMatcher::Shape shape{{renamed.er_plus.node(), renamed.qr_plus.node(),
                              renamed.er_minus.node(), renamed.qr_minus.node()},
                             excluded};
    if (!verbose_at(5)) {
        auto kept = matcher.shapes_.find(shape);
        if (kept != matcher.shapes_.end())
            return search.to_match(kept->second.match);
    }
    search.prepare();
    search.search_gates();
    return search.finish(std::move(shape));
}
