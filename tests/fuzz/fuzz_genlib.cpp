// GENLIB gate libraries as -T loads them, with the library checks.
#include "fuzz_input.h"
#include "logic/gate_library.h"
#include "sis/lifecycle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool kit = [] {
        init_sis();
        define_cube_size(64);
        return true;
    }();
    (void)kit;
    begin_fuzz_input();
    std::string name = fuzz_scratch_file(data, size, ".genlib");
    if (name.empty())
        return 0;
    load_gate_library(name.c_str());
    return 0;
}
