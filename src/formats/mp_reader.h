#pragma once
// Reader of the legacy .mp text format: the merged conditions and events of
// a merged process, then the place and transition names of its net, whose
// arcs and initial marking are rebuilt.
#include <cstdio>
#include <string>

#include "model/merged_process.h"

// A new merged process, or null after the reported syntax error. The file
// name is used only in messages.
PnMergedProcess* read_mp_pn(FILE* stream, const std::string& file_name);
