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
#include "runtime/verbosity.h"
#include "runtime/messages.h"

using namespace kxbdd;

GateMatch::GateMatch(GateId gate_) : gate(gate_) {}

std::string GateMatch::to_string(const GateLibrary& library) const
{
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

unsigned match_bubble_count(const GateMatch& match)
{
    unsigned count = match.output_inverted ? 1 : 0;
    for (const BddHandle& f : match.input_functions)
        if (!f.is_constant() && f.is_complemented())
            ++count;
    return count;
}

double match_cost(const GateMatch& match, const GateLibrary& library)
{
    return library.class_min_area(match.gate.value()) +
           match_bubble_count(match) * library.costs().inverter_area;
}

namespace {

unsigned binary_digits(unsigned v)
{
    unsigned d = 0;
    while (v) {
        ++d;
        v >>= 1;
    }
    return d;
}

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

constexpr unsigned kInfeasible = kBddNoPath;

// The assignment of the cheapest path of f's BDD were its variables in the
// order given, from f over their copies: the variables in that order, each
// left at 0 where the rest does not depend on it, else at 1 where that
// costs no more (variables outside the order 0).
std::vector<int> cheapest_in_order(BddCheapestPaths& path, BddHandle f,
                                   const std::vector<std::pair<BddHandle, BddHandle>>& order,
                                   const std::vector<bool>& weighted)
{
    std::vector<int> values(bdd_variable_count(), 0);
    for (const auto& [variable, copy] : order) {
        if (f.is_constant())
            break;
        const BddHandle t = bdd_cofactor(f, copy), e = bdd_cofactor(f, bdd_not(copy));
        if (t == e)
            continue;
        const unsigned ct = path.cost(t), ce = path.cost(e);
        const unsigned w = weighted[copy.top_index()] ? 1 : 0;
        const bool then_branch = ct != kInfeasible && ct + w <= ce;
        values[variable.top_index()] = then_branch ? 1 : 0;
        f = then_branch ? t : e;
    }
    return values;
}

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
        const double at_one = bdd_count_minterm(bdd_cofactor(f, v), n - 1);
        counts.push_back(either_way ? std::min(at_one, all - at_one) : at_one);
    }
    std::sort(counts.begin(), counts.end());
    counts.push_back(all);
    return counts;
}

// Per vertex of the inputs (bit i: input i) the parts of the cover that
// hold there (bit k: ER+, QR+, ER-, QR-).
std::vector<uint8_t> vertex_part_masks(const BDDCover& cover, const std::vector<BddHandle>& inputs)
{
    std::vector<uint8_t> masks(size_t{1} << inputs.size(), 0);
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
    for (size_t v = 0; v < level.size(); ++v)
        for (unsigned k = 0; k < 4; ++k)
            if (!level[v][k].is_zero())
                masks[v] |= static_cast<uint8_t>(1u << k);
    return masks;
}

}  // namespace

BddHandle bdd_selector_mux(const std::vector<BddHandle>& items, unsigned k,
                           const std::vector<BddHandle>& selectors)
{
    return mux_range(items, 0, k, selectors);
}

BddHandle GateMatcher::new_selection(std::vector<BddHandle>& selection)
{
    selection.clear();
    unsigned b = max_inputs > 1 ? binary_digits(max_inputs - 1) : 0;
    for (unsigned j = 0; j < b; ++j)
        selection.push_back(BddHandle::variable(next_variable++));
    return bdd_selector_mux(inputs, max_inputs, selection);
}

