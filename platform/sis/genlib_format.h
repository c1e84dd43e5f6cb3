#pragma once
// The kit's intermediate form of a gate library (kit internal): one record
// per gate, every string written as <length>:<bytes>.

#include <cstdio>
#include <string>
#include <vector>

struct GateRecord {
    std::string name;
    double area = 0.0;
    int type = 4;
    std::string output;               // the output pin
    std::string equation;             // "o=expr;", input k written as genlib_input_placeholder(k)
    std::vector<std::string> inputs;  // network inputs: the pins in order, then the latch pin
    int latch_pin = -1;               // index into inputs, or -1
};

// The name standing for input k in a record's equation.
std::string genlib_input_placeholder(size_t k);

bool write_gate_record(FILE* out, const GateRecord& record);
// Reads the next record; false at the end (*ok stays true) or on a malformed
// record (*ok false).
bool read_gate_record(FILE* in, GateRecord* record, bool* ok);
