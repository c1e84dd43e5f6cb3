#pragma once
// The gate library of decomposition: loading (a GENLIB file or the built-in
// text) with its checks, the cheapest buffer and inverter, the linear area
// model, and the gate lookups.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boolean/cube_list.h"
#include "logic/bdd_cover.h"

// What a load derives from the library: the preferred single-input gates
// and the linear area model (literals * area_per_literal + area_offset) of
// functions not yet mapped. Unset / -1.0 unless the load succeeded.
struct GateLibraryCosts {
    std::optional<std::string> cheapest_buffer;
    std::optional<std::string> cheapest_inverter;
    double inverter_area = -1.0;  // smallest area of the inverter's class
    double area_per_literal = -1.0;
    double area_offset = -1.0;

    bool is_buffer(const std::string& gate) const
    {
        return cheapest_buffer && gate == *cheapest_buffer;
    }
    bool is_inverter(const std::string& gate) const
    {
        return cheapest_inverter && gate == *cheapest_inverter;
    }
};

// The built-in library's GENLIB text.
extern const char* const internal_gate_library;

// Loads the library of the file (null: the built-in one) and checks it;
// problems are reported as errors. Returns what the load derives.
GateLibraryCosts load_gate_library(const char* file_name);

std::string gate_missing_message(const std::string& name);

// A gate of the function class implementing the equation ("o=i1*i2;"):
// combinational gates first, then asynchronous latches.
std::optional<std::string> library_gate_for_function(const std::string& equation);
// Smallest area in the named gate's function class.
double gate_class_min_area(const std::string& name);
// False only for a combinational library gate.
bool gate_is_sequential(const std::string& name);
// Inputs of the gate without its latch pin (0 for a name not in the library).
unsigned gate_input_count(const std::string& name);
// Name of input pin k in the order of gate_covers (the latch pin skipped) and
// of the output pin; empty for a name not in the library.
std::string gate_input_pin_name(const std::string& name, unsigned k);
std::string gate_output_pin_name(const std::string& name);
// Strict preference order: area, then combinational first, then name.
bool gate_is_preferable(const std::optional<std::string>& a, const std::optional<std::string>& b);
// Usable gates, most preferable first, each name once: combinational gates
// and, with `use_latches`, asynchronous latches ("**wire**" and clocked
// cells never); with a limit above 0 the cheapest buffer and inverter are
// always among them.
std::vector<std::string> library_gate_names(const GateLibraryCosts& costs, bool use_latches,
                                            unsigned input_limit);

// ER+, QR+, ER-, QR- of the gate's function over its pins (latch pin
// removed); computed once per gate and load.
const CoverQuad& gate_covers(const std::string& name);
// Counts the loads: what is derived from the library's gates is valid while
// it does not change.
uint64_t gate_library_generation();

// The cube restricted to the don't-care positions of the restriction; none
// when they contradict.
std::optional<TernaryVector> cube_cofactor(const TernaryVector& cube,
                                           const TernaryVector& restriction);
CubeList cover_cofactor(const CubeList& cover, const TernaryVector& restriction);
