#pragma once
// Gate libraries in the GENLIB format: reader, current library, queries.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sis/network.h"

// Gate type codes.
enum latch_type_t {
    LATCH_ACTIVE_HIGH = 0,
    LATCH_ACTIVE_LOW = 1,
    LATCH_RISING_EDGE = 2,
    LATCH_FALLING_EDGE = 3,
    LATCH_COMBINATIONAL = 4,
    LATCH_ASYNCH = 5,
    LATCH_UNKNOWN = 6
};

struct LibClass;

struct LibGate {
    std::string name;
    double area = 0.0;
    int type = LATCH_COMBINATIONAL;
    int latch_pin = -1;  // index of the feedback input, or -1
    LibClass* gate_class = nullptr;
    NetworkPtr network;  // inputs: the pins in order, then the latch pin
};

struct LibClass {
    std::vector<LibGate*> gates;          // in file order
    const SisNetwork* network = nullptr;  // that of the first gate
};

struct Library {
    std::vector<std::unique_ptr<LibGate>> gates;
    std::vector<std::unique_ptr<LibClass>> classes;
};

// One cell as the GENLIB reader gives it.
struct GateRecord {
    std::string name;
    double area = 0.0;
    int type = LATCH_COMBINATIONAL;
    std::string output;               // the output pin
    std::string equation;             // "o=expr;", input k written as genlib_input_placeholder(k)
    std::vector<std::string> inputs;  // network inputs: the pins in order, then the latch pin
    int latch_pin = -1;               // index into inputs, or -1
};

// The name standing for input k in a record's equation.
std::string genlib_input_placeholder(size_t k);

// Reads the GENLIB text of `in` up to its end or a NUL byte into one record
// per cell. False on any syntax error; `where`, when given, then says which
// line is wrong and why ("line N: ...").
bool genlib_parse(FILE* in, std::vector<GateRecord>* records, std::string* where = nullptr);
bool genlib_parse_text(const std::string& text, std::vector<GateRecord>* records,
                       std::string* where = nullptr);
// The library of the records, grouped into function classes, with the
// pseudo-gate "**wire**" added; null when a record is malformed.
std::unique_ptr<Library> build_library(const std::vector<GateRecord>& records);

std::vector<LibClass*> lib_gen_classes(const Library* library);
const std::vector<LibGate*>& lib_class_gates(const LibClass* cls);
const SisNetwork* lib_class_network(const LibClass* cls);

LibGate* lib_get_gate(const Library* library, std::string_view name);
const std::string& lib_gate_name(const LibGate* gate);
double lib_gate_area(const LibGate* gate);
LibClass* lib_gate_class(const LibGate* gate);
int lib_gate_num_in(const LibGate* gate);     // network inputs, latch pin included
int lib_gate_latch_pin(const LibGate* gate);  // -1 when none
int lib_gate_type(const LibGate* gate);
const SisNetwork* lib_gate_network(const LibGate* gate);
// Name of the k-th input pin (input != 0) or of the k-th output (input == 0).
std::string lib_gate_pin_name(const LibGate* gate, int k, int input);

// Smallest-area gate of the type whose function equals the equation's
// ("o=...;"), inputs matched under any permutation; first in file order on
// ties; null when none (or on a malformed equation).
LibGate* lib_choose_smallest_gate(const Library* library, std::string_view equation, int type);
