#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/sat_solver.h"
#include "zchaff/zchaff_solver.h"

enum ZchaffState : int32_t {
    ZCHAFF_FRESH = 0,          // never solved since construction or reset
    ZCHAFF_SOLVED = 1,         // solved, nothing added since
    ZCHAFF_MODIFIED = 2,       // variables or clauses added after a solve
    ZCHAFF_GROUP_DELETED = 3,  // a group was deleted
    ZCHAFF_FAILED = 4,         // a solve failed; every later one fails
};

// SatSolver over the ZChaff kit, which has clause groups of its own (at most
// 32 live). Keeps the unit clauses per group and whether the instance changed
// since the last solve.
class ZchaffSolverAdapter : public SatSolver {
public:
    ZchaffSolverAdapter();
    ~ZchaffSolverAdapter() override;

    uint32_t new_variable(bool no_branch) override;
    void set_frozen(uint32_t variable, bool frozen) override;
    void thaw_all() override;
    int32_t new_clause_group() override;
    void delete_clause_group(int32_t group) override;
    void add_clause(uint32_t count, const Literal* literals, int32_t group) override;
    void simplify(bool turn_off) override;
    std::unique_ptr<SatVariableIterator> new_variable_iterator() override;
    std::unique_ptr<SatClauseIterator> new_clause_iterator() override;
    void group_unit_literals(LiteralVector& out) override;
    void export_clauses(std::vector<int32_t>& out) override;
    void reset() override;
    SatResult solve(bool do_simp, bool turn_off_simp) override;
    // Only without a propagation budget (propagations negative).
    bool solve_assuming(const LiteralVector& assumptions, int64_t propagations,
                        SatResult& result) override;
    bool final_conflict(LiteralVector& out) override;
    SatValue model_value(uint32_t variable) override;
    const SatValue* model_values() override;
    uint32_t num_variables() override;
    uint32_t num_clauses() override;
    uint32_t num_literals() override;

    using SatSolver::add_clause;

    ZchaffState state() const { return state_; }
    const CSolver& kit() const { return *csolver_; }

private:
    void make_kit();
    SatResult kit_solve(const LiteralVector* assumptions);

    std::unique_ptr<CSolver> csolver_;
    ZchaffState state_ = ZCHAFF_FRESH;
    // (group, literal) of every unit clause, in order.
    std::vector<int32_t> unit_pairs_;
    bool last_assuming_unsat_ = false;
};
