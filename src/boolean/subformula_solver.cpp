#include "boolean/subformula_solver.h"

#include <algorithm>
#include <utility>

#include "boolean/minisat_solver_adapter.h"
#include "boolean/sat_time.h"

SubformulaSolver::SubformulaSolver(uint32_t variables, std::vector<int32_t> records)
    : records_(std::move(records)),
      variable_start_(variables + 1, 0),
      fixed_(variables, SAT_VALUE_UNDEFINED),
      variable_mark_(variables, 0),
      local_number_(variables, 0)
{
    for (size_t position = 0; position < records_.size();) {
        const uint32_t length = static_cast<uint32_t>(records_[position]);
        clause_start_.push_back(static_cast<uint32_t>(position));
        for (uint32_t k = 1; k <= length; ++k)
            ++variable_start_[(static_cast<uint32_t>(records_[position + k]) >> 1) + 1];
        position += 1 + length;
    }
    for (uint32_t v = 0; v < variables; ++v)
        variable_start_[v + 1] += variable_start_[v];
    variable_clauses_.resize(variable_start_[variables]);
    std::vector<uint32_t> fill(variable_start_.begin(), variable_start_.end() - 1);
    for (uint32_t c = 0; c < clause_start_.size(); ++c) {
        const size_t position = clause_start_[c];
        const uint32_t length = static_cast<uint32_t>(records_[position]);
        for (uint32_t k = 1; k <= length; ++k) {
            const uint32_t v = static_cast<uint32_t>(records_[position + k]) >> 1;
            variable_clauses_[fill[v]++] = c;
        }
    }
    clause_mark_.assign(clause_start_.size(), 0);
}

bool SubformulaSolver::unsatisfiable_within(const std::vector<uint32_t>& variables)
{
    if (++stamp_ == 0) {
        std::fill(variable_mark_.begin(), variable_mark_.end(), 0);
        std::fill(clause_mark_.begin(), clause_mark_.end(), 0);
        stamp_ = 1;
    }
    const uint64_t start = read_performance_counter();
    MinisatSolverAdapter solver;
    for (uint32_t v : variables)
        if (fixed_[v] == SAT_VALUE_UNDEFINED && variable_mark_[v] != stamp_) {
            variable_mark_[v] = stamp_;
            local_number_[v] = solver.new_variable(false);
        }
    LiteralVector clause;
    bool empty_clause = false;
    for (uint32_t v : variables) {
        if (variable_mark_[v] != stamp_ || empty_clause)
            continue;
        for (uint32_t j = variable_start_[v]; j < variable_start_[v + 1]; ++j) {
            const uint32_t c = variable_clauses_[j];
            if (clause_mark_[c] == stamp_)
                continue;
            clause_mark_[c] = stamp_;
            const size_t position = clause_start_[c];
            const uint32_t length = static_cast<uint32_t>(records_[position]);
            clause.clear();
            bool kept = true;
            for (uint32_t k = 1; k <= length && kept; ++k) {
                const uint32_t code = static_cast<uint32_t>(records_[position + k]);
                const uint32_t u = code >> 1;
                if (fixed_[u] != SAT_VALUE_UNDEFINED)
                    kept = literal_value(Literal(code), fixed_[u]) != SAT_VALUE_TRUE;
                else if (variable_mark_[u] != stamp_)
                    kept = false;
                else
                    clause.push_back(Literal((local_number_[u] << 1) | (code & 1u)));
            }
            if (!kept)
                continue;
            if (clause.empty()) {
                empty_clause = true;
                break;
            }
            solver.add_clause(clause, GROUP_PERMANENT);
        }
    }
    const bool unsatisfiable = empty_clause || solver.solve(false, false) == SAT_RESULT_UNSAT;
    g_sat_ticks.fetch_add(read_performance_counter() - start, std::memory_order_relaxed);
    return unsatisfiable;
}
