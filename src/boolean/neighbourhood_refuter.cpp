/*
 * Asks the part's solver about ever larger neighbourhoods of the seeds and stops at the first
 * unsatisfiable one.
 */
#include "boolean/neighbourhood_refuter.h"

// Some solvers number their variables from 1.
NeighbourhoodRefuter::NeighbourhoodRefuter(ClauseSource& clauses)
    : engine_(clauses, clauses.num_variables() + 1, {}, NeighbourhoodEngine::PartClauses::kTaken)
{
}

bool NeighbourhoodRefuter::refutes(const std::vector<uint32_t>& seeds,
                                   const std::vector<LiteralVector>& extra, uint32_t last_radius)
{
    // The empty clause settles the answer without any growth.
    if (engine_.contradictory())
        return true;
    // A last_radius below 2 leaves no radius to try, and the answer is false.
    const NeighbourhoodEngine::Radii radii{kFirstRadius, last_radius,
                                           NeighbourhoodEngine::Growth::kHalfAgain};
    return engine_.grow(seeds, radii, [&](const std::vector<uint32_t>& near) {
        return engine_.part_unsatisfiable(near, extra) ? NearAnswer::kUnsatisfiable
                                                       : NearAnswer::kSatisfiable;
    }) == NearAnswer::kUnsatisfiable;
}
