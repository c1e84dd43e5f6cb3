#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "boolean/minisat_group_engine.h"
#include "boolean/sat_solver.h"

// SatSolver over MiniSat. Groups are emulated: a group clause of two or more
// literals carries the group's positive activation literal, each solve
// assumes the group units and every live activation variable false, and a
// deleted group's activation literal becomes a permanent unit. An empty
// clause answers unsatisfiable while its group lives.
class MinisatSolverAdapter : public SatSolver {
public:
    MinisatSolverAdapter();
    ~MinisatSolverAdapter() override;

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
    bool solve_assuming(const LiteralVector& assumptions, int64_t propagations,
                        SatResult& result) override;
    bool final_conflict(LiteralVector& out) override;
    bool solve_within(int64_t propagations, SatResult& result) override;
    void set_decision_variable(uint32_t variable, bool decision) override;
    uint64_t propagation_count() override;
    SatValue model_value(uint32_t variable) override;
    const SatValue* model_values() override;
    uint32_t num_variables() override;
    uint32_t num_clauses() override;
    uint32_t num_literals() override;

    using SatSolver::add_clause;

    // Activation variable of a group, or -1 while it has none.
    int32_t activation_variable(int32_t group) const;

private:
    bool trivially_unsat() const { return unsat_forever_ || !empty_groups_.empty(); }
    // scratch_ = the group units followed by NOT a for every live activation a.
    void collect_assumptions(bool with_activations);
    // Solves under the assumptions and the extra ones; a budget of this many
    // propagations unless it is negative (l_Undef when it ran out).
    Minisat::lbool search(bool do_simp, bool turn_off_simp, int64_t propagations,
                          const LiteralVector* extra);
    void release_engine_group(int32_t key);

    std::unique_ptr<MinisatGroupEngine> engine_;
    std::vector<int32_t> empty_groups_;
    bool unsat_forever_ = false;
    std::map<int32_t, std::vector<Literal>> group_units_;
    std::map<int32_t, int32_t> group_keys_;
    Minisat::vec<Minisat::Lit> scratch_;
    int32_t next_group_id_ = 0;
    std::vector<Minisat::Var> temporarily_frozen_;
    // The assumptions of the last solve_assuming, sorted, and whether it
    // answered unsatisfiable.
    std::vector<uint32_t> last_assumptions_;
    bool last_assuming_unsat_ = false;
};
