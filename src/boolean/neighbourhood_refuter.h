#pragma once
// Unsatisfiability shown by the clauses near some variables of a formula:
// the neighbourhood of the seeds grows, radius by radius, until its part of
// the formula is unsatisfiable, which proves the whole formula
// unsatisfiable, or until it is too large to be worth its own solve.
#include <cstdint>
#include <vector>

#include "boolean/literal_vector.h"
#include "boolean/neighbourhood_engine.h"
#include "boolean/clause_records.h"

class NeighbourhoodRefuter {
public:
    // The clauses of the source (a solver) as they stand now.
    explicit NeighbourhoodRefuter(ClauseSource& clauses);

    // The first radius; each next one is half as large again.
    static constexpr uint32_t kFirstRadius = 2;

    // True when some neighbourhood of the seeds is unsatisfiable together
    // with those of the `extra` clauses (implied by the formula, or added
    // since it was taken) that lie within it: then the formula with the
    // extra clauses is unsatisfiable. False says nothing. The radius grows
    // up to `last_radius` at most.
    bool refutes(const std::vector<uint32_t>& seeds, const std::vector<LiteralVector>& extra,
                 uint32_t last_radius = UINT32_MAX);

private:
    NeighbourhoodEngine engine_;
};
