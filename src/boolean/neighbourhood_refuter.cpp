#include "boolean/neighbourhood_refuter.h"

#include <algorithm>
#include <utility>

NeighbourhoodRefuter::NeighbourhoodRefuter(SatSolver& solver)
{
    std::vector<int32_t> records;
    solver.export_clauses(records);
    // Some solvers number their variables from 1.
    uint32_t variables = solver.num_variables() + 1;
    for (size_t position = 0; position < records.size();) {
        const uint32_t length = static_cast<uint32_t>(records[position]);
        contradictory_ = contradictory_ || length == 0;
        for (uint32_t k = 1; k <= length; ++k)
            variables =
                std::max(variables, (static_cast<uint32_t>(records[position + k]) >> 1) + 1);
        position += 1 + length;
    }
    graph_ = std::make_unique<ClauseGraph>(variables, records, std::vector<uint8_t>());
    part_ =
        std::make_unique<SubformulaSolver>(variables, std::move(records), std::vector<uint8_t>());
    limit_ = std::max<uint32_t>(variables / kLimitShare, kSmallestLimit);
}

bool NeighbourhoodRefuter::refutes(const std::vector<uint32_t>& seeds,
                                   const std::vector<LiteralVector>& extra, uint32_t last_radius)
{
    if (contradictory_)
        return true;
    size_t reached = 0;
    for (uint32_t radius = kFirstRadius; radius <= last_radius;
         radius += std::max<uint32_t>(1, radius / 2)) {
        if (!graph_->neighbourhood(seeds, radius, limit_, near_) || near_.size() == reached)
            return false;
        reached = near_.size();
        if (part_->unsatisfiable_within(near_, extra))
            return true;
    }
    return false;
}