void GateMatcher::prepare(const GateLibrary& gate_library, bool inputs_invertible,
                          bool output_invertible)
{
    library = &gate_library;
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
    pins_.assign(m + 1, {});

    for (unsigned i = 0; i < m; ++i)
        inputs.push_back(BddHandle::variable(next_variable++));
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
    for (const std::vector<BddHandle>& selection :
         power_of_two ? decltype(pin_selections){} : pin_selections) {
        BddHandle condition = BddHandle::constant(true);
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
            rises = rises && bdd_and(low, bdd_not(high)).is_zero();
            falls = falls && bdd_and(high, bdd_not(low)).is_zero();
        }
        t.unate = rises ? 1 : falls ? -1 : 0;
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
    std::array<BddHandle, 4>& parts = by_vertex.at(vertex);
    if (!parts[0].is_empty())
        return parts;
    std::vector<std::vector<BddHandle>>& by_vertex_pins = pins_.at(s);
    if (by_vertex_pins.empty())
        by_vertex_pins.resize(size_t{1} << s);
    std::vector<BddHandle>& pins = by_vertex_pins[vertex];
    if (pins.empty()) {
        // The multiplexer items: the vertex's values, then constant 0, then 1.
        std::vector<BddHandle> items;
        for (unsigned i = 0; i < max_inputs; ++i)
            items.push_back(BddHandle::constant(i < s ? ((vertex >> i) & 1) != 0 : i != s));
        for (unsigned p = 0; p < max_inputs; ++p)
            pins.push_back(
                bdd_xor(bdd_selector_mux(items, max_inputs, pin_selections[p]), pin_negations[p]));
    }
    const CoverQuad& quad = library->covers(gate);
    const BddHandle g[4] = {cover_to_bdd(quad.er_plus, pins), cover_to_bdd(quad.qr_plus, pins),
                            cover_to_bdd(quad.er_minus, pins), cover_to_bdd(quad.qr_minus, pins)};
    // The inverted output exchanges ER+ with ER- and QR+ with QR-.
    for (unsigned k = 0; k < 4; ++k)
        parts[k] = bdd_ite(pin_inversion, g[k ^ 2], g[k]);
    return parts;
}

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

// The target renamed onto the matcher's inputs, what screens out gates
// without a match, and the best match so far.
class GateMatcher::TargetSearch {
public:
    TargetSearch(GateMatcher& matcher, const std::vector<GateId>& excluded);
    // The target renamed onto the inputs; false when it has too many.
    bool rename(const BDDCover& target);
    const BDDCover& renamed() const { return renamed_; }
    GateMatch to_match(const ShapeMatch& shape) const;
    // What every gate's search reads of the target.
    void prepare();
    // The gates in order of area, while one may improve on the best.
    void search_gates();
    // The best match found, kept for the target's shape unless the
    // diagnostics ran.
    GateMatch finish(Shape shape);

private:
    void prepare_order();
    void prepare_screens();
    bool counts_differ(const GateTables& t) const;
    bool never_holds(uint32_t disjoint) const;
    // The fewest literals of a cube through each vertex of the target's
    // part k that meets none of the parts in `avoided` (bit j: part j),
    // the most over those vertices; s + 1 where a vertex of part k is in
    // an avoided part.
    unsigned needed_width(unsigned k, unsigned avoided);
    // Do more than `cubes` cubes of at most `width` literals that meet
    // none of the avoided parts take to cover part k? Some vertices of
    // part k, no two of them in one such cube, tell.
    bool needs_more_cubes(unsigned k, unsigned avoided, unsigned width, size_t cubes);
    bool too_narrow(const GateTables& t);
    // A lower bound on the bubbles of a match onto the gate, kInfeasible
    // where it has none.
    unsigned fewest_bubbles(const GateTables& t) const;
    // False once no later gate can improve on the best.
    bool search_gate(size_t g);
    // The target's class under permutations of its inputs: its vertex table
    // with the inputs reordered to give the least table, among the orders
    // that keep inputs of different profiles (how often each part holds
    // with the input at 1 and at 0) sorted; that order, input class_order_[j]
    // at place j. No class where too many orders tie.
    void prepare_class();
    // The gate's relation for the target, from the one kept for its class
    // when there is one, else built (and kept).
    BddHandle relation_of(GateId gate);
    // The relation with each pin's selection renamed: the code c for
    // codes[c].
    BddHandle renamed_codes(const BddHandle& relation, const std::vector<unsigned>& codes) const;
    BddHandle conjoined_vertex_parts(GateId gate) const;
    void print_all_matches(const BddHandle& matches) const;
    ShapeMatch read_match(GateId gate, unsigned gate_inputs, const std::vector<int>& values) const;

