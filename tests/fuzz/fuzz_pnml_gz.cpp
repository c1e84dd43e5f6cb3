// Gzip-compressed PNML, through the same two readers as plain PNML.
#include "compose/stg_loader.h"
#include "formats/pnml_input.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    begin_fuzz_input();
    std::string name = fuzz_scratch_file(data, size, ".pnml.gz");
    if (name.empty())
        return 0;
    read_pnml_for_deadlock(name);
    begin_fuzz_input();
    read_pnml_stg_document(name);
    return 0;
}
