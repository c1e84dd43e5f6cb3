#pragma once
// The size line of a prefix or merged process printed before a task is built:
// "\n |B|= |E|= |C|= |BE|= |EB|=", flushed, no line end.
#include "model/merged_process.h"
#include "model/prefix.h"

void print_pn_prefix_statistics(const PnPrefix& prefix);
void print_stg_prefix_statistics(const StgPrefix& prefix);
void print_pn_merged_statistics(const PnMergedProcess& process);
void print_stg_merged_statistics(const StgMergedProcess& process);