    GateMatcher& matcher_;
    const std::vector<GateId>& excluded_;
    const GateLibrary& library_;
    std::vector<BddHandle> support_;
    unsigned s_ = 0;
    unsigned m_ = 0;
    BDDCover renamed_;

    // The parts of the target holding at each vertex of its inputs: the
    // relation of a gate, universally quantified over the inputs, is the
    // conjunction of the gate's parts at those vertices.
    std::vector<uint8_t> at_vertex_;
    unsigned count_ = 0;
    std::vector<bool> weighted_;
    // The variables in the matcher's order with their pin-ordered copies.
    std::vector<std::pair<BddHandle, BddHandle>> order_;

    uint32_t overlapping_ = 0;
    bool invertible_ = false;
    bool complete_ = false;
    bool inputs_invertible_ = false;
    uint32_t rises_ = 0, falls_ = 0;  // bit i: input i
    std::vector<double> target_minterms_[4];
    // needed_width by part and avoided parts; -1 until computed.
    int needed_widths_[4][16];
    // The vertices kept apart by needs_more_cubes, by its part, avoided
    // parts and width.
    std::map<std::tuple<unsigned, unsigned, unsigned>, size_t> apart_counts_;

    bool class_prepared_ = false;
    std::string class_key_;                            // empty: no class
    std::vector<unsigned> class_order_, class_place_;  // the order, and its inverse

    ShapeMatch best_;
    double best_cost_ = 0.0;
    unsigned best_bubbles_ = 0;
};

namespace {

// The library of a matcher never prepared: it has no gates.
const GateLibrary& no_gates()
{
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
    weighted_.assign(count_, false);
    for (const BddHandle& neg : matcher_.pin_negations)
        if (!neg.is_constant())
            weighted_[neg.top_index()] = true;
    if (!matcher_.pin_inversion.is_constant())
        weighted_[matcher_.pin_inversion.top_index()] = true;
    for (unsigned p = 0; p < m_; ++p)
        order_.emplace_back(matcher_.negations[p], matcher_.pin_negations[p]);
    order_.emplace_back(matcher_.inversion, matcher_.pin_inversion);
    for (unsigned p = 0; p < m_; ++p)
        for (size_t j = 0; j < matcher_.selections[p].size(); ++j)
            order_.emplace_back(matcher_.selections[p][j], matcher_.pin_selections[p][j]);
    std::erase_if(order_, [](const auto& v) { return v.first.is_constant(); });
}

void GateMatcher::TargetSearch::prepare_screens()
{
    // Parts of the target that hold together: a gate whose own parts never
    // do (whichever way its output is taken) has no match.
    const BddHandle* target_parts[4] = {&renamed_.er_plus, &renamed_.qr_plus, &renamed_.er_minus,
                                        &renamed_.qr_minus};
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = i; j < 4; ++j)
            if (!bdd_and(*target_parts[i], *target_parts[j]).is_zero())
                overlapping_ |= 1u << (4 * i + j);
    invertible_ = !matcher_.inversion.is_constant();
    // A target whose parts pair up into ON and OFF sets, matched onto a gate
    // whose parts do so too, equals the gate's parts under the assignment;
    // on a gate of exactly s inputs that is a permutation (with negations),
    // which keeps the number of minterms of every part.
    complete_ = bdd_or(renamed_.er_plus, renamed_.qr_minus).is_one() &&
                bdd_or(renamed_.qr_plus, renamed_.er_minus).is_one();
    inputs_invertible_ = !matcher_.negations.empty() && !matcher_.negations[0].is_constant();
    // The inputs the target rises or falls with between two neighbouring
    // vertices of its ON and OFF parts.
    const uint8_t kOn = 1 | 2, kOff = 4 | 8;
    for (uint32_t v = 0; v < at_vertex_.size(); ++v)
        for (unsigned i = 0; i < s_; ++i) {
            const uint32_t u = v ^ (1u << i);
            if (!((v >> i) & 1))
                continue;
            if ((at_vertex_[v] & kOn) && (at_vertex_[u] & kOff))
                rises_ |= 1u << i;
            if ((at_vertex_[v] & kOff) && (at_vertex_[u] & kOn))
                falls_ |= 1u << i;
        }
    if (complete_) {
        const std::vector<BddHandle> x(matcher_.inputs.begin(), matcher_.inputs.begin() + s_);
        for (unsigned i = 0; i < 4; ++i)
            target_minterms_[i] = cofactor_minterms(*target_parts[i], x, inputs_invertible_);
    }
}

