#pragma once
// Source ranges of VELIQ tokens and symbols, and the report of syntax and
// type errors at a range.
#include <cstdint>
#include <string>

// Lines and columns count from 1; last_column is one past the last
// character.
struct VeliqLocation {
    int32_t first_line = 1;
    int32_t first_column = 1;
    int32_t last_line = 1;
    int32_t last_column = 1;
};

// "1.5" for one character, "1.3-6" for columns 3 to 5, "1.2-3.4" across
// lines.
std::string veliq_location_to_string(const VeliqLocation& location);

// "incorrect syntax of the expression: " + message + " (located at " +
// location + ")".
std::string veliq_syntax_error_text(const VeliqLocation& location, const std::string& message);

// Prints the text above as an error; the exit status goes to 2.
void report_veliq_syntax_error(const VeliqLocation& location, const std::string& message);
