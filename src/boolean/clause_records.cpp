/*
 * Takes over the record words or has a source fill them, then walks them once to fix the variable
 * bound and the empty-clause flag.
 */
#include "boolean/clause_records.h"

#include <algorithm>
#include <utility>

ClauseRecords::ClauseRecords(std::vector<int32_t> records) : records_(std::move(records))
{
    scan();
}

ClauseRecords::ClauseRecords(ClauseSource& source)
{
    source.export_clauses(records_);
    scan();
}

void ClauseRecords::scan()
{
    for (const Clause clause : *this) {
        contradictory_ = contradictory_ || clause.size() == 0;
        for (Literal l : clause)
            variable_bound_ = std::max(variable_bound_, l.variable() + 1);
    }
}