bool GateMatcher::TargetSearch::counts_differ(const GateTables& t) const
{
    const uint32_t kPairs = (1u << (4 * 0 + 3)) | (1u << (4 * 1 + 2));
    if (!complete_ || (t.disjoint_parts & kPairs) != kPairs)
        return false;
    for (unsigned v = 0; v < (invertible_ ? 2u : 1u); ++v) {
        bool same = true;
        for (unsigned i = 0; i < 4; ++i)
            same = same &&
                   target_minterms_[i] == t.cofactor_minterms[inputs_invertible_][v ? i ^ 2 : i];
        if (same)
            return false;
    }
    return true;
}

bool GateMatcher::TargetSearch::never_holds(uint32_t disjoint) const
{
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = i; j < 4; ++j) {
            if (!((overlapping_ >> (4 * i + j)) & 1))
                continue;
            // The inverted output exchanges ER+ with ER- and QR+ with QR-.
            const unsigned ii = i ^ 2, jj = j ^ 2;
            if (((disjoint >> (4 * i + j)) & 1) &&
                (!invertible_ || ((disjoint >> (4 * ii + jj)) & 1)))
                return true;
        }
    return false;
}

unsigned GateMatcher::TargetSearch::needed_width(unsigned k, unsigned avoided)
{
    int& known = needed_widths_[k][avoided];
    if (known >= 0)
        return static_cast<unsigned>(known);
    const uint32_t vertices = static_cast<uint32_t>(at_vertex_.size());
    std::vector<uint32_t> open, blocked;
    for (uint32_t v = 0; v < vertices; ++v) {
        if ((at_vertex_[v] >> k) & 1)
            open.push_back(v);
        if (at_vertex_[v] & avoided)
            blocked.push_back(v);
    }
    unsigned width = 0;
    for (uint32_t v : open)
        if (at_vertex_[v] & avoided)
            width = s_ + 1;
    // The cube through v that fixes the inputs of F meets no blocked vertex
    // when every blocked u differs from v on F. Masks F by size: the size of
    // the first that serves v is the fewest literals for it.
    std::vector<uint32_t> masks(vertices);
    for (uint32_t f = 0; f < vertices; ++f)
        masks[f] = f;
    std::stable_sort(masks.begin(), masks.end(), [](uint32_t a, uint32_t b) {
        return __builtin_popcount(a) < __builtin_popcount(b);
    });
    std::vector<char> taken(vertices);
    for (size_t i = 0; i < masks.size() && width <= s_ && !open.empty(); ++i) {
        const uint32_t f = masks[i];
        std::fill(taken.begin(), taken.end(), 0);
        for (uint32_t u : blocked)
            taken[u & f] = 1;
        std::erase_if(open, [&](uint32_t v) {
            if (taken[v & f])
                return false;
            width = std::max(width, static_cast<unsigned>(__builtin_popcount(f)));
            return true;
        });
    }
    known = static_cast<int>(width);
    return width;
}

