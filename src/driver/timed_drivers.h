#pragma once
// The timed drivers: the model's size line, the task built, run under the
// timer, its verdict, the formula statistics and "\n SAT/Total time: ".
#include <memory>

#include "runtime/option_map.h"
#include "model/merged_process.h"
#include "model/prefix.h"

class EncodingResolutionTask;
class LogicDecompositionTask;
class SynthesisTask;

void timed_driver_deadlock_pn_prefix(PnPrefix& prefix, OptionMap options);
void timed_driver_deadlock_stg_prefix(StgPrefix& prefix, OptionMap options);
void timed_driver_deadlock_pn_merged(PnMergedProcess& process, OptionMap options);
void timed_driver_deadlock_stg_merged(StgMergedProcess& process, OptionMap options);
void timed_driver_usc(StgPrefix& prefix, OptionMap options);
void timed_driver_csc(StgPrefix& prefix, OptionMap options);
void timed_driver_normalcy(StgPrefix& prefix, OptionMap options);
void timed_driver_reachability_pn_prefix(PnPrefix& prefix, OptionMap options);
void timed_driver_reachability_stg_prefix(StgPrefix& prefix, OptionMap options);
void timed_driver_reachability_pn_merged(PnMergedProcess& process, OptionMap options);
void timed_driver_resolve(StgPrefix& prefix, OptionMap options);
// -Fs.
void timed_driver_reachability_stg(StgPrefix& prefix, OptionMap options);

// -E, -G and -S: the task with `synthesis_type` 0, 2 or 3 in its options.
std::unique_ptr<SynthesisTask> construct_complex_gate_synthesis_task(StgPrefix& prefix,
                                                                     OptionMap options);
std::unique_ptr<SynthesisTask> construct_gc_synthesis_task(StgPrefix& prefix, OptionMap options);
std::unique_ptr<SynthesisTask> construct_standard_c_synthesis_task(StgPrefix& prefix,
                                                                   OptionMap options);
void destroy_synthesis_task(std::unique_ptr<SynthesisTask>& task);
void timed_driver_complex_gate(StgPrefix& prefix, OptionMap options);
void timed_driver_gc_element(StgPrefix& prefix, OptionMap options);
void timed_driver_standard_c(StgPrefix& prefix, OptionMap options);

// The -R task over the prefix, with its own copy of the options.
std::unique_ptr<EncodingResolutionTask> construct_resolution_task(StgPrefix& prefix,
                                                                  OptionMap options);

// The -T task, with the GENLIB library of -d loaded when one was given.
std::unique_ptr<LogicDecompositionTask> construct_decomposition_task(StgPrefix& prefix,
                                                                     OptionMap options);
void timed_driver_decompose(StgPrefix& prefix, OptionMap options);
