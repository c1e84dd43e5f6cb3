#pragma once
#include <cstdint>
#include <string>

// Process-wide strings filled by the command line.
extern std::string g_input_file_name;
extern std::string g_output_file_name;
