// VELIQ predicate text: scanned, parsed and type-checked, its nesting
// checked, then expanded and normalised over a small Petri-net prefix and a
// small STG prefix.
#include <cstdio>

#include "fuzz_input.h"
#include "veliq/read_veliq_property.h"
#include "veliq/veliq_expansion.h"
#include "veliq/veliq_nesting.h"
#include "veliq/veliq_printer.h"
#include "veliq_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    begin_fuzz_input();
    FILE* file = fuzz_memory_stream(data, size);
    if (!file)
        return 0;
    VeliqTypeScope scope;
    open_veliq_type_scope(scope);
    VeliqExpr predicate;
    int code = parse_veliq_file(file, scope, predicate, "fuzz");
    fclose(file);
    scope.close_scope();
    if (code != 0 || !check_veliq_nesting(predicate))
        return 0;
    static veliq_models::CyclePrefix pn;
    static veliq_models::DummyStgPrefix stg;
    VeliqExpr over_pn = predicate;
    expand_and_normalise_veliq_predicate(pn.prefix, over_pn);
    veliq_expr_to_string(over_pn);
    expand_and_normalise_veliq_predicate(stg.prefix, predicate);
    veliq_expr_to_string(predicate);
    return 0;
}
