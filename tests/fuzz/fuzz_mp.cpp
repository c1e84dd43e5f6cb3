// The legacy .mp merged-process text with the net checks.
#include "driver/legacy_loaders.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    begin_fuzz_input();
    std::string name = fuzz_scratch_file(data, size, ".mp");
    if (name.empty())
        return 0;
    load_mp_pn_merged_process(name);
    return 0;
}
