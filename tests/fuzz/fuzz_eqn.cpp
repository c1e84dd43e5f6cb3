// Equation texts ("name = expression;") read into a logic network.
#include <string_view>

#include "fuzz_input.h"
#include "sis/network.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    begin_fuzz_input();
    NetworkPtr network =
        read_eqn_string(std::string_view(reinterpret_cast<const char*>(data), size));
    if (network)
        network_free(network);
    return 0;
}
