#pragma once
// The files that runs write in the working directory besides their result
// file: the STG and prefix at the end of -R and -T, those of each step at
// higher verbosity, and the CNF dump of -s.
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char* kFinalStgFile = "kelvix.g";
inline constexpr const char* kFinalPrefixFile = "kelvix.mci";
inline constexpr const char* kCnfDumpFile = "formula.cnf";

// From this verbosity on, -R and -T write the STG and prefix of each step.
inline constexpr uint32_t kVerboseStepStgs = 3;

// The stem of the step files, "kelvix<N>", N the transformations so far.
inline constexpr const char* kStepFilePrefix = "kelvix";

inline std::string step_file_stem(size_t count)
{
    return kStepFilePrefix + std::to_string(count);
}
