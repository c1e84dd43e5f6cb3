/*
 * Builds the clause graph in which neighbourhoods are grown and, either at construction or at the
 * first query, the solver that decides one part of the formula. Both work over the same variable
 * bound and the same fixed flags. The values of fixed variables are also kept here, so that a
 * solver made late still learns them.
 */
#include "boolean/neighbourhood_engine.h"

#include <algorithm>
#include <utility>

NeighbourhoodEngine::NeighbourhoodEngine(ClauseSource& clauses, uint32_t variables,
                                         const std::vector<uint32_t>& fixed,
                                         PartClauses part_clauses)
    : NeighbourhoodEngine(clauses, ClauseRecords(clauses), variables, fixed, part_clauses)
{
}

NeighbourhoodEngine::NeighbourhoodEngine(ClauseSource& clauses, ClauseRecords records,
                                         uint32_t variables, const std::vector<uint32_t>& fixed,
                                         PartClauses part_clauses)
    : clauses_(clauses),
      variables_(std::max(variables, records.variable_bound())),
      is_fixed_(variables_, 0),
      fixed_(fixed),
      fixed_values_(variables_, SAT_VALUE_UNDEFINED),
      contradictory_(records.contradictory())
{
    for (uint32_t v : fixed)
        is_fixed_[v] = 1;
    graph_ = std::make_unique<ClauseGraph>(variables_, records, is_fixed_);
    // The records are moved away here, so the graph above has to be built first.
    if (part_clauses == PartClauses::kTaken)
        part_ = std::make_unique<SubformulaSolver>(variables_, std::move(records), is_fixed_);
    // With 4000 variables the limit is 1000; with 400 the quarter is only 100, so 256 applies.
    limit_ = std::max<uint32_t>(variables_ / kLimitShare, kSmallestLimit);
}

uint32_t NeighbourhoodEngine::next_radius(uint32_t radius, Growth growth)
{
    // From 2 the radii run 3, 4, 6, 9; the least step of 1 gets radius 0 or 1 moving.
    if (growth == Growth::kHalfAgain)
        return radius + std::max<uint32_t>(1, radius / 2);
    return radius ? 2 * radius : 1;
}

void NeighbourhoodEngine::fix(uint32_t variable, SatValue value)
{
    fixed_values_[variable] = value;
    if (part_)
        part_->fix(variable, value);
}

bool NeighbourhoodEngine::part_unsatisfiable(const std::vector<uint32_t>& variables,
                                             const std::vector<LiteralVector>& extra)
{
    if (!part_) {
        part_ = std::make_unique<SubformulaSolver>(variables_, ClauseRecords(clauses_), is_fixed_);
        for (uint32_t v : fixed_)
            part_->fix(v, fixed_values_[v]);
    }
    return part_->unsatisfiable_within(variables, extra);
}
