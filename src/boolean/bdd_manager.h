#pragma once
// The one BDD manager of the process and its fatal error path.
#include <string>

namespace kxbdd {

// Opaque token standing for the manager in interfaces that pass it along.
class BddManager;

// Makes the manager on the first call (no variables yet, no reordering) and
// returns its token. A failure writes "failed to create a BDD manager" and
// exits with code 5.
BddManager* global_bdd_manager();

// True while the manager exists (made and not yet released at exit).
bool bdd_manager_running();

// Writes the message of the manager's last error code (internal error when
// none is recorded), raises the status to 2 and exits with code 5.
[[noreturn]] void report_bdd_error();

// Number of variables the manager holds.
unsigned bdd_variable_count();

}  // namespace kxbdd

// "memory overflow".
std::string memory_overflow_message();
