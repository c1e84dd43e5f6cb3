#pragma once
// Shared by the .cpp files of the BDD layer only.

namespace kxbdd {

// Records an invalid-argument error and ends the process as report_bdd_error.
[[noreturn]] void report_invalid_bdd_argument();

// Complement mark of a manager node: its value with every variable at 1 is 0.
bool node_is_complemented(int node);

}  // namespace kxbdd
