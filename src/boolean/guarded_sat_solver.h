/*
 * Wraps a solver it owns and forwards each call, with clause addition as the one operation that
 * may change its input. The guard is state of the wrapper alone: it affects clauses added between
 * set_guard and clear_guard, and those keep their guard literal afterwards. Solving does not
 * assume anything by itself.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/sat_solver.h"

// A solver that passes everything on to another one and, while a guard is
// set, adds the guard literal to every clause: with the guard ¬s the clauses
// hold only where s is true.
class GuardedSatSolver : public SatSolver {
public:
    explicit GuardedSatSolver(std::unique_ptr<SatSolver> inner) : inner_(std::move(inner)) {}
    ~GuardedSatSolver() override = default;

    // Guards do not nest: a second call replaces the first guard, and one clear_guard ends
    // guarding altogether.
    void set_guard(Literal guard)
    {
        guard_ = guard;
        guarded_ = true;
    }
    // The old literal stays in guard_, but add_clause reads it just while guarded_ is set.
    void clear_guard() { guarded_ = false; }

    uint32_t new_variable(bool no_branch) override { return inner_->new_variable(no_branch); }
    void set_frozen(uint32_t variable, bool frozen) override
    {
        inner_->set_frozen(variable, frozen);
    }
    void thaw_all() override { inner_->thaw_all(); }
    int32_t new_clause_group() override { return inner_->new_clause_group(); }
    void delete_clause_group(int32_t group) override { inner_->delete_clause_group(group); }
    void add_clause(uint32_t count, const Literal* literals, int32_t group) override;
    void simplify(bool turn_off) override { inner_->simplify(turn_off); }
    std::unique_ptr<SatVariableIterator> new_variable_iterator() override
    {
        return inner_->new_variable_iterator();
    }
    std::unique_ptr<SatClauseIterator> new_clause_iterator() override
    {
        return inner_->new_clause_iterator();
    }
    void group_unit_literals(LiteralVector& out) override { inner_->group_unit_literals(out); }
    void export_clauses(std::vector<int32_t>& out) override { inner_->export_clauses(out); }
    // Resets the inner solver and leaves the guard as it is, so a set guard still applies to
    // clauses added next.
    void reset() override { inner_->reset(); }
    SatResult solve(bool do_simp, bool turn_off_simp) override
    {
        return inner_->solve(do_simp, turn_off_simp);
    }
    // The guard is not added to the assumptions. With the guard ¬s, the caller has to assume s for
    // the guarded clauses to bind.
    bool solve_assuming(const LiteralVector& assumptions, int64_t propagations,
                        SatResult& result) override
    {
        return inner_->solve_assuming(assumptions, propagations, result);
    }
    bool final_conflict(LiteralVector& out) override { return inner_->final_conflict(out); }
    bool solve_within(int64_t propagations, SatResult& result) override
    {
        return inner_->solve_within(propagations, result);
    }
    void set_decision_variable(uint32_t variable, bool decision) override
    {
        inner_->set_decision_variable(variable, decision);
    }
    uint64_t propagation_count() override { return inner_->propagation_count(); }
    SatValue model_value(uint32_t variable) override { return inner_->model_value(variable); }
    const SatValue* model_values() override { return inner_->model_values(); }
    uint32_t num_variables() override { return inner_->num_variables(); }
    uint32_t num_clauses() override { return inner_->num_clauses(); }
    uint32_t num_literals() override { return inner_->num_literals(); }

    using SatSolver::add_clause;

private:
    std::unique_ptr<SatSolver> inner_;
    // Buffer for the clause with its guard appended, kept as a member so that its storage is
    // reused.
    std::vector<Literal> scratch_;
    // Meaningful only while guarded_ is true; the default value is an ordinary literal code, not a
    // marker.
    Literal guard_;
    bool guarded_ = false;
};
