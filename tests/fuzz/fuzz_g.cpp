// dorunt's .g reader with the checks of a loaded STG.
#include <sstream>

#include "compose/g_reader.h"
#include "compose/stg_loader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    begin_fuzz_input();
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<StgNet> net = parse_g(input, "fuzz.g");
    if (net)
        check_loaded_stg(*net);
    return 0;
}
