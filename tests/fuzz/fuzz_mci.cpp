// The legacy binary .mci prefix, read as a Petri-net and as an STG prefix
// with the net checks.
#include "driver/legacy_loaders.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    begin_fuzz_input();
    std::string name = fuzz_scratch_file(data, size, ".mci");
    if (name.empty())
        return 0;
    load_mci_pn_prefix(name);
    begin_fuzz_input();
    load_mci_stg_prefix(name);
    return 0;
}
