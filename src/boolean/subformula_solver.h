#pragma once
// The part of a formula that lies within a set of its variables, solved on
// its own. Leaving clauses out only relaxes a formula, so an unsatisfiable
// part proves the whole formula unsatisfiable; a small part settles such a
// question at the cost of its own size.
#include <cstdint>
#include <vector>

#include "boolean/clause_records.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_solver.h"

class SubformulaSolver {
public:
    // `fixable` marks the variables that fix may give a value (indexed by
    // variable; shorter than the variable count is unmarked). A clause of
    // fixable variables only is in no part.
    SubformulaSolver(uint32_t variables, ClauseRecords records,
                     const std::vector<uint8_t>& fixable);

    // The value a fixable variable takes in the next solves;
    // SAT_VALUE_UNDEFINED leaves it free again.
    void fix(uint32_t variable, SatValue value) { fixed_[variable] = value; }

    // Whether the part within `variables` is unsatisfiable under the fixed
    // values: the clauses that hold a free variable of the list and none
    // outside it, less those that a fixed value satisfies and less their
    // fixed literals that are false. True proves the whole formula
    // unsatisfiable under the fixed values; false says nothing about it.
    bool unsatisfiable_within(const std::vector<uint32_t>& variables);
    // The same with the clauses of `extra` that lie within the part (by the
    // same rule) added: clauses the formula implies, or holds since the
    // records were taken.
    bool unsatisfiable_within(const std::vector<uint32_t>& variables,
                              const std::vector<LiteralVector>& extra);

private:
    ClauseRecords records_;
    // Each clause is listed once, under the variable of its that is not
    // fixable and is in the fewest clauses: variable v's clauses are
    // records_.at(anchored_[anchored_start_[v] ... anchored_start_[v + 1])).
    std::vector<uint32_t> anchored_start_;
    std::vector<uint32_t> anchored_;
    std::vector<SatValue> fixed_;
    // The current part: the variable's number in it when variable_mark_
    // equals stamp_.
    std::vector<uint32_t> variable_mark_;
    std::vector<uint32_t> local_number_;
    uint32_t stamp_ = 0;
};
