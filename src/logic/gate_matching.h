#pragma once
// Boolean matching of a function onto the gates of a list, with inverted
// inputs and output, through one symbolic relation per gate.
#include <string>
#include <vector>

#include "logic/bdd_cover.h"

struct GateMatch {
    std::string gate_name;                   // empty: no match
    std::vector<BddHandle> input_functions;  // per pin, latch pin excluded
    bool output_inverted = false;

    GateMatch() = default;
    explicit GateMatch(const std::string& gate);
    GateMatch(const GateMatch&) = default;
    GateMatch& operator=(const GateMatch&) = default;
    GateMatch(GateMatch&&) noexcept = default;
    GateMatch& operator=(GateMatch&&) noexcept = default;

    std::string to_string() const;
};

// Inverted output plus complemented non-constant pin functions.
unsigned match_bubble_count(const GateMatch& match);
// Class area of the gate plus one inverter per bubble.
double match_cost(const GateMatch& match);

// Item i selected by the binary code of i on the selectors (bit j on
// selector j); codes of k or more select items of the right part.
BddHandle bdd_selector_mux(const std::vector<BddHandle>& items, unsigned k, const std::vector<BddHandle>& selectors);

struct GateMatcher {
    unsigned next_variable = 0;
    std::vector<std::string> gate_names;
    unsigned max_inputs = 0;
    std::vector<BddHandle> relations;
    std::vector<BddHandle> inputs;
    std::vector<std::vector<BddHandle>> selections;
    BddHandle validity;
    std::vector<BddHandle> negations;
    BddHandle inversion;
    BddHandle s_er_plus, s_qr_plus, s_er_minus, s_qr_minus;

    // Builds the relations of the stored gate names, allocating variables
    // from index 0.
    void prepare(bool inputs_invertible, bool output_invertible);
    // Fresh selection variables of one pin (to `selection`); the multiplexer
    // over the inputs.
    BddHandle new_selection(std::vector<BddHandle>& selection);
};

// The cheapest match of the target among the matcher's gates, or an empty one.
GateMatch match_function_to_gates(GateMatcher& matcher, const BDDCover& target);
