/*
 * Takes a loaded model through one checking, resolution, synthesis or decomposition task to its
 * printed result. A driver copies the options, lets prepare_run print the model's statistics,
 * builds its task and hands it to run_timed with a lambda that reports to the output file. Errors
 * travel through run_stopped(), which is asked after the preparation and again after the task's
 * run; when it is set there, the driver goes no further. The modes that need the logic kit also
 * hold a LogicKitScope around the task's whole life.
 */
#include "driver/timed_drivers.h"

#include <cstdio>

#include "boolean/sat_time.h"
#include "check/csc_checker.h"
#include "check/deadlock_checker.h"
#include "check/merged_deadlock_checker.h"
#include "check/normalcy_checker.h"
#include "check/prefix_statistics.h"
#include "check/reachability_checker.h"
#include "check/usc_checker.h"
#include "resolve/encoding_resolution_task.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "runtime/progress_line.h"
#include "model/cost_expression.h"
#include "runtime/options.h"
#include "sis/lifecycle.h"
#include "synth/decomposition_attempts.h"
#include "synth/decomposition_results.h"
#include "synth/logic_decomposition_task.h"
#include "synth/synthesis_results.h"
#include "synth/synthesis_task.h"

namespace {

// The synthesis modes use the logic kit from the task's construction to the
// written results.
class LogicKitScope {
public:
    // A driver must declare this object ahead of its task: locals are destroyed in reverse order,
    // so the kit then outlasts the task.
    LogicKitScope() { init_sis(); }
    ~LogicKitScope() { end_sis(); }
    // A copy would call end_sis() a second time for a single init_sis().
    LogicKitScope(const LogicKitScope&) = delete;
    LogicKitScope& operator=(const LogicKitScope&) = delete;
};

// What every driver does before its task: the model's statistics and, for
// an STG, the cost coefficients (kept where asked); false when an error
// stops the run.
bool prepare_run(const PnPrefix& prefix, const CostTexts&)
{
    // The cost texts are not evaluated for a Petri net; the parameter keeps the call the same for
    // every model type.
    print_pn_prefix_statistics(prefix);
    return !run_stopped();
}
bool prepare_run(const StgPrefix& prefix, const CostTexts& texts,
                 CostCoefficients* coefficients = nullptr)
{
    print_stg_prefix_statistics(prefix);
    // The texts are evaluated even when the caller gives no place for the result, so an error
    // raised here also stops a run whose mode does not use the values.
    const CostCoefficients evaluated = evaluate_cost_coefficients(texts, prefix);
    if (coefficients != nullptr)
        *coefficients = evaluated;
    return !run_stopped();
}
bool prepare_run(const PnMergedProcess& process, const CostTexts&)
{
    print_pn_merged_statistics(process);
    return !run_stopped();
}
bool prepare_run(const StgMergedProcess& process, const CostTexts& texts)
{
    print_stg_merged_statistics(process);
    // The value is dropped; what counts is that an error raised by the evaluation is seen by the
    // check that follows.
    evaluate_cost_coefficients(texts, process);
    return !run_stopped();
}

// Every driver ends here: the task runs under the timer, then the verdict,
// the statistics and the time line follow unless the run ended with an error.
template <class Task, class Report>
void run_timed(Task& task, Report report)
{
    // The clock starts when the task is already built, so the total covers run() and not the
    // construction.
    uint64_t start = read_performance_counter();
    task.run();
    uint64_t end = read_performance_counter();
    // The progress line is ended before the error check, so that it is closed on the early return
    // as well as before the report prints.
    progress_end();
    if (run_stopped())
        return;
    report(task);
    task.print_solver_statistics(stdout);
    // Both times are in counter ticks and are divided as doubles to keep the fraction: 2500 ticks
    // at 1000 per second give 2.5 s, where whole numbers would give 2.
    double frequency = static_cast<double>(performance_counter_frequency());
    double total = static_cast<double>(end - start) / frequency;
    double sat = static_cast<double>(g_sat_ticks) / frequency;
    printf("\n SAT/Total time: %s/%s", format_fixed2(sat).c_str(), format_fixed2(total).c_str());
}

// Shared by the three gate modes, which differ only in the constructor they pass. The task gets
// its own copy of the options.
void timed_driver_synthesis(StgPrefix& prefix, const ParsedCommandLine& line,
                            std::unique_ptr<SynthesisTask> (*construct)(StgPrefix&, Options))
{
    Options options = line.options;
    if (!prepare_run(prefix, line.cost_texts))
        return;
    // Opened only once the preparation has succeeded, and before the task, whose construction
    // already uses the kit.
    LogicKitScope kit;
    std::unique_ptr<SynthesisTask> task = construct(prefix, options);
    run_timed(*task,
              [&line](SynthesisTask& t) { write_synthesis_results(t, line.output_file_name); });
    // Ends the task while the kit is still open, since `kit` lives until the closing brace. An
    // error during the run comes through here too, because run_timed then simply returns.
    destroy_synthesis_task(task);
}

}  // namespace