bool GateMatcher::TargetSearch::needs_more_cubes(unsigned k, unsigned avoided, unsigned width,
                                                 size_t cubes)
{
    const auto key = std::make_tuple(k, avoided, width);
    if (const auto found = apart_counts_.find(key); found != apart_counts_.end())
        return found->second > cubes;
    const uint32_t vertices = static_cast<uint32_t>(at_vertex_.size());
    // For every mask F of at most `width` inputs: the values on F of the
    // avoided vertices.
    std::vector<uint32_t> masks;
    for (uint32_t f = 0; f < vertices; ++f)
        if (static_cast<unsigned>(__builtin_popcount(f)) <= width)
            masks.push_back(f);
    std::vector<std::vector<char>> taken(masks.size(), std::vector<char>(vertices, 0));
    for (uint32_t u = 0; u < vertices; ++u)
        if (at_vertex_[u] & avoided)
            for (size_t i = 0; i < masks.size(); ++i)
                taken[i][u & masks[i]] = 1;
    // Two vertices share a cube when it fixes only inputs they agree on.
    auto share_a_cube = [&](uint32_t a, uint32_t b) {
        const uint32_t agree = ~(a ^ b) & (vertices - 1);
        for (size_t i = 0; i < masks.size(); ++i)
            if ((masks[i] & ~agree) == 0 && !taken[i][a & masks[i]])
                return true;
        return false;
    };
    // Any vertices kept apart bound the count from below; taking first those
    // that the fewest such cubes go through keeps many apart (a vertex with
    // one cube shares it with no vertex outside that cube).
    std::vector<std::pair<unsigned, uint32_t>> by_cubes;
    for (uint32_t v = 0; v < vertices; ++v) {
        if (!((at_vertex_[v] >> k) & 1))
            continue;
        unsigned through = 0;
        for (size_t i = 0; i < masks.size(); ++i)
            through += taken[i][v & masks[i]] ? 0 : 1;
        by_cubes.emplace_back(through, v);
    }
    std::sort(by_cubes.begin(), by_cubes.end());
    std::vector<uint32_t> apart;
    for (const auto& entry : by_cubes) {
        const uint32_t v = entry.second;
        if (std::none_of(apart.begin(), apart.end(),
                         [&](uint32_t u) { return share_a_cube(u, v); }))
            apart.push_back(v);
    }
    apart_counts_.emplace(key, apart.size());
    return apart.size() > cubes;
}

unsigned GateMatcher::TargetSearch::fewest_bubbles(const GateTables& t) const
{
    if (t.unate == 0)
        return 0;
    // Where the target rises with input i between two neighbouring
    // vertices, a gate whose function falls with every pin needs a pin fed
    // by input i inverted; with its output inverted, the same holds where
    // the target falls.
    const uint32_t against = t.unate < 0 ? rises_ : falls_;
    const uint32_t along = t.unate < 0 ? falls_ : rises_;
    unsigned fewest = kInfeasible;
    // Without input inversion a bubble on an input cannot be had.
    if (inputs_invertible_ || against == 0)
        fewest = static_cast<unsigned>(__builtin_popcount(against));
    if (invertible_ && (inputs_invertible_ || along == 0))
        fewest = std::min(fewest, 1 + static_cast<unsigned>(__builtin_popcount(along)));
    return fewest;
}

bool GateMatcher::TargetSearch::too_narrow(const GateTables& t)
{
    // Under a match each part k of the target lies in the gate's part k over
    // the pin literals: at most as many cubes as its cover has, each of at
    // most its width, which meet none of the target's parts that the gate's
    // part k never holds with. With the
    // output inverted the gate's parts change places (k with k ^ 2).
    for (unsigned v = 0; v < (invertible_ ? 2u : 1u); ++v) {
        bool fits = true;
        for (unsigned k = 0; k < 4 && fits; ++k) {
            const unsigned g = v ? k ^ 2 : k;
            unsigned avoided = 0;
            for (unsigned j = 0; j < 4; ++j)
                if ((t.disjoint_parts >> (4 * g + (v ? j ^ 2 : j))) & 1)
                    avoided |= 1u << j;
            fits = needed_width(k, avoided) <= t.part_widths[g] &&
                   !needs_more_cubes(k, avoided, t.part_widths[g], t.part_cubes[g]);
        }
        if (fits)
            return false;
    }
    return true;
}

