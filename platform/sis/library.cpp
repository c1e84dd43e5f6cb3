// Gate libraries: built from the reader's records, grouped into function
// classes, and queried by name and by function.

#include "sis/library.h"

#include <algorithm>
#include <numeric>

namespace {

// A table has 2^n rows, so 16 inputs mean 65536 of them.
constexpr int kMaxTableInputs = 16;
// Far above any real cell: wider records are refused.
constexpr size_t kMaxRecordInputs = 4096;
// 8 inputs give up to 40320 orders, each compared over as many as 256 rows.
constexpr int kMaxPermutedInputs = 8;
const char* const kWireName = "**wire**";

// Truth table of the network's last internal node over its primary inputs
// in order (bit i of a row = input i); empty past kMaxTableInputs inputs.
std::vector<bool> truth_table(const SisNetwork& network)
{
    const SisNode* last = nullptr;
    for (const NodePtr& node : network.nodes)
        if (node->type == INTERNAL)
            last = node.get();
    int n = network_num_pi(network);
    if (!last || !last->function || n > kMaxTableInputs)
        return {};
    // Fan-ins follow the node's own order, not that of the primary inputs; -1 marks a fan-in that
    // is no primary input.
    std::vector<int> position(last->fanins.size(), -1);
    for (size_t j = 0; j < last->fanins.size(); ++j)
        for (int i = 0; i < n; ++i)
            if (network_get_pi(network, i) == last->fanins[j])
                position[j] = i;
    std::vector<bool> table(size_t{1} << n, false);
    const SetFamily& f = *last->function;
    // A row is true as soon as one cube covers it. A cube covers it while each variable's bit pair
    // allows the row's bit, so an absent variable, with both bits set, passes for 0 and 1.
    for (size_t row = 0; row < table.size(); ++row)
        for (int c = 0; c < f.count() && !table[row]; ++c) {
            bool in = true;
            for (size_t j = 0; j < position.size() && in; ++j) {
                if (position[j] < 0)
                    return {};
                // Row 5 is binary 101, so a fan-in at position 1 reads 0.
                int bit = (row >> position[j]) & 1;
                in = f.value(c, static_cast<int>(j)) & (bit ? SIS_VALUE_1 : SIS_VALUE_0);
            }
            table[row] = in;
        }
    return table;
}

// Network of a record: inputs in the record's order, named as the record
// names them.
NetworkPtr record_network(const GateRecord& r)
{
    NetworkPtr parsed = read_eqn_string(r.equation);
    if (!parsed)
        return nullptr;
    const SisNode* node = nullptr;
    for (const NodePtr& x : parsed->nodes)
        if (x->type == INTERNAL)
            node = x.get();
    if (!node || !node->function)
        return nullptr;
    int n = static_cast<int>(r.inputs.size());
    // The parser numbers inputs by first appearance; position maps them to the record's order.
    // With inputs A, B, C and an equation naming input 2 before input 0, it becomes {2, 0}.
    std::vector<int> position(node->fanins.size(), -1);
    for (size_t j = 0; j < node->fanins.size(); ++j) {
        for (int i = 0; i < n; ++i)
            if (genlib_input_placeholder(static_cast<size_t>(i)) == node->fanins[j]->name)
                position[j] = i;
        if (position[j] < 0)
            return nullptr;  // a function input the record does not list
    }
    SetFamily on(2 * n, node->function->count());
    SisSet c(2 * n);
    for (int i = 0; i < node->function->count(); ++i) {
        // Starting from all bits set leaves inputs that the equation doesn't use as don't-cares,
        // so such pins still count as inputs of the gate.
        c.fill();
        for (size_t j = 0; j < position.size(); ++j)
            c.set_value(position[j], node->function->value(i, static_cast<int>(j)));
        on.add(c);
    }
    // Real pin names enter here without parsing, so they need not fit the equation syntax.
    return network_from_cover(r.inputs, on, r.output);
}

// Tables are compared with the pins in their given order, so a function that matches only after
// reordering gets another class. Types other than combinational aren't told apart. With over 16
// inputs the table is empty and the answer is false, which leaves such a gate in a class of its
// own.
bool same_class(const LibGate& a, const LibGate& b)
{
    if ((a.type == LATCH_COMBINATIONAL) != (b.type == LATCH_COMBINATIONAL) ||
        a.latch_pin != b.latch_pin)
        return false;
    if (network_num_pi(*a.network) != network_num_pi(*b.network))
        return false;
    std::vector<bool> ta = truth_table(*a.network);
    return !ta.empty() && ta == truth_table(*b.network);
}

void add_gate(Library& library, std::unique_ptr<LibGate> gate, bool own_class)
{
    LibClass* cls = nullptr;
    if (!own_class)
        for (const auto& c : library.classes)
            if (c->gates.front()->name != kWireName && same_class(*c->gates.front(), *gate)) {
                cls = c.get();
                break;
            }
    if (!cls) {
        library.classes.push_back(std::make_unique<LibClass>());
        cls = library.classes.back().get();
        cls->network = gate->network.get();
    }
    gate->gate_class = cls;
    // The raw pointer must be taken before the move below empties gate. The object keeps its heap
    // address, so this pointer and the class's network pointer stay valid as long as the library
    // holds the gate.
    cls->gates.push_back(gate.get());
    library.gates.push_back(std::move(gate));
}

// Does the gate's table equal the equation's under some input permutation?
bool matches(const std::vector<bool>& gate_table, const std::vector<bool>& table, int n)
{
    if (gate_table.size() != table.size() || table.empty())
        return false;
    std::vector<int> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    // The pins' own order is tried first, and is the only one tried above 8 inputs.
    do {
        bool equal = true;
        for (size_t row = 0; row < table.size() && equal; ++row) {
            size_t gate_row = 0;
            // Input i of the equation feeds gate input perm[i]: with perm {1, 0}, row 1 reads gate
            // row 2.
            for (int i = 0; i < n; ++i)
                if ((row >> i) & 1)
                    gate_row |= size_t{1} << perm[i];
            equal = gate_table[gate_row] == table[row];
        }
        if (equal)
            return true;
    } while (n <= kMaxPermutedInputs && std::next_permutation(perm.begin(), perm.end()));
    return false;
}

}  // namespace

