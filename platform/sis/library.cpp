#include "sis/library.h"

namespace {
std::unique_ptr<Library> g_library;
}

bool genlib_parse(FILE*, FILE*, const std::string&, int) { return false; }
bool read_library(FILE*, int, int) { return false; }
Library* lib_get_library() { return g_library.get(); }
void lib_free_library() { g_library.reset(); }

std::vector<LibClass*> lib_gen_classes(const Library* library)
{
    std::vector<LibClass*> out;
    if (library)
        for (const auto& c : library->classes)
            out.push_back(c.get());
    return out;
}

const std::vector<LibGate*>& lib_class_gates(const LibClass* cls) { return cls->gates; }
const SisNetwork* lib_class_network(const LibClass* cls) { return cls->network; }
LibGate* lib_get_gate(const Library*, std::string_view) { return nullptr; }
const std::string& lib_gate_name(const LibGate* gate) { return gate->name; }
double lib_gate_area(const LibGate* gate) { return gate->area; }
LibClass* lib_gate_class(const LibGate* gate) { return gate->gate_class; }
int lib_gate_num_in(const LibGate*) { return 0; }
int lib_gate_latch_pin(const LibGate* gate) { return gate->latch_pin; }
int lib_gate_type(const LibGate* gate) { return gate->type; }
const SisNetwork* lib_gate_network(const LibGate* gate) { return gate->network.get(); }
std::string lib_gate_pin_name(const LibGate*, int, int) { return {}; }
LibGate* lib_choose_smallest_gate(const Library*, std::string_view, int) { return nullptr; }