void GateMatcher::TargetSearch::search_gates()
{
    for (size_t g = 0; g < matcher_.gates.size(); ++g)
        if (!search_gate(g))
            break;
}

bool GateMatcher::TargetSearch::search_gate(size_t g)
{
    const GateId gate = matcher_.gates[g];
    const std::string& name = library_.name(gate);
    unsigned gate_inputs = library_.input_count(gate);
    if (gate_inputs < s_ || std::find(excluded_.begin(), excluded_.end(), gate) != excluded_.end())
        return true;
    double area = library_.class_min_area(gate);
    if (best_.gate && (area > best_cost_ || (area == best_cost_ && best_bubbles_ == 0)))
        return false;
    const GateTables& t = matcher_.tables(gate);
    // A gate that cannot improve on the best even with the fewest bubbles
    // it may take is skipped (the diagnostics of verbosity 6 tell what its
    // match costs).
    if (matcher_.skip_gates && !verbose_at(6) && best_.gate) {
        const unsigned fewest = fewest_bubbles(t);
        const double least = area + fewest * library_.costs().inverter_area;
        if (fewest == kInfeasible || least > best_cost_ ||
            (least == best_cost_ && best_bubbles_ <= fewest))
            return true;
    }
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
    matches = bdd_and(matches, matcher_.pin_validity);
    if (verbose_at(6))
        print_all_matches(matches);
    BddCheapestPaths path(weighted_);
    unsigned bubbles = path.cost(matches);
    if (bubbles == kInfeasible)
        return true;
    double cost = area + bubbles * library_.costs().inverter_area;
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

void GateMatcher::TargetSearch::prepare_class()
{
    if (class_prepared_)
        return;
    class_prepared_ = true;
    const unsigned s = s_;
    const uint32_t vertices = static_cast<uint32_t>(at_vertex_.size());
    // Per input, how often each part holds with it at 1 and at 0.
    std::vector<std::array<uint32_t, 8>> profile(s);
    for (auto& counts : profile)
        counts.fill(0);
    for (uint32_t v = 0; v < vertices; ++v)
        for (unsigned i = 0; i < s; ++i)
            for (unsigned k = 0; k < 4; ++k)
                profile[i][k + ((v >> i) & 1 ? 4 : 0)] += (at_vertex_[v] >> k) & 1;
    std::vector<unsigned> order(s);
    for (unsigned i = 0; i < s; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return profile[a] < profile[b]; });
    // Runs of equal profiles, whose orders are all tried.
    std::vector<std::pair<unsigned, unsigned>> runs;
    constexpr size_t kMaxOrders = 720;
    size_t orders = 1;
    for (unsigned j = 0; j < s;) {
        unsigned e = j + 1;
        while (e < s && profile[order[e]] == profile[order[j]])
            ++e;
        for (unsigned f = 2; f <= e - j; ++f)
            orders *= f;
        if (orders > kMaxOrders)
            return;
        if (e - j > 1)
            runs.emplace_back(j, e);
        j = e;
    }
    std::string best, table(vertices, '\0');
    std::vector<uint32_t> vertex_of(vertices, 0);
    for (;;) {
        // The table with input order[j] at place j, compared as it is built.
        bool less = best.empty(), greater = false;
        for (uint32_t w = 1; w < vertices; ++w)
            vertex_of[w] = vertex_of[w & (w - 1)] | (1u << order[__builtin_ctz(w)]);
        for (uint32_t w = 0; w < vertices && !greater; ++w) {
            table[w] = static_cast<char>(at_vertex_[vertex_of[w]]);
            if (!less && table[w] != best[w]) {
                less = table[w] < best[w];
                greater = !less;
            }
        }
        if (less) {
            best = table;
            class_order_ = order;
        }
        size_t r = 0;
        while (r < runs.size() && !std::next_permutation(order.begin() + runs[r].first,
                                                         order.begin() + runs[r].second))
            ++r;
        if (r == runs.size())
            break;
    }
    class_key_ = static_cast<char>(s) + best;
    class_place_.assign(s, 0);
    for (unsigned j = 0; j < s; ++j)
        class_place_[class_order_[j]] = j;
}

