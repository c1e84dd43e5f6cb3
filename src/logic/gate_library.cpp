#include "logic/gate_library.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "logic/cover_expression.h"
#include "logic/cover_families.h"
#include "logic/cover_operations.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "runtime/temp_files.h"
#include "sis/library.h"
#include "sis/lifecycle.h"
#include "sis/network.h"
#include "sis/pla.h"

namespace {

const char* const kWireName = "**wire**";

uint64_t g_generation = 0;
std::unordered_map<std::string, CoverQuad> g_covers;

CoverQuad compute_gate_covers(const std::string& name);

LibGate* find_gate(const std::string& name)
{
    Library* library = lib_get_library();
    return library ? lib_get_gate(library, name) : nullptr;
}

LibGate* smallest_gate(const std::string& equation)
{
    Library* library = lib_get_library();
    if (!library)
        return nullptr;
    LibGate* gate = lib_choose_smallest_gate(library, equation, LATCH_COMBINATIONAL);
    return gate ? gate : lib_choose_smallest_gate(library, equation, LATCH_ASYNCH);
}

// Clocked cells (transparent latches, flip-flops) and latches of unknown
// type have no place in an asynchronous circuit.
bool usable_type(const LibGate* gate)
{
    return lib_gate_type(gate) == LATCH_COMBINATIONAL || lib_gate_type(gate) == LATCH_ASYNCH;
}

unsigned inputs_of(const LibGate* gate)
{
    int n = lib_gate_num_in(gate) - (lib_gate_latch_pin(gate) >= 0 ? 1 : 0);
    return n > 0 ? static_cast<unsigned>(n) : 0;
}

// Reads the GENLIB text of `in` into the current library; false after a
// reported error.
bool read_genlib(FILE* in, const std::string& name)
{
    FILE* mid = create_temp_file();
    if (!mid) {
        std::fclose(in);
        return false;
    }
    std::string where;
    if (!genlib_parse(in, mid, name, 1, &where)) {
        if (where.empty())
            where = eqn_read_error();
        report_error("incorrect syntax of " + name + (where.empty() ? "" : "\n" + where));
        std::fclose(in);
        std::fclose(mid);
        return false;
    }
    std::fclose(in);
    std::fflush(mid);
    std::rewind(mid);
    bool ok = read_library(mid, 1, 0);
    std::fclose(mid);
    if (!ok) {
        report_error("incorrect syntax of " + name);
        return false;
    }
    return true;
}

}  // namespace

std::string gate_missing_message(const std::string& name)
{
    return "the gate \"" + name + "\" is not in the library";
}

