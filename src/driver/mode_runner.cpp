/*
 * Carries a mode from its table row to a finished driver call. The gate library is tested first,
 * then the row's loader reads the input, and the variant's kind picks the driver column.
 */
#include <variant>

#include "driver/mode_table.h"
#include "logic/gate_library.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"

namespace {

constexpr const char kNotSupported[] = "This mode is currently not supported";

template <class Model>
void run_driver(ModeDriver<Model> driver, Model& model, const ParsedCommandLine& line)
{
    if (driver)
        driver(model, line);
    else
        report_error(kNotSupported);
}

}  // namespace

void run_mode(Mode mode, const ParsedCommandLine& line)
{
    // Both bounds are tested before the table is indexed; MODE_NONE fails the first, so the empty
    // slot gives a null row.
    const ModeRow* row = mode > MODE_NONE && mode < kModeCount ? &kModeRows[mode] : nullptr;
    if (!row) {
        report_error(kNotSupported);
        return;
    }
    // A library that cannot be read ends the run before the input is read.
    if (!line.gate_library_file.empty() && !gate_library_readable(line.gate_library_file))
        return;
    LoadedInputPtr input = row->load(line.input_file_name);
    if (!input)
        return;
    if (run_stopped())
        return;
    std::visit(
        [&](auto& model) {
            using Model = std::decay_t<decltype(model)>;
            // Chosen at compile time; a new input kind needs its own branch, as the last one takes
            // only the merged STG driver.
            if constexpr (std::is_same_v<Model, PnPrefix>)
                run_driver(row->pn_prefix, model, line);
            else if constexpr (std::is_same_v<Model, StgPrefix>)
                run_driver(row->stg_prefix, model, line);
            else if constexpr (std::is_same_v<Model, PnMergedProcess>)
                run_driver(row->pn_merged, model, line);
            else
                run_driver(row->stg_merged, model, line);
        },
        *input);
}
