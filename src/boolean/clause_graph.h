#pragma once
#include <cstdint>
#include <vector>

#include "boolean/clause_records.h"

// The clauses of a formula as a graph over its variables, for the
// neighbourhood of a set of variables: the variables reached from them
// through clauses that hold two of them.
class ClauseGraph {
public:
    // Leaves out every clause that holds a variable marked in `excluded`
    // (indexed by variable; shorter than the variable count is unmarked).
    ClauseGraph(uint32_t variables, const ClauseRecords& records,
                const std::vector<uint8_t>& excluded);

    // Variables in more clauses than this are hubs.
    static constexpr uint32_t kHubDegree = 64;

    // The seeds and every variable within `radius` clause steps of them,
    // each once, seeds first; the steps do not go on from a hub. Stops past `limit` variables and returns false
    // (out is then partial); true when out is the whole neighbourhood.
    bool neighbourhood(const std::vector<uint32_t>& seeds, uint32_t radius, uint32_t limit,
                       std::vector<uint32_t>& out);

private:
    // Clause c holds the variables clause_variables_[clause_start_[c] ...
    // clause_start_[c + 1]); variable v is in the clauses
    // variable_clauses_[variable_start_[v] ... variable_start_[v + 1]).
    std::vector<uint32_t> clause_start_;
    std::vector<uint32_t> clause_variables_;
    std::vector<uint32_t> variable_start_;
    std::vector<uint32_t> variable_clauses_;
    // Marks of the current walk: equal to stamp_ when visited.
    std::vector<uint32_t> variable_mark_;
    std::vector<uint32_t> clause_mark_;
    uint32_t stamp_ = 0;
};
