#pragma once
// Boolean matching of a function onto the gates of a list, with inverted
// inputs and output, through one symbolic relation per gate.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "logic/bdd_cover.h"
#include "logic/gate_library.h"

struct GateMatch {
    std::optional<GateId> gate;              // none: no match
    std::vector<BddHandle> input_functions;  // per pin, latch pin excluded
    bool output_inverted = false;

    GateMatch() = default;
    explicit GateMatch(GateId gate_);
    GateMatch(const GateMatch&) = default;
    GateMatch& operator=(const GateMatch&) = default;
    GateMatch(GateMatch&&) noexcept = default;
    GateMatch& operator=(GateMatch&&) noexcept = default;

    std::string to_string(const GateLibrary& library) const;
};

// Inverted output plus complemented non-constant pin functions.
unsigned match_bubble_count(const GateMatch& match);
// Class area of the gate plus one inverter per bubble.
double match_cost(const GateMatch& match, const GateLibrary& library);

// Item i selected by the binary code of i on the selectors (bit j on
// selector j); codes of k or more select items of the right part.
BddHandle bdd_selector_mux(const std::vector<BddHandle>& items, unsigned k,
                           const std::vector<BddHandle>& selectors);

struct GateMatcher {
    unsigned next_variable = 0;
    std::vector<GateId> gates;  // of the library
    // Gates that cannot match a target are skipped before their relation
    // is built, and a relation built for a target serves the targets that
    // differ from it by a permutation of the inputs; off, every gate is
    // searched (as at verbosity 7) and every relation built from its target,
    // to check that neither changes a match.
    bool skip_gates = true;
    const GateLibrary* library = nullptr;
    unsigned max_inputs = 0;
    std::vector<BddHandle> inputs;
    std::vector<std::vector<BddHandle>> selections;
    std::vector<BddHandle> negations;
    BddHandle inversion;
    BddHandle s_er_plus, s_qr_plus, s_er_minus, s_qr_minus;

    // Allocates the variables from index 0 for the stored gates of the
    // library (which must outlive the matches); the gates' relations are
    // built when a match first needs them.
    void prepare(const GateLibrary& gate_library, bool inputs_invertible, bool output_invertible);
    // Fresh selection variables of one pin (to `selection`); the multiplexer
    // over the inputs.
    BddHandle new_selection(std::vector<BddHandle>& selection);
    // ER+, QR+, ER-, QR- of the gate (output inversion applied) over the
    // pin-ordered copies of the selection and negation variables, with the
    // pins fed by a target of s inputs at the vertex (bit i: input i) and the
    // rest tied (x_s to 0, the rest to 1).
    const std::array<BddHandle, 4>& vertex_parts(GateId gate, unsigned s, unsigned vertex);

    // The same variables (indices of negations, inversion and selections)
    // ordered pin by pin: inversion, then per pin its negation and
    // selection. Matches are built in this order, where their BDDs stay
    // small, and read in the order above.
    std::vector<BddHandle> pin_negations;
    BddHandle pin_inversion;
    std::vector<std::vector<BddHandle>> pin_selections;
    BddHandle pin_validity;

private:
    struct GateTables {
        uint32_t disjoint_parts = 0;  // bit 4i+j: parts i and j never hold together
        // 1: a combinational gate whose function rises with every pin, -1:
        // one whose function falls with every pin, 0: any other gate.
        int unate = 0;
        // Per part: the most literals of a cube of its cover over the pins,
        // and the number of cubes.
        unsigned part_widths[4] = {0, 0, 0, 0};
        size_t part_cubes[4] = {0, 0, 0, 0};
        // Per part: the earlier part it equals (bit 2 clear) or negates (bit
        // 2 set), or itself where it is neither; composed with the pins'
        // functions it stays so.
        unsigned part_source[4] = {0, 1, 2, 3};
        // Per part over the gate's inputs: the minterms with each input at 1,
        // sorted, as such and taken either way (invertible inputs).
        std::vector<double> cofactor_minterms[2][4];
        // By target support size, then vertex; empty until built.
        std::vector<std::vector<std::array<BddHandle, 4>>> vertex_parts;
        // Relations built for a target, by its class (see
        // TargetSearch::prepare_class), with the transform that took the
        // target to the class's table: another target of the class has the
        // same relation with the pins' inputs, negations and the output
        // renamed.
        struct KeptRelation {
            BddHandle relation;
            std::vector<unsigned> order;
            uint32_t negated = 0;
            bool inverted = false;
        };
        std::unordered_map<std::string, KeptRelation> relations;
    };
    // The relations depend only on the gate, m and the two flags: they stay
    // valid across prepare() calls that keep those (and the library).
    struct Key {
        unsigned m = 0;
        bool inputs_invertible = false, output_invertible = false;
        uint64_t library = 0;  // its serial
        bool operator==(const Key&) const = default;
    };
    Key key_;
    bool prepared_ = false;
    std::unordered_map<GateId, GateTables> tables_;
    // Pin functions by target support size, then vertex; empty until built.
    std::vector<std::vector<std::vector<BddHandle>>> pins_;

    // The best match of a target depends only on the target renamed onto
    // the inputs (and the gates left out): kept by that, as each pin's code
    // (below the support size a target input, at it the constant 0, above
    // it 1) with its negation.
    struct ShapeMatch {
        std::optional<GateId> gate;  // none: no match
        std::vector<std::pair<unsigned, bool>> pins;
        bool inverted = false;
    };
    struct Shape {
        std::array<int, 4> nodes;
        std::vector<GateId> excluded;
        bool operator==(const Shape&) const = default;
    };
    struct ShapeHash {
        size_t operator()(const Shape& shape) const;
    };
    struct KeptShape {
        BDDCover renamed;  // keeps the key's nodes alive
        ShapeMatch match;
    };
    static constexpr size_t kMaxKeptShapes = size_t{1} << 16;
    std::unordered_map<Shape, KeptShape, ShapeHash> shapes_;

    GateTables& tables(GateId gate);
    // One target's search over the gates.
    class TargetSearch;
    friend GateMatch match_function_to_gates(GateMatcher& matcher, const BDDCover& target,
                                             const std::vector<GateId>& excluded);
};

// The cheapest match of the target among the matcher's gates, or an empty one.
GateMatch match_function_to_gates(GateMatcher& matcher, const BDDCover& target);
// The same among the gates that are not excluded.
GateMatch match_function_to_gates(GateMatcher& matcher, const BDDCover& target,
                                  const std::vector<GateId>& excluded);
