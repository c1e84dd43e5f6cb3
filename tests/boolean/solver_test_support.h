#pragma once
// Helpers shared by the solver and formula tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "boolean/literal.h"
#include "boolean/sat_solver.h"

namespace test_support {

using Clause = std::vector<Literal>;

std::unique_ptr<SatSolver> make_solver(int kind);
std::string solver_name(int kind);

bool clause_true(const Clause& clause, uint64_t assignment);
// Satisfiable by brute force over the variables that occur.
bool brute_force_sat(const std::vector<Clause>& clauses);
// Records of an export list as clauses.
std::vector<Clause> export_records(const std::vector<int32_t>& records);
// The clauses a clause cursor yields.
std::vector<Clause> cursor_clauses(SatSolver& solver);

// Runs body in a fresh temporary directory, then returns to the old one.
void in_temp_directory(const std::function<void()>& body);
std::string read_file(const std::string& name);

}  // namespace test_support