std::unique_ptr<Library> build_library(const std::vector<GateRecord>& records)
{
    auto library = std::make_unique<Library>();
    for (const GateRecord& record : records) {
        if (record.inputs.size() > kMaxRecordInputs)
            return nullptr;
        auto gate = std::make_unique<LibGate>();
        gate->name = record.name;
        gate->area = record.area;
        gate->type = record.type;
        gate->latch_pin = record.latch_pin;
        gate->network = record_network(record);
        if (!gate->network)
            return nullptr;
        add_gate(*library, std::move(gate), false);
    }
    auto wire = std::make_unique<LibGate>();
    wire->name = kWireName;
    wire->area = 0.0;
    wire->type = LATCH_COMBINATIONAL;
    wire->network = read_eqn_string("O=A;");
    // A class of its own keeps the pseudo-gate apart from real one-input buffers, and adding it
    // last puts it after the record gates.
    add_gate(*library, std::move(wire), true);
    return library;
}

std::vector<LibClass*> lib_gen_classes(const Library* library)
{
    std::vector<LibClass*> out;
    if (library)
        for (const auto& c : library->classes)
            out.push_back(c.get());
    return out;
}

const std::vector<LibGate*>& lib_class_gates(const LibClass* cls)
{
    return cls->gates;
}

const SisNetwork* lib_class_network(const LibClass* cls)
{
    return cls->network;
}

// Linear search, so the first of several gates with one name wins; the pseudo-gate can be found
// too.
LibGate* lib_get_gate(const Library* library, std::string_view name)
{
    if (!library)
        return nullptr;
    for (const auto& gate : library->gates)
        if (gate->name == name)
            return gate.get();
    return nullptr;
}

const std::string& lib_gate_name(const LibGate* gate)
{
    return gate->name;
}
double lib_gate_area(const LibGate* gate)
{
    return gate->area;
}
LibClass* lib_gate_class(const LibGate* gate)
{
    return gate->gate_class;
}
int lib_gate_num_in(const LibGate* gate)
{
    return network_num_pi(*gate->network);
}
int lib_gate_latch_pin(const LibGate* gate)
{
    return gate->latch_pin;
}
int lib_gate_type(const LibGate* gate)
{
    return gate->type;
}
const SisNetwork* lib_gate_network(const LibGate* gate)
{
    return gate->network.get();
}

// An index out of range finds no node and gives an empty string.
std::string lib_gate_pin_name(const LibGate* gate, int k, int input)
{
    const SisNode* node =
        input ? network_get_pi(*gate->network, k) : network_get_po(*gate->network, k);
    return node ? node->name : std::string();
}

LibGate* lib_choose_smallest_gate(const Library* library, std::string_view equation, int type)
{
    if (!library)
        return nullptr;
    NetworkPtr net = read_eqn_string(equation);
    if (!net)
        return nullptr;
    int n = network_num_pi(*net);
    std::vector<bool> table = truth_table(*net);
    if (table.empty())
        return nullptr;
    LibGate* best = nullptr;
    for (const auto& gate : library->gates) {
        if (gate->type != type || gate->name == kWireName || network_num_pi(*gate->network) != n)
            continue;
        // Skipping equal areas keeps the earlier gate on a tie, and testing the area first saves
        // building a table and trying permutations.
        if (best && gate->area >= best->area)
            continue;
        if (matches(truth_table(*gate->network), table, n))
            best = gate.get();
    }
    return best;
}
