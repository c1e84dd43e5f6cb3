#pragma once
// The timed drivers: the model's size line, the task built, run under the
// timer, its verdict, the formula statistics and "\n SAT/Total time: ".
#include <memory>
#include <string>

#include "driver/command_line.h"
#include "model/merged_process.h"
#include "model/prefix.h"
#include "runtime/options.h"

class EncodingResolutionTask;
class DecompositionAttempts;
class SynthesisTask;

void timed_driver_deadlock_pn_prefix(PnPrefix& prefix, const ParsedCommandLine& line);
void timed_driver_deadlock_stg_prefix(StgPrefix& prefix, const ParsedCommandLine& line);
void timed_driver_deadlock_pn_merged(PnMergedProcess& process, const ParsedCommandLine& line);
void timed_driver_deadlock_stg_merged(StgMergedProcess& process, const ParsedCommandLine& line);
void timed_driver_usc(StgPrefix& prefix, const ParsedCommandLine& line);
void timed_driver_csc(StgPrefix& prefix, const ParsedCommandLine& line);
void timed_driver_normalcy(StgPrefix& prefix, const ParsedCommandLine& line);
void timed_driver_reachability_pn_prefix(PnPrefix& prefix, const ParsedCommandLine& line);
void timed_driver_reachability_stg_prefix(StgPrefix& prefix, const ParsedCommandLine& line);
void timed_driver_reachability_pn_merged(PnMergedProcess& process, const ParsedCommandLine& line);
void timed_driver_resolve(StgPrefix& prefix, const ParsedCommandLine& line);
// -Fs.
void timed_driver_reachability_stg(StgPrefix& prefix, const ParsedCommandLine& line);

// -E, -G and -S: the task of complex gates, generalised and standard C-elements.
std::unique_ptr<SynthesisTask> construct_complex_gate_synthesis_task(StgPrefix& prefix,
                                                                     Options options);
std::unique_ptr<SynthesisTask> construct_gc_synthesis_task(StgPrefix& prefix, Options options);
std::unique_ptr<SynthesisTask> construct_standard_c_synthesis_task(StgPrefix& prefix,
                                                                   Options options);
void destroy_synthesis_task(std::unique_ptr<SynthesisTask>& task);
void timed_driver_complex_gate(StgPrefix& prefix, const ParsedCommandLine& line);
void timed_driver_gc_element(StgPrefix& prefix, const ParsedCommandLine& line);
void timed_driver_standard_c(StgPrefix& prefix, const ParsedCommandLine& line);

// The -R task over the prefix, with its own copy of the options and the
// cost coefficients evaluated over the STG.
std::unique_ptr<EncodingResolutionTask> construct_resolution_task(
    StgPrefix& prefix, Options options, const CostCoefficients& coefficients);

// The -T task on the GENLIB library of that file (empty: the built-in one),
// in the attempts that may follow a first failure.
std::unique_ptr<DecompositionAttempts> construct_decomposition_task(
    StgPrefix& prefix, Options options, const CostCoefficients& coefficients,
    const std::string& library_file);
void timed_driver_decompose(StgPrefix& prefix, const ParsedCommandLine& line);
