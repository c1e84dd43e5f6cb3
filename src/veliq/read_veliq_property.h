#pragma once
// Entry of the VELIQ front end: the predicate of -F and -Fs.
#include <cstdio>
#include <string>

#include "veliq/veliq_expr.h"
#include "veliq/veliq_type.h"

// Reads the predicate named by `data` (the text of -d): the text itself, or
// after an `@` the name of a file holding it. Returns the type-checked tree, or a
// VELIQ_FAIL with the message "Failed to read the property" when anything
// went wrong (the cause has been reported; the exit status is 2).
VeliqExpr read_veliq_property(const std::string& data);

// A type table as the parser expects it: the predefined names in the
// outermost scope and one more, empty scope open.
void open_veliq_type_scope(VeliqTypeScope& scope);

// Scans and parses the predicate in `file` with `scope` (as prepared by
// open_veliq_type_scope). Returns the parser's code: 0 when `result` holds
// the predicate.
int parse_veliq_file(FILE* file, VeliqTypeScope& scope, VeliqExpr& result,
                     const std::string& name = "");