GateLibraryCosts load_gate_library(const char* file_name)
{
    ++g_generation;
    g_covers.clear();
    if (lib_get_library())
        lib_free_library();

    std::string name;
    FILE* in = nullptr;
    if (!file_name) {
        name = "internal_gate_library";
        in = create_temp_file();
        if (in) {
            std::fputs(internal_gate_library, in);
            std::fflush(in);
            std::rewind(in);
        }
    } else {
        name = file_name;
        in = std::fopen(file_name, "r");
    }
    if (!in) {
        report_error("cannot open \"" + name + "\" for input");
        return {};
    }
    if (!read_genlib(in, name))
        return {};

    if (!library_gate_for_function("o=0;"))
        report_error(gate_missing_message("const0"));
    if (!library_gate_for_function("o=1;"))
        report_error(gate_missing_message("const1"));

    std::optional<std::string> buffer, inverter;
    for (LibClass* cls : lib_gen_classes(lib_get_library())) {
        for (LibGate* gate : lib_class_gates(cls)) {
            if (inputs_of(gate) != 1 || lib_gate_name(gate) == kWireName || !usable_type(gate))
                continue;
            const CoverQuad& quad = gate_covers(lib_gate_name(gate));
            bool is_buffer = quad.er_plus.size() > 0 && quad.er_plus.cubes[0].get(0) == 1;
            std::optional<std::string>& best = is_buffer ? buffer : inverter;
            std::optional<std::string> candidate = lib_gate_name(gate);
            if (gate_is_preferable(candidate, best))
                best = candidate;
        }
    }
    if (!buffer)
        report_error(gate_missing_message("buffer"));
    if (!inverter)
        report_error(gate_missing_message("inverter"));

    static const char* const kTwoInput[] = {"o=i1+i2;",    "o=!(i1+i2);",  "o=i1*i2;",
                                            "o=!(i1*i2);", "o=!(!i1+i2);", "o=!(!i1*i2);"};
    bool two_input = false;
    for (const char* equation : kTwoInput)
        if (smallest_gate(equation)) {
            two_input = true;
            break;
        }
    if (!two_input)
        report_error(gate_missing_message("[n]or2[_1]/[n]and2[_1]"));

    if (run_stopped())
        return {};

    double inverter_area = gate_class_min_area(*inverter);
    LibGate* two = smallest_gate("o=!(i1*i2);");
    if (!two)
        two = smallest_gate("o=!(i1+i2);");
    double per_literal =
        two ? gate_class_min_area(lib_gate_name(two)) - inverter_area : inverter_area * 0.5;
    // Both divide the costs of decomposition: a library that makes either
    // non-positive cannot be used.
    if (inverter_area <= 0.0) {
        report_error("the inverter \"" + *inverter + "\" has no positive area");
        return {};
    }
    if (per_literal <= 0.0) {
        report_error("the library gives no positive area per literal");
        return {};
    }
    GateLibraryCosts costs;
    costs.cheapest_buffer = buffer;
    costs.cheapest_inverter = inverter;
    costs.inverter_area = inverter_area;
    costs.area_per_literal = per_literal;
    costs.area_offset = inverter_area - per_literal > 0.0 ? inverter_area - per_literal : 0.0;
    return costs;
}

std::optional<std::string> library_gate_for_function(const std::string& equation)
{
    LibGate* gate = smallest_gate(equation);
    if (!gate)
        return std::nullopt;
    return lib_gate_name(lib_class_gates(lib_gate_class(gate)).front());
}

double gate_class_min_area(const std::string& name)
{
    LibGate* gate = find_gate(name);
    double area = lib_gate_area(gate);
    for (const LibGate* other : lib_class_gates(lib_gate_class(gate)))
        area = std::min(area, lib_gate_area(other));
    return area;
}

bool gate_is_sequential(const std::string& name)
{
    LibGate* gate = find_gate(name);
    return !gate || lib_gate_type(gate) != LATCH_COMBINATIONAL;
}

unsigned gate_input_count(const std::string& name)
{
    LibGate* gate = find_gate(name);
    return gate ? inputs_of(gate) : 0;
}

std::string gate_input_pin_name(const std::string& name, unsigned k)
{
    const LibGate* gate = find_gate(name);
    if (!gate)
        return std::string();
    int pin = static_cast<int>(k);
    const int latch = lib_gate_latch_pin(gate);
    if (latch >= 0 && pin >= latch)
        ++pin;
    return pin < lib_gate_num_in(gate) ? lib_gate_pin_name(gate, pin, 1) : std::string();
}

std::string gate_output_pin_name(const std::string& name)
{
    const LibGate* gate = find_gate(name);
    return gate ? lib_gate_pin_name(gate, 0, 0) : std::string();
}

bool gate_is_preferable(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (!a)
        return false;
    if (!b)
        return true;
    LibGate* ga = find_gate(*a);
    LibGate* gb = find_gate(*b);
    double area_a = ga ? lib_gate_area(ga) : 0.0;
    double area_b = gb ? lib_gate_area(gb) : 0.0;
    if (area_a != area_b)
        return area_a < area_b;
    bool seq_a = gate_is_sequential(*a), seq_b = gate_is_sequential(*b);
    if (seq_a != seq_b)
        return !seq_a;
    return *a < *b;
}