void timed_driver_deadlock_pn_prefix(PnPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(prefix, line.cost_texts))
        return;
    auto task = construct_pn_prefix_deadlock_checker(prefix, options);
    // The lambda may hold `line` by reference because run_timed calls it before returning. It
    // takes the checker as a SatProblem, the type that the verdict function shared by the deadlock
    // drivers works on.
    run_timed(*task, [&line](SatProblem& t) { report_deadlock_verdict(t, line.output_file_name); });
}

void timed_driver_deadlock_stg_prefix(StgPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(prefix, line.cost_texts))
        return;
    auto task = construct_stg_deadlock_checker(prefix, options);
    run_timed(*task, [&line](SatProblem& t) { report_deadlock_verdict(t, line.output_file_name); });
}

void timed_driver_deadlock_pn_merged(PnMergedProcess& process, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(process, line.cost_texts))
        return;
    auto task = construct_pn_merged_deadlock_checker(process, options);
    run_timed(*task, [&line](SatProblem& t) { report_deadlock_verdict(t, line.output_file_name); });
}

void timed_driver_deadlock_stg_merged(StgMergedProcess& process, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(process, line.cost_texts))
        return;
    // The checker is built from the process and the options alone; the cost texts were evaluated
    // in prepare_run and their value is not kept.
    auto task = construct_stg_merged_deadlock_checker(process, options);
    run_timed(*task, [&line](SatProblem& t) { report_deadlock_verdict(t, line.output_file_name); });
}

void timed_driver_usc(StgPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(prefix, line.cost_texts))
        return;
    auto task = construct_usc_checker(prefix, options);
    // The verdict is a member of the checker here, as in the CSC and normalcy drivers, not a
    // function shared over SatProblem.
    run_timed(*task, [&line](UscChecker& t) { t.report_verdict(line.output_file_name); });
}

void timed_driver_csc(StgPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(prefix, line.cost_texts))
        return;
    auto task = construct_csc_checker(prefix, options);
    run_timed(*task, [&line](CscChecker& t) { t.report_verdict(line.output_file_name); });
}

void timed_driver_normalcy(StgPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(prefix, line.cost_texts))
        return;
    auto task = construct_normalcy_checker(prefix, options);
    run_timed(*task, [&line](NormalcyChecker& t) { t.report_verdict(line.output_file_name); });
}

std::unique_ptr<EncodingResolutionTask> construct_resolution_task(
    StgPrefix& prefix, Options options, const CostCoefficients& coefficients)
{
    return std::make_unique<EncodingResolutionTask>(prefix, options, coefficients);
}

void timed_driver_resolve(StgPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    // Unlike the checkers, this task is built with the coefficients, so prepare_run gets an
    // address to store them. They are passed on only after it has returned true.
    CostCoefficients coefficients;
    if (!prepare_run(prefix, line.cost_texts, &coefficients))
        return;
    // The new signal's value at a cut-off is compared with its value at the
    // correspondents: without them no transformation can be checked.
    for (const StgEvent* e : prefix.events)
        if (e->cutoff.state() == CUTOFF_UNKNOWN) {
            // The first such cut-off ends the driver before a task is built, so neither a verdict
            // nor a time line follows.
            report_error("the prefix has cut-offs without recorded correspondents; -R needs them");
            return;
        }
    // A transition without events keeps no arcs when read from .mci: the
    // re-unfolding would take it as always enabled.
    if (options.use_concurrency_reduction) {
        // The names are collected first so that a single error lists them all, as in "a, b" for
        // two transitions. One with only its preset or only its postset empty is not listed.
        std::string arcless;
        for (const StgTransition* t : prefix.transitions)
            if (t->preset.empty() && t->postset.empty())
                arcless += (arcless.empty() ? "" : ", ") + t->name;
        if (!arcless.empty()) {
            report_error("the input does not give the arcs of transition(s) " + arcless +
                         "; -r needs them");
            return;
        }
    }
    auto task = construct_resolution_task(prefix, options, coefficients);
    run_timed(*task, [&line](EncodingResolutionTask& t) { t.report(line.output_file_name); });
}

