/*
 * Connects each mode that reads an input file to the code that runs it. A handler passes run_mode
 * a loader and a table with one driver slot for each kind of input; run_mode loads the input, sees
 * which kind the variant holds and calls the driver in that slot. An empty slot ends in an error
 * message instead of a call. The loader and the table must fit together: the loader limits what
 * can arrive, and the table says what is handled.
 */
#include "driver/input_mode_handlers.h"

#include <variant>

#include "driver/input_loaders.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "driver/timed_drivers.h"

namespace {

// The driver gets the model by reference and may change it, but takes the options by value, so it
// works on its own copy.
template <class Model>
using Driver = void (*)(Model& model, OptionMap options);

// The driver of a mode for each input kind; null where the mode does not
// accept the kind or its driver is not built yet.
struct ModeDrivers {
    // The tables below fill these fields by position, so a change of order here must be made in
    // each of them.
    Driver<PnPrefix> pn_prefix;
    Driver<StgPrefix> stg_prefix;
    Driver<PnMergedProcess> pn_merged;
    Driver<StgMergedProcess> stg_merged;
};

template <class Model>
void run_driver(Driver<Model> driver, Model& model, const OptionMap& options)
{
    if (driver)
        driver(model, options);
    else
        report_error("This mode is currently not supported");
}

void run_mode(LoadedInputPtr (*load)(), const ModeDrivers& drivers, const OptionMap& options)
{
    // The model belongs to this function and is released when it returns, after the driver has
    // finished.
    LoadedInputPtr input = load();
    if (!input)
        return;
    // Loading can take long, so a stop is looked for before the driver starts.
    if (run_stopped())
        return;
    // The kind is settled at compile time for each alternative. The last branch takes whatever is
    // left, so a new kind in the variant would fail to compile there, as its type would not match
    // the driver's, until it gets a branch of its own.
    std::visit(
        [&](auto& model) {
            using Model = std::decay_t<decltype(model)>;
            if constexpr (std::is_same_v<Model, PnPrefix>)
                run_driver(drivers.pn_prefix, model, options);
            else if constexpr (std::is_same_v<Model, StgPrefix>)
                run_driver(drivers.stg_prefix, model, options);
            else if constexpr (std::is_same_v<Model, PnMergedProcess>)
                run_driver(drivers.pn_merged, model, options);
            else
                run_driver(drivers.stg_merged, model, options);
        },
        *input);
}

// The one table here with all four slots filled: the deadlock check takes prefixes and merged
// processes, of plain nets and of STGs.
constexpr ModeDrivers kDeadlockDrivers = {
    timed_driver_deadlock_pn_prefix, timed_driver_deadlock_stg_prefix,
    timed_driver_deadlock_pn_merged, timed_driver_deadlock_stg_merged};
// With only the STG prefix slot filled, as in the other encoding and synthesis tables, an input of
// any other kind gets the "not supported" error.
constexpr ModeDrivers kUscDrivers = {nullptr, timed_driver_usc, nullptr, nullptr};
constexpr ModeDrivers kCscDrivers = {nullptr, timed_driver_csc, nullptr, nullptr};
constexpr ModeDrivers kNormalcyDrivers = {nullptr, timed_driver_normalcy, nullptr, nullptr};
// The last slot is empty, so a merged process of an STG is refused in this mode.
constexpr ModeDrivers kReachabilityDrivers = {timed_driver_reachability_pn_prefix,
                                              timed_driver_reachability_stg_prefix,
                                              timed_driver_reachability_pn_merged, nullptr};
constexpr ModeDrivers kResolveDrivers = {nullptr, timed_driver_resolve, nullptr, nullptr};
constexpr ModeDrivers kStgReachabilityDrivers = {nullptr, timed_driver_reachability_stg, nullptr,
                                                 nullptr};
constexpr ModeDrivers kComplexGateDrivers = {nullptr, timed_driver_complex_gate, nullptr, nullptr};
constexpr ModeDrivers kGcElementDrivers = {nullptr, timed_driver_gc_element, nullptr, nullptr};
constexpr ModeDrivers kStandardCDrivers = {nullptr, timed_driver_standard_c, nullptr, nullptr};
constexpr ModeDrivers kDecomposeDrivers = {nullptr, timed_driver_decompose, nullptr, nullptr};

}  // namespace

void mode_handler_deadlock(OptionMap options)
{
    run_mode(load_input_deadlock, kDeadlockDrivers, options);
}

void mode_handler_reachability(OptionMap options)
{
    run_mode(load_input_reachability, kReachabilityDrivers, options);
}

// Uses the STG loader, not the one of mode_handler_reachability, so a legacy *.mci file is read as
// an STG prefix, the one kind its table handles.
void mode_handler_reachability_stg(OptionMap options)
{
    run_mode(load_input_stg, kStgReachabilityDrivers, options);
}

void mode_handler_usc(OptionMap options)
{
    run_mode(load_input_stg, kUscDrivers, options);
}

void mode_handler_csc(OptionMap options)
{
    run_mode(load_input_stg, kCscDrivers, options);
}

void mode_handler_normalcy(OptionMap options)
{
    run_mode(load_input_stg, kNormalcyDrivers, options);
}

void mode_handler_complex_gate(OptionMap options)
{
    run_mode(load_input_stg, kComplexGateDrivers, options);
}

void mode_handler_gc_element(OptionMap options)
{
    run_mode(load_input_stg, kGcElementDrivers, options);
}

void mode_handler_standard_c(OptionMap options)
{
    run_mode(load_input_stg, kStandardCDrivers, options);
}

void mode_handler_resolve(OptionMap options)
{
    run_mode(load_input_stg, kResolveDrivers, options);
}

void mode_handler_decompose(OptionMap options)
{
    run_mode(load_input_stg, kDecomposeDrivers, options);
}