std::vector<std::string> library_gate_names(const GateLibraryCosts& costs, bool use_latches,
                                            unsigned input_limit)
{
    std::vector<std::string> names;
    if (Library* library = lib_get_library()) {
        for (LibClass* cls : lib_gen_classes(library))
            for (LibGate* gate : lib_class_gates(cls)) {
                const std::string& name = lib_gate_name(gate);
                if (name == kWireName || !usable_type(gate) ||
                    (!use_latches && lib_gate_type(gate) != LATCH_COMBINATIONAL) ||
                    inputs_of(gate) > input_limit)
                    continue;
                // A later cell of the same name is not reachable by its name.
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
    }
    if (input_limit != 0)
        for (const auto* extra : {&costs.cheapest_buffer, &costs.cheapest_inverter})
            if (*extra && std::find(names.begin(), names.end(), **extra) == names.end())
                names.push_back(**extra);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return gate_is_preferable(a, b); });
    return names;
}

uint64_t gate_library_generation()
{
    return g_generation;
}

const CoverQuad& gate_covers(const std::string& name)
{
    auto found = g_covers.find(name);
    if (found == g_covers.end())
        found = g_covers.emplace(name, compute_gate_covers(name)).first;
    return found->second;
}

namespace {

CoverQuad compute_gate_covers(const std::string& name)
{
    LibGate* gate = find_gate(name);
    LibClass* cls = lib_gate_class(gate);
    const SisNetwork* network = lib_class_network(cls);
    SisNode* node = network_last_internal_node(*network);
    node_function_t function = node ? node_function(node) : NODE_UNDEFINED;
    if (function == NODE_0)
        return CoverQuad(CubeList(0), CubeList(0), CubeList(0, true), CubeList(0, true));
    if (function == NODE_1)
        return CoverQuad(CubeList(0, true), CubeList(0, true), CubeList(0), CubeList(0));

    PlaPtr pla = network_to_pla(*network);
    uint32_t n = static_cast<uint32_t>(pla->input_labels.size());
    CubeList on = espresso_to_cover(*pla->on);
    TernaryVector r0(n);
    for (uint32_t i = 0; i < n; ++i)
        r0.set(i, 2);
    TernaryVector r1 = r0;
    // The class network is its first gate's: take the latch pin's name there.
    const LibGate* first = lib_class_gates(cls).front();
    int latch_pin = lib_gate_latch_pin(first);
    if (latch_pin >= 0) {
        std::string pin = lib_gate_pin_name(first, latch_pin, 1);
        for (uint32_t i = 0; i < n; ++i)
            if (pla->input_labels[i] == pin) {
                r0.set(i, 0);
                r1.set(i, 1);
            }
    }
    discard_pla(pla);
    setdown_cube();
    define_cube_size(20);
    define_cube_size(static_cast<int>(n));

    CubeList off = cover_complement(on);
    auto minimised = [](const CubeList& x) { return cover_minimise(x, cover_complement(x)); };
    CubeList qr_minus = minimised(cover_cofactor(off, r0));
    CubeList er_minus = minimised(cover_cofactor(off, r1));
    CubeList qr_plus = minimised(cover_cofactor(on, r1));
    CubeList er_plus = minimised(cover_cofactor(on, r0));
    return CoverQuad(std::move(er_plus), std::move(qr_plus), std::move(er_minus),
                     std::move(qr_minus));
}

}  // namespace

std::optional<TernaryVector> cube_cofactor(const TernaryVector& cube,
                                           const TernaryVector& restriction)
{
    uint32_t n = cube.variable_count();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i)
        kept += restriction.get(i) == 2 ? 1 : 0;
    TernaryVector result(kept);
    uint32_t next = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t c = cube.get(i), r = restriction.get(i);
        if (r == 2)
            result.set(next++, c);
        else if (c != 2 && c != r)
            return std::nullopt;
    }
    return result;
}

CubeList cover_cofactor(const CubeList& cover, const TernaryVector& restriction)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < restriction.variable_count(); ++i)
        kept += restriction.get(i) == 2 ? 1 : 0;
    CubeList result(kept);
    for (const TernaryVector& cube : cover.cubes)
        if (std::optional<TernaryVector> part = cube_cofactor(cube, restriction))
            result.cubes.push_back(std::move(*part));
    return result;
}
