/*
 * Proves a formula unsatisfiable from the clauses that lie within a chosen set of variables. The
 * constructor files each clause under one anchor variable, so a query walks only the lists of its
 * own variables instead of all records. A query numbers the free variables afresh, filters and
 * shortens the clauses by the fixed values, and hands them to a new MiniSat solver that lives for
 * that query only. Fixed values persist between queries until they are set again.
 */
#include "boolean/subformula_solver.h"

#include <algorithm>
#include <utility>

#include <minisat/core/Solver.h>

#include "boolean/minisat_memory_guard.h"
#include "boolean/sat_time.h"

SubformulaSolver::SubformulaSolver(uint32_t variables, ClauseRecords records,
                                   const std::vector<uint8_t>& fixable)
    : records_(std::move(records)),
      anchored_start_(variables + 1, 0),
      fixed_(variables, SAT_VALUE_UNDEFINED),
      variable_mark_(variables, 0),
      local_number_(variables, 0)
{
    auto is_fixable = [&](uint32_t v) { return v < fixable.size() && fixable[v]; };
    std::vector<uint32_t> degree(variables, 0);
    for (const ClauseRecords::Clause clause : records_)
        for (Literal l : clause)
            ++degree[l.variable()];
    constexpr uint32_t kNoAnchor = ~0u;
    std::vector<uint32_t> anchor_of;
    std::vector<uint32_t> starts;
    // The anchor must not be fixable: a query skips the lists of fixed variables, so a clause
    // filed under one would be missed. The rarest variable keeps the lists short, and the first
    // one wins a tie. Clauses without an anchor are dropped, which can only weaken the proof.
    for (const ClauseRecords::Clause clause : records_) {
        uint32_t anchor = kNoAnchor;
        for (Literal l : clause) {
            const uint32_t v = l.variable();
            if (!is_fixable(v) && (anchor == kNoAnchor || degree[v] < degree[anchor]))
                anchor = v;
        }
        if (anchor != kNoAnchor) {
            anchor_of.push_back(anchor);
            starts.push_back(static_cast<uint32_t>(records_.offset(clause)));
            ++anchored_start_[anchor + 1];
        }
    }
    // Prefix sums turn the counts into list starts: with two clauses anchored at variable 0 and
    // one at variable 1, 0 2 1 becomes 0 2 3.
    for (uint32_t v = 0; v < variables; ++v)
        anchored_start_[v + 1] += anchored_start_[v];
    anchored_.resize(starts.size());
    // A separate copy advances as the lists fill, so anchored_start_ keeps the true starts.
    std::vector<uint32_t> fill(anchored_start_.begin(), anchored_start_.end() - 1);
    for (size_t c = 0; c < starts.size(); ++c)
        anchored_[fill[anchor_of[c]]++] = starts[c];
}

bool SubformulaSolver::unsatisfiable_within(const std::vector<uint32_t>& variables)
{
    return unsatisfiable_within(variables, {});
}

bool SubformulaSolver::unsatisfiable_within(const std::vector<uint32_t>& variables,
                                            const std::vector<LiteralVector>& extra)
{
    // A new stamp unmarks every variable at once. When it wraps to 0, old marks could match again,
    // so they are cleared and counting restarts at 1.
    if (++stamp_ == 0) {
        std::fill(variable_mark_.begin(), variable_mark_.end(), 0);
        stamp_ = 1;
    }
    const uint64_t start = read_performance_counter();
    const bool unsatisfiable = guarded([&] {
        Minisat::Solver solver;
        // The mark test also keeps a variable listed twice from getting a second number.
        for (uint32_t v : variables)
            if (fixed_[v] == SAT_VALUE_UNDEFINED && variable_mark_[v] != stamp_) {
                variable_mark_[v] = stamp_;
                local_number_[v] = static_cast<uint32_t>(solver.newVar());
            }
        Minisat::vec<Minisat::Lit> clause;
        // Whether the clause's literals form a clause of the part, left in
        // `clause`.
        auto within = [&](const auto& literals) {
            clause.clear();
            for (Literal l : literals) {
                const uint32_t u = l.variable();
                if (fixed_[u] != SAT_VALUE_UNDEFINED) {
                    if (literal_value(l, fixed_[u]) == SAT_VALUE_TRUE)
                        return false;
                } else if (variable_mark_[u] != stamp_) {
                    return false;
                } else {
                    clause.push(Minisat::mkLit(static_cast<Minisat::Var>(local_number_[u]),
                                               l.is_negated()));
                }
            }
            return true;
        };
        for (uint32_t v : variables) {
            if (variable_mark_[v] != stamp_)
                continue;
            for (uint32_t j = anchored_start_[v]; j < anchored_start_[v + 1]; ++j)
                // A clause left empty makes the solver unsatisfiable.
                if (within(records_.at(anchored_[j])) && !solver.addClause_(clause))
                    return true;
        }
        for (const LiteralVector& literals : extra) {
            bool constant_true = false;
            bool real = true;
            for (Literal l : literals) {
                constant_true = constant_true || l == LIT_TRUE;
                real = real && !l.is_constant() && l.variable() < fixed_.size();
            }
            // A clause holding LIT_TRUE constrains nothing; one with another constant or a
            // variable unknown to the records is left out, which again only weakens the part.
            if (constant_true || !real)
                continue;
            if (within(literals) && !solver.addClause_(clause))
                return true;
        }
        return !solver.solve();
    });
    // The early returns above leave only the lambda, so their time is counted too.
    g_sat_ticks.fetch_add(read_performance_counter() - start, std::memory_order_relaxed);
    return unsatisfiable;
}
