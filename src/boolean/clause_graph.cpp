/*
 * Indexes the clauses of a formula both ways, clause to variables and variable to clauses, in flat
 * arrays built once by the constructor. Each call of neighbourhood then walks these arrays breadth
 * first. Visited marks carry the stamp of the current walk, so old marks lapse without being
 * cleared. As marks and stamp are members, two walks must not run on one object at the same time.
 */
#include "boolean/clause_graph.h"

#include <algorithm>

// Every variable of a kept clause must be below the variable count, since it indexes the arrays
// directly.
ClauseGraph::ClauseGraph(uint32_t variables, const ClauseRecords& records,
                         const std::vector<uint8_t>& excluded)
    : variable_start_(variables + 1, 0), variable_mark_(variables, 0)
{
    auto is_excluded = [&](uint32_t v) { return v < excluded.size() && excluded[v]; };
    clause_start_.push_back(0);
    for (const ClauseRecords::Clause clause : records) {
        // A clause of fewer than two literals links no variables.
        if (clause.size() < 2 || std::any_of(clause.begin(), clause.end(),
                                             [&](Literal l) { return is_excluded(l.variable()); }))
            continue;
        for (Literal l : clause)
            clause_variables_.push_back(l.variable());
        clause_start_.push_back(static_cast<uint32_t>(clause_variables_.size()));
    }
    const uint32_t clauses = static_cast<uint32_t>(clause_start_.size() - 1);
    // Counts go one slot to the right so that the running sum turns them into start positions.
    // Clauses {0, 1} and {1, 2} give the counts 1, 2, 1 and the starts 0, 1, 3, 4.
    for (uint32_t v : clause_variables_)
        ++variable_start_[v + 1];
    for (uint32_t v = 0; v < variables; ++v)
        variable_start_[v + 1] += variable_start_[v];
    variable_clauses_.resize(clause_variables_.size());
    // Holds the next free slot per variable, as the starts themselves must stay intact.
    std::vector<uint32_t> fill(variable_start_.begin(), variable_start_.end() - 1);
    for (uint32_t c = 0; c < clauses; ++c)
        for (uint32_t i = clause_start_[c]; i < clause_start_[c + 1]; ++i)
            variable_clauses_[fill[clause_variables_[i]]++] = c;
    clause_mark_.assign(clauses, 0);
}

bool ClauseGraph::neighbourhood(const std::vector<uint32_t>& seeds, uint32_t radius, uint32_t limit,
                                std::vector<uint32_t>& out)
{
    // When the stamp wraps to 0, marks of old walks could match again, so they are cleared and
    // counting restarts at 1.
    if (++stamp_ == 0) {
        std::fill(variable_mark_.begin(), variable_mark_.end(), 0);
        std::fill(clause_mark_.begin(), clause_mark_.end(), 0);
        stamp_ = 1;
    }
    out.clear();
    // Repeated seeds and those outside the graph are dropped; the limit is not tested here.
    for (uint32_t v : seeds)
        if (v < variable_mark_.size() && variable_mark_[v] != stamp_) {
            variable_mark_[v] = stamp_;
            out.push_back(v);
        }
    // The output doubles as the queue: entries from level_begin to level_end are the variables
    // first reached in the previous step.
    size_t level_begin = 0;
    for (uint32_t step = 0; step < radius && level_begin < out.size(); ++step) {
        const size_t level_end = out.size();
        for (size_t k = level_begin; k < level_end; ++k) {
            const uint32_t v = out[k];
            // A hub joins the neighbourhood but leads nowhere: through it
            // every variable would be near every other.
            if (variable_start_[v + 1] - variable_start_[v] > kHubDegree)
                continue;
            for (uint32_t j = variable_start_[v]; j < variable_start_[v + 1]; ++j) {
                const uint32_t c = variable_clauses_[j];
                // A clause met before has already put all its variables in the output.
                if (clause_mark_[c] == stamp_)
                    continue;
                clause_mark_[c] = stamp_;
                for (uint32_t i = clause_start_[c]; i < clause_start_[c + 1]; ++i) {
                    const uint32_t w = clause_variables_[i];
                    if (variable_mark_[w] == stamp_)
                        continue;
                    variable_mark_[w] = stamp_;
                    out.push_back(w);
                    if (out.size() > limit)
                        return false;
                }
            }
        }
        level_begin = level_end;
    }
    return true;
}
