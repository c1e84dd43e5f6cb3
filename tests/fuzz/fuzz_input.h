#pragma once
// What every fuzz target shares: the entry point libFuzzer calls, and the
// ways a target hands its bytes to a reader (an in-memory stream, a text,
// or a scratch file for the readers that take a file name).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Resets the exit status and silences the verbosity-driven output.
void begin_fuzz_input();

// A read-only stream over the bytes (an empty one for no bytes); the caller
// closes it.
FILE* fuzz_memory_stream(const uint8_t* data, size_t size);

// Writes the bytes to this process's scratch file whose name ends with
// `suffix` and returns its name (empty when it cannot be written).
std::string fuzz_scratch_file(const uint8_t* data, size_t size, const std::string& suffix);