BddHandle GateMatcher::TargetSearch::relation_of(GateId gate)
{
    if (!matcher_.skip_gates)
        return conjoined_vertex_parts(gate);
    prepare_class();
    if (class_key_.empty())
        return conjoined_vertex_parts(gate);
    auto& kept = matcher_.tables(gate).relations;
    if (const auto found = kept.find(class_key_); found != kept.end()) {
        // Input i here is at the place where the kept target had its input
        // order[place].
        const size_t bits = matcher_.pin_selections.empty() ? 0 : matcher_.pin_selections[0].size();
        std::vector<unsigned> codes(size_t{1} << bits);
        for (unsigned c = 0; c < codes.size(); ++c)
            codes[c] = c < s_ ? found->second.order[class_place_[c]] : c;
        return renamed_codes(found->second.relation, codes);
    }
    BddHandle relation = conjoined_vertex_parts(gate);
    constexpr size_t kMaxKeptRelations = 4096;
    if (kept.size() < kMaxKeptRelations)
        kept.emplace(class_key_, GateTables::KeptRelation{relation, class_order_});
    return relation;
}

BddHandle GateMatcher::TargetSearch::renamed_codes(const BddHandle& relation,
                                                   const std::vector<unsigned>& codes) const
{
    bool same = true;
    for (unsigned c = 0; c < codes.size(); ++c)
        same = same && codes[c] == c;
    if (same || relation.is_constant())
        return relation;
    std::vector<BddHandle> vector;
    for (unsigned v = 0; v < count_; ++v)
        vector.push_back(BddHandle::variable(v));
    for (const std::vector<BddHandle>& bits : matcher_.pin_selections) {
        // Bit j of the new code: the codes whose image has it set.
        std::vector<BddHandle> images(bits.size(), BddHandle::constant(false));
        for (unsigned c = 0; c < codes.size(); ++c) {
            BddHandle selected = BddHandle::constant(true);
            for (size_t j = 0; j < bits.size(); ++j)
                selected = bdd_and(selected, (c >> j) & 1 ? bits[j] : bdd_not(bits[j]));
            for (size_t j = 0; j < bits.size(); ++j)
                if ((codes[c] >> j) & 1)
                    images[j] = bdd_or(images[j], selected);
        }
        for (size_t j = 0; j < bits.size(); ++j)
            vector[bits[j].top_index()] = images[j];
    }
    return bdd_vector_compose(relation, vector);
}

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
            conjoined.push_back(parts[k].node());
            matches = bdd_and(matches, parts[k]);
        }
    }
    return matches;
}

void GateMatcher::TargetSearch::print_all_matches(const BddHandle& matches) const
{
    std::vector<BddHandle> back;
    for (unsigned v = 0; v < count_; ++v)
        back.push_back(BddHandle::variable(v));
    for (const auto& [variable, pin_copy] : order_)
        back[pin_copy.top_index()] = variable;
    print_verbose(6, "\nBDD for all matches: %s",
                  bdd_to_string(bdd_vector_compose(matches, back)).c_str());
}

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

GateMatch GateMatcher::TargetSearch::finish(Shape shape)
{
    GateMatch found = to_match(best_);
    if (verbose_at(5)) {
        if (!found.gate)
            print_verbose(5, "\nNo match found");
        else
            print_verbose(5, "\nBest match: %s", found.to_string(library_).c_str());
    } else {
        if (matcher_.shapes_.size() >= kMaxKeptShapes)
            matcher_.shapes_.clear();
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
