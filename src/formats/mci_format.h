#pragma once
// The legacy binary .mci prefix format: little-endian 32-bit numbers for the
// conditions, events, cut-offs and the names of the unfolded net, whose arcs
// and initial marking the readers rebuild.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/prefix.h"

// "the legacy *.mci format is deprecated, ..." for the given pattern
// ("*.mci", "*.mp").
std::string legacy_format_deprecated_message(const char* pattern);

// A new prefix read from a binary stream, or null after a reported error.
// The file name is used only in messages. The STG reader leaves every
// transition without a signal.
PnPrefix* read_mci_pn_prefix(FILE* stream, const std::string& file_name);
StgPrefix* read_mci_stg_prefix(FILE* stream, const std::string& file_name);

// Writes the prefix with the names as they stand; false after "cannot write
// a file".
bool write_mci(const StgPrefix& prefix, FILE* stream);
// The same with transition t written as number transition_numbers[t->index]
// (from 1) and the names listed in number order.
bool write_mci_numbered(const StgPrefix& prefix, const std::vector<int32_t>& transition_numbers,
                        const std::vector<const std::string*>& transition_names, FILE* stream);

// One sequential reader of an .mci file.
struct MciReader {
    FILE* stream = nullptr;
    std::string file_name;
    int32_t max_name_length = 0;  // L
};

// One number, or one zero-terminated name of at most L bytes; false after
// "incorrect syntax of " + the file name.
bool read_mci_int(MciReader& reader, int32_t& value);
bool read_mci_name(MciReader& reader, std::string& name);