void timed_driver_reachability_pn_prefix(PnPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(prefix, line.cost_texts))
        return;
    // The predicate goes to the checker as it was given on the command line; an "@file" form is
    // not opened here.
    auto task = construct_pn_prefix_reachability_checker(prefix, options, line.predicate_source);
    run_timed(*task,
              [&line](SatProblem& t) { report_reachability_verdict(t, line.output_file_name); });
}

void timed_driver_reachability_stg_prefix(StgPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(prefix, line.cost_texts))
        return;
    auto task = construct_stg_reachability_checker(prefix, options, line.predicate_source);
    run_timed(*task,
              [&line](SatProblem& t) { report_reachability_verdict(t, line.output_file_name); });
}

void timed_driver_reachability_pn_merged(PnMergedProcess& process, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(process, line.cost_texts))
        return;
    auto task = construct_pn_merged_reachability_checker(process, options, line.predicate_source);
    run_timed(*task,
              [&line](SatProblem& t) { report_reachability_verdict(t, line.output_file_name); });
}

void timed_driver_reachability_stg(StgPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    if (!prepare_run(prefix, line.cost_texts))
        return;
    // Takes the same inputs as the other STG reachability driver and reports through the same
    // function, but builds a different checker.
    auto task = construct_stg_dummy_reachability_checker(prefix, options, line.predicate_source);
    run_timed(*task,
              [&line](SatProblem& t) { report_reachability_verdict(t, line.output_file_name); });
}

// The three synthesis constructors share one signature so that timed_driver_synthesis can take
// each as a function pointer; they differ only in the SynthesisType they pass on.
std::unique_ptr<SynthesisTask> construct_complex_gate_synthesis_task(StgPrefix& prefix,
                                                                     Options options)
{
    return std::make_unique<SynthesisTask>(prefix, options, SynthesisType::kComplexGate);
}

std::unique_ptr<SynthesisTask> construct_gc_synthesis_task(StgPrefix& prefix, Options options)
{
    return std::make_unique<SynthesisTask>(prefix, options, SynthesisType::kGeneralisedC);
}

std::unique_ptr<SynthesisTask> construct_standard_c_synthesis_task(StgPrefix& prefix,
                                                                   Options options)
{
    return std::make_unique<SynthesisTask>(prefix, options, SynthesisType::kStandardC);
}

void destroy_synthesis_task(std::unique_ptr<SynthesisTask>& task)
{
    // Leaves the caller's pointer null, so a second call does nothing.
    task.reset();
}

void timed_driver_complex_gate(StgPrefix& prefix, const ParsedCommandLine& line)
{
    timed_driver_synthesis(prefix, line, construct_complex_gate_synthesis_task);
}

void timed_driver_gc_element(StgPrefix& prefix, const ParsedCommandLine& line)
{
    timed_driver_synthesis(prefix, line, construct_gc_synthesis_task);
}

void timed_driver_standard_c(StgPrefix& prefix, const ParsedCommandLine& line)
{
    timed_driver_synthesis(prefix, line, construct_standard_c_synthesis_task);
}

std::unique_ptr<DecompositionAttempts> construct_decomposition_task(
    StgPrefix& prefix, Options options, const CostCoefficients& coefficients,
    const std::string& library_file)
{
    return std::make_unique<DecompositionAttempts>(prefix, options, coefficients, library_file);
}

void timed_driver_decompose(StgPrefix& prefix, const ParsedCommandLine& line)
{
    Options options = line.options;
    CostCoefficients coefficients;
    if (!prepare_run(prefix, line.cost_texts, &coefficients))
        return;
    // Declared before `task`, so at the end of the scope the task is destroyed first, with the kit
    // still open. The order of these two declarations must stay.
    LogicKitScope kit;
    std::unique_ptr<DecompositionAttempts> task =
        construct_decomposition_task(prefix, options, coefficients, line.gate_library_file);
    // The attempts object is what gets timed and prints the solver statistics, while the results
    // are written from the task it hands out. That task is asked for only after the run, when the
    // attempts are over.
    run_timed(*task, [&line](DecompositionAttempts& t) {
        write_decomposition_results(t.task(), line.output_file_name);
    });
}
