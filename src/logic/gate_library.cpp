/*
 * Loads a GENLIB cell library through the SIS routines and answers queries about its cells by
 * GateId, the index of a cell in the loaded library. load_gate_library parses the text, builds the
 * GateLibrary, checks that the basic cells exist and derives the area costs, giving back an empty
 * library on failure. Names, areas and input counts are tabulated at construction, while the set
 * and reset covers of a cell are computed on first request and kept. The costs must be set before
 * gates() can add the cheapest buffer and inverter to its list.
 */
#include "logic/gate_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <unordered_map>

#include "logic/cover_expression.h"
#include "logic/cover_families.h"
#include "logic/cover_operations.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "sis/library.h"
#include "sis/lifecycle.h"
#include "sis/network.h"
#include "sis/pla.h"

namespace {

// A cell of this name is passed over in the buffer and inverter search and in the listing of
// gates().
const char* const kWireName = "**wire**";

// Clocked cells (transparent latches, flip-flops) and latches of unknown
// type have no place in an asynchronous circuit.
bool usable_type(const LibGate* gate)
{
    return lib_gate_type(gate) == LATCH_COMBINATIONAL || lib_gate_type(gate) == LATCH_ASYNCH;
}

unsigned inputs_of(const LibGate* gate)
{
    // The latch pin counts among the SIS inputs but carries the cell's own state, so it is taken
    // off: a latch with three pins, one of them the latch pin, has two inputs.
    int n = lib_gate_num_in(gate) - (lib_gate_latch_pin(gate) >= 0 ? 1 : 0);
    return n > 0 ? static_cast<unsigned>(n) : 0;
}

// The library of the GENLIB text of `in` (closed here), or of the built-in
// text when `in` is null; null after a reported error.
std::unique_ptr<Library> read_genlib(FILE* in, const std::string& name)
{
    std::vector<GateRecord> records;
    std::string where;
    bool parsed = in ? genlib_parse(in, &records, &where)
                     : genlib_parse_text(internal_gate_library, &records, &where);
    if (in)
        std::fclose(in);
    if (!parsed) {
        // The parser may fail without giving a position; the equation reader's message is used
        // then.
        if (where.empty())
            where = eqn_read_error();
        report_error("incorrect syntax of " + name + (where.empty() ? "" : "\n" + where));
        return nullptr;
    }
    // Text that parses can still fail to build, so this second failure is reported separately,
    // without a position.
    std::unique_ptr<Library> library = build_library(records);
    if (!library)
        report_error("incorrect syntax of " + name);
    return library;
}

// Splits the cell's function by its present output, the latch pin. The ON cover with that pin at 0
// says when the output rises, at 1 when it stays high; the OFF cover gives falling at 1 and
// staying low at 0. For o = a b + q (a + b) with latch pin q: er_plus is a b, qr_plus is a + b,
// er_minus is a' b' and qr_minus is a' + b'.
CoverQuad compute_gate_covers(const LibGate* gate)
{
    LibClass* cls = lib_gate_class(gate);
    const SisNetwork* network = lib_class_network(cls);
    SisNode* node = network_last_internal_node(*network);
    node_function_t function = node ? node_function(node) : NODE_UNDEFINED;
    // Constants return early with covers over no variables, which single_input_phase uses to
    // recognise them.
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
    // Without a latch pin both restrictions stay all 2, so the rising and staying covers of a
    // combinational cell agree.
    TernaryVector r1 = r0;
    // The class network is its first gate's: take the latch pin's name there.
    const LibGate* first = lib_class_gates(cls).front();
    int latch_pin = lib_gate_latch_pin(first);
    if (latch_pin >= 0) {
        std::string pin = lib_gate_pin_name(first, latch_pin, 1);
        // The pin is matched by label because its position among the PLA inputs need not be its
        // pin number.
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

    // The complement is taken over all variables, the latch pin included, before the cofactors
    // remove that pin.
    CubeList off = cover_complement(on);
    auto minimised = [](const CubeList& x) { return cover_minimise(x, cover_complement(x)); };
    CubeList qr_minus = minimised(cover_cofactor(off, r0));
    CubeList er_minus = minimised(cover_cofactor(off, r1));
    CubeList qr_plus = minimised(cover_cofactor(on, r1));
    CubeList er_plus = minimised(cover_cofactor(on, r0));
    return CoverQuad(std::move(er_plus), std::move(qr_plus), std::move(er_minus),
                     std::move(qr_minus));
}

// The value a single-input cell's output takes when its input rises from
// the cell's quiescent 0: 1 for a buffer, 0 for an inverter; none for a
// cell whose output does not follow its input, such as a constant cell
// that declares an input it does not use (O=CONST1+a, O=a+!a) or a latch
// that only holds its state. Such a cell stays in the library for what its
// function is, but it is neither the buffer nor the inverter.
std::optional<uint32_t> single_input_phase(const CoverQuad& quad)
{
    const CubeList& rising = quad.er_plus;
    if (rising.variable_count == 0 || rising.size() == 0)
        return std::nullopt;
    // With one variable a minimal cover is a single cube, so the first one decides: 1 for o=a, 0
    // for o=!a, 2 for o=a+!a.
    const uint32_t value = rising.cubes[0].get(0);
    if (value == 2)
        return std::nullopt;
    return value;
}

}  // namespace

GateLibrary::GateLibrary() = default;
GateLibrary::~GateLibrary() = default;
GateLibrary::GateLibrary(GateLibrary&&) noexcept = default;
GateLibrary& GateLibrary::operator=(GateLibrary&&) noexcept = default;

// The library must not be null. Each table is indexed by GateId, so the order of library_->gates
// must not change afterwards.
GateLibrary::GateLibrary(std::unique_ptr<Library> library) : library_(std::move(library))
{
    // The counter is shared by all loads and atomic, so libraries built on different threads get
    // different serials, starting at 1.
    static std::atomic<uint64_t> loads{0};
    serial_ = ++loads;
    const size_t count = library_->gates.size();
    class_min_area_.resize(count);
    input_count_.resize(count);
    covers_.resize(count);
    for (GateId id = 0; id < count; ++id) {
        const LibGate* gate = library_->gates[id].get();
        // emplace keeps the first cell when names repeat; id_of and find therefore lead to that
        // one.
        by_name_.emplace(lib_gate_name(gate), id);
        double area = lib_gate_area(gate);
        for (const LibGate* other : lib_class_gates(lib_gate_class(gate)))
            area = std::min(area, lib_gate_area(other));
        class_min_area_[id] = area;
        input_count_[id] = inputs_of(gate);
    }
}

std::optional<GateId> GateLibrary::find(std::string_view name) const
{
    auto found = by_name_.find(name);
    if (found == by_name_.end())
        return std::nullopt;
    return found->second;
}

const LibGate& GateLibrary::kit_gate(GateId gate) const
{
    return *library_->gates[gate];
}

const std::string& GateLibrary::name(GateId gate) const
{
    return lib_gate_name(&kit_gate(gate));
}

bool GateLibrary::is_sequential(GateId gate) const
{
    return lib_gate_type(&kit_gate(gate)) != LATCH_COMBINATIONAL;
}

// Numbers the inputs without the latch pin. With three pins and the latch pin at 1, k = 0 gives
// pin 0, k = 1 gives pin 2, and k = 2 gives an empty string.
std::string GateLibrary::input_pin_name(GateId gate, unsigned k) const
{
    const LibGate* g = &kit_gate(gate);
    int pin = static_cast<int>(k);
    const int latch = lib_gate_latch_pin(g);
    if (latch >= 0 && pin >= latch)
        ++pin;
    return pin < lib_gate_num_in(g) ? lib_gate_pin_name(g, pin, 1) : std::string();
}

std::string GateLibrary::output_pin_name(GateId gate) const
{
    return lib_gate_pin_name(&kit_gate(gate), 0, 0);
}

const CoverQuad& GateLibrary::covers(GateId gate) const
{
    // The entry is filled although the method is const, so first requests for one cell from
    // several threads need a lock outside.
    std::optional<CoverQuad>& quad = covers_[gate];
    if (!quad)
        quad = compute_gate_covers(&kit_gate(gate));
    return *quad;
}

// Throws std::out_of_range for a gate whose name is not in this library.
GateId GateLibrary::id_of(const LibGate* gate) const
{
    return by_name_.at(lib_gate_name(gate));
}

// A strict order: smaller area first, then combinational before sequential, then the name. A
// missing candidate loses to a present one, and a cell is not preferable to itself, so a search
// using this keeps its earlier find on a tie.
bool GateLibrary::is_preferable(std::optional<GateId> a, std::optional<GateId> b) const
{
    if (!a)
        return false;
    if (!b)
        return true;
    double area_a = lib_gate_area(&kit_gate(*a));
    double area_b = lib_gate_area(&kit_gate(*b));
    if (area_a != area_b)
        return area_a < area_b;
    bool seq_a = is_sequential(*a), seq_b = is_sequential(*b);
    if (seq_a != seq_b)
        return !seq_a;
    return name(*a) < name(*b);
}

const LibGate* GateLibrary::smallest_gate(const std::string& equation) const
{
    if (!library_)
        return nullptr;
    // The combinational search comes first, so such a cell is chosen even where an asynchronous
    // latch cell would be smaller.
    LibGate* gate = lib_choose_smallest_gate(library_.get(), equation, LATCH_COMBINATIONAL);
    return gate ? gate : lib_choose_smallest_gate(library_.get(), equation, LATCH_ASYNCH);
}

std::optional<GateId> GateLibrary::gate_for_function(const std::string& equation) const
{
    const LibGate* gate = smallest_gate(equation);
    if (!gate)
        return std::nullopt;
    // The answer is the first cell of the matching class, not the smallest; class_min_area gives
    // the smallest area.
    return id_of(lib_class_gates(lib_gate_class(gate)).front());
}

std::vector<GateId> GateLibrary::gates(bool use_latches, unsigned input_limit) const
{
    std::vector<GateId> ids;
    if (library_) {
        for (LibClass* cls : lib_gen_classes(library_.get()))
            for (LibGate* gate : lib_class_gates(cls)) {
                if (lib_gate_name(gate) == kWireName || !usable_type(gate) ||
                    (!use_latches && lib_gate_type(gate) != LATCH_COMBINATIONAL) ||
                    inputs_of(gate) > input_limit)
                    continue;
                // A later cell of the same name stands for the first one.
                const GateId id = id_of(gate);
                if (std::find(ids.begin(), ids.end(), id) == ids.end())
                    ids.push_back(id);
            }
    }
    // Adds the two cells where the filters left them out, for instance an asynchronous one when
    // use_latches is false. A limit of 0 asks for cells without inputs, so nothing is added then.
    if (input_limit != 0)
        for (const auto* extra : {&costs_.cheapest_buffer, &costs_.cheapest_inverter})
            if (*extra && std::find(ids.begin(), ids.end(), **extra) == ids.end())
                ids.push_back(**extra);
    std::sort(ids.begin(), ids.end(), [this](GateId a, GateId b) { return is_preferable(a, b); });
    return ids;
}

std::string gate_missing_message(const std::string& name)
{
    return "the gate \"" + name + "\" is not in the library";
}

bool gate_library_readable(const std::string& file_name)
{
    struct stat status {};
    if (stat(file_name.c_str(), &status) != 0 || access(file_name.c_str(), R_OK) != 0) {
        report_error(cannot_open_input_message(file_name));
        return false;
    }
    // A directory can pass the checks above, and fopen may even open it for reading, so it is
    // refused here.
    if (S_ISDIR(status.st_mode)) {
        report_error(cannot_read_message(file_name, EISDIR));
        return false;
    }
    return true;
}

GateLibrary load_gate_library(const char* file_name)
{
    const std::string name = file_name ? file_name : "internal_gate_library";
    FILE* in = nullptr;
    if (file_name) {
        in = std::fopen(file_name, "r");
        if (!in) {
            report_error(cannot_open_input_message(name));
            return {};
        }
    }
    std::unique_ptr<Library> kit_library = read_genlib(in, name);
    if (!kit_library)
        return {};
    GateLibrary library(std::move(kit_library));

    // The checks report and carry on, so one run lists several missing cells before the test of
    // run_stopped.
    library.check_constant_gates();
    std::optional<GateId> buffer, inverter;
    library.find_buffer_and_inverter(buffer, inverter);
    library.check_two_input_gates();
    // Must stay ahead of set_costs: a missing inverter has been reported by now, and *inverter
    // below needs a value.
    if (run_stopped())
        return {};
    if (!library.set_costs(buffer, *inverter))
        return {};
    return library;
}

void GateLibrary::check_constant_gates() const
{
    if (!gate_for_function("o=0;"))
        report_error(gate_missing_message("const0"));
    if (!gate_for_function("o=1;"))
        report_error(gate_missing_message("const1"));
}

void GateLibrary::find_buffer_and_inverter(std::optional<GateId>& buffer,
                                           std::optional<GateId>& inverter) const
{
    for (LibClass* cls : lib_gen_classes(library_.get())) {
        for (LibGate* gate : lib_class_gates(cls)) {
            if (inputs_of(gate) != 1 || lib_gate_name(gate) == kWireName || !usable_type(gate))
                continue;
            const GateId candidate = id_of(gate);
            std::optional<uint32_t> phase = single_input_phase(covers(candidate));
            if (!phase)
                continue;
            // The best cell so far is kept in the caller's variables, so both should be empty on
            // entry.
            std::optional<GateId>& best = *phase == 1 ? buffer : inverter;
            if (is_preferable(candidate, best))
                best = candidate;
        }
    }
    if (!buffer)
        report_error(gate_missing_message("buffer"));
    if (!inverter)
        report_error(gate_missing_message("inverter"));
}

// One match among the six functions is enough; the last two are i1 and not i2, and i1 or not i2.
void GateLibrary::check_two_input_gates() const
{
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
}

bool GateLibrary::set_costs(std::optional<GateId> buffer, GateId inverter)
{
    double inverter_area = class_min_area(inverter);
    const LibGate* two = smallest_gate("o=!(i1*i2);");
    if (!two)
        two = smallest_gate("o=!(i1+i2);");
    // The step from inverter to two-input gate is the price of one more literal: areas 2 and 3
    // give 1. With neither a NAND nor a NOR, half the inverter's area is used.
    double per_literal = two ? class_min_area(id_of(two)) - inverter_area : inverter_area * 0.5;
    // Both divide the costs of decomposition: a library that makes either
    // non-positive cannot be used.
    if (inverter_area <= 0.0) {
        report_error("the inverter \"" + name(inverter) + "\" has no positive area");
        return false;
    }
    if (per_literal <= 0.0) {
        report_error("the library gives no positive area per literal");
        return false;
    }
    // The costs are written after both checks, so a failure leaves them unchanged.
    costs_.cheapest_buffer = buffer;
    costs_.cheapest_inverter = inverter;
    costs_.inverter_area = inverter_area;
    costs_.area_per_literal = per_literal;
    // Area is modelled as offset plus literals times the price. Inverter 2 and gate 3 give offset
    // 1; inverter 1 and gate 3 would give -1, which is raised to 0.
    costs_.area_offset = inverter_area - per_literal > 0.0 ? inverter_area - per_literal : 0.0;
    return true;
}

// Variables where the restriction is 2 are kept and renumbered; the others are fixed and dropped.
// Cube 1 2 0 under 2 1 2 gives 1 0, while under 0 2 2 it has no part there and gives none. The
// restriction must cover each variable of the cube.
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
    // Counted from the restriction, so the result has the right number of variables even if no
    // cube survives.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < restriction.variable_count(); ++i)
        kept += restriction.get(i) == 2 ? 1 : 0;
    CubeList result(kept);
    for (const TernaryVector& cube : cover.cubes)
        if (std::optional<TernaryVector> part = cube_cofactor(cube, restriction))
            result.cubes.push_back(std::move(*part));
    return result;
}
