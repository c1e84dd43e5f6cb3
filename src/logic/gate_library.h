#pragma once
// The gate library of decomposition: loading (a GENLIB file or the built-in
// text) with its checks, the cheapest buffer and inverter, the linear area
// model, and the gate lookups.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boolean/cube_list.h"
#include "logic/bdd_cover.h"

struct Library;
struct LibGate;

// A gate of a library: its index in the library's cell order.
using GateId = uint32_t;

// What a load derives from the library: the preferred single-input gates
// and the linear area model (literals * area_per_literal + area_offset) of
// functions not yet mapped. Unset / -1.0 unless the load succeeded.
struct GateLibraryCosts {
    std::optional<GateId> cheapest_buffer;
    std::optional<GateId> cheapest_inverter;
    double inverter_area = -1.0;  // smallest area of the inverter's class
    double area_per_literal = -1.0;
    double area_offset = -1.0;

    bool is_buffer(std::optional<GateId> gate) const
    {
        return cheapest_buffer && gate == cheapest_buffer;
    }
    bool is_inverter(std::optional<GateId> gate) const
    {
        return cheapest_inverter && gate == cheapest_inverter;
    }
};

// A loaded library: its gates grouped in function classes, the covers of
// their functions and what the load derived. Names are looked up as the
// first cell of that name, and every id the library hands out is such a
// first cell: its ids and names correspond one to one. Empty (no gates,
// costs unset) by default and after a failed load.
class GateLibrary {
public:
    GateLibrary();
    ~GateLibrary();
    GateLibrary(GateLibrary&&) noexcept;
    GateLibrary& operator=(GateLibrary&&) noexcept;

    const GateLibraryCosts& costs() const { return costs_; }
    // Distinguishes loads: what is derived from a library's gates is valid
    // for the library of the same serial.
    uint64_t serial() const { return serial_; }

    std::optional<GateId> find(std::string_view name) const;
    const std::string& name(GateId gate) const;
    // Smallest area in the gate's function class.
    double class_min_area(GateId gate) const { return class_min_area_[gate]; }
    // False only for a combinational gate.
    bool is_sequential(GateId gate) const;
    // Inputs of the gate without its latch pin.
    unsigned input_count(GateId gate) const { return input_count_[gate]; }
    // Name of input pin k in the order of covers() (the latch pin skipped)
    // and of the output pin.
    std::string input_pin_name(GateId gate, unsigned k) const;
    std::string output_pin_name(GateId gate) const;
    // ER+, QR+, ER-, QR- of the gate's function over its pins (latch pin
    // removed); computed once per gate.
    const CoverQuad& covers(GateId gate) const;
    const LibGate& kit_gate(GateId gate) const;

    // Strict preference order: area, then combinational first, then name;
    // none is the least preferable.
    bool is_preferable(std::optional<GateId> a, std::optional<GateId> b) const;
    // The gate of the function class implementing the equation ("o=i1*i2;"):
    // combinational gates first, then asynchronous latches.
    std::optional<GateId> gate_for_function(const std::string& equation) const;
    // Usable gates, most preferable first: combinational gates and, with
    // `use_latches`, asynchronous latches ("**wire**" and clocked cells
    // never); with a limit above 0 the cheapest buffer and inverter are
    // always among them.
    std::vector<GateId> gates(bool use_latches, unsigned input_limit) const;

private:
    friend GateLibrary load_gate_library(const char* file_name);
    explicit GateLibrary(std::unique_ptr<Library> library);
    const LibGate* smallest_gate(const std::string& equation) const;
    // The checks and costs of load_gate_library; problems are reported.
    void check_constant_gates() const;
    // The preferable single-input gates of each phase, reported when there
    // is none.
    void find_buffer_and_inverter(std::optional<GateId>& buffer,
                                  std::optional<GateId>& inverter) const;
    void check_two_input_gates() const;
    // False when the library's areas give no positive costs.
    bool set_costs(std::optional<GateId> buffer, GateId inverter);
    // The id of the cell: the first cell of its name.
    GateId id_of(const LibGate* gate) const;

    std::unique_ptr<Library> library_;
    uint64_t serial_ = 0;
    std::unordered_map<std::string_view, GateId> by_name_;
    std::vector<double> class_min_area_;
    std::vector<unsigned> input_count_;
    mutable std::vector<std::optional<CoverQuad>> covers_;
    GateLibraryCosts costs_;
};

// The built-in library's GENLIB text.
extern const char* const internal_gate_library;

// Loads the library of the file (null: the built-in one) and checks it;
// problems are reported as errors and give an empty library.
GateLibrary load_gate_library(const char* file_name);
// Whether the library file can be read, looked at without opening it (a
// FIFO keeps its text for the load): a missing file, or one that cannot be
// read, is reported as the error of the load, a directory as not readable.
bool gate_library_readable(const std::string& file_name);

std::string gate_missing_message(const std::string& name);

// The cube restricted to the don't-care positions of the restriction; none
// when they contradict.
std::optional<TernaryVector> cube_cofactor(const TernaryVector& cube,
                                           const TernaryVector& restriction);
CubeList cover_cofactor(const CubeList& cover, const TernaryVector& restriction);
