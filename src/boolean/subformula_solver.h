#pragma once
// The part of a formula that lies within a set of its variables, solved on
// its own. Leaving clauses out only relaxes a formula, so an unsatisfiable
// part proves the whole formula unsatisfiable; a small part settles such a
// question at the cost of its own size. Built from the records of
// SatSolver::export_clauses.
#include <cstdint>
#include <vector>

#include "boolean/sat_solver.h"

class SubformulaSolver {
public:
    SubformulaSolver(uint32_t variables, std::vector<int32_t> records);

    // The value the variable takes in the next solves; SAT_VALUE_UNDEFINED
    // leaves it free again.
    void fix(uint32_t variable, SatValue value) { fixed_[variable] = value; }

    // Whether the part within `variables` is unsatisfiable under the fixed
    // values: the clauses that hold a free variable of the list and none
    // outside it, less those that a fixed value satisfies and less their
    // fixed literals that are false. True proves the whole formula
    // unsatisfiable under the fixed values; false says nothing about it.
    bool unsatisfiable_within(const std::vector<uint32_t>& variables);

private:
    std::vector<int32_t> records_;
    // Clause c is the record at records_[clause_start_[c]]; variable v is in
    // the clauses variable_clauses_[variable_start_[v] ... variable_start_[v + 1]).
    std::vector<uint32_t> clause_start_;
    std::vector<uint32_t> variable_start_;
    std::vector<uint32_t> variable_clauses_;
    std::vector<SatValue> fixed_;
    // The current part: the variable's number in it when variable_mark_
    // equals stamp_; a clause already looked at when clause_mark_ does.
    std::vector<uint32_t> variable_mark_;
    std::vector<uint32_t> local_number_;
    std::vector<uint32_t> clause_mark_;
    uint32_t stamp_ = 0;
};
