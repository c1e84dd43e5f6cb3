#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "boolean/clause_records.h"
#include "boolean/cube_list.h"
#include "boolean/gate.h"
#include "boolean/gate_definition_log.h"
#include "boolean/literal.h"
#include "boolean/literal_slot.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_solver.h"
#include "boolean/ternary_vector.h"
#include "runtime/solver_kind.h"

namespace kxbdd {
class BddHandle;
}

// The CNF formula of one task: its solver, its clause groups, the clause
// buffers of the encoders, solving with the CNF dump and the SAT time, and
// model enumeration.
class SatFormula {
public:
    using ModelCallback = void (*)(const TernaryVector& model, void* context);

    // Kind 0 is the ZChaff-backed solver, 1 the MiniSat-backed one; any other
    // kind is a warning and gives MiniSat.
    SatFormula(int solver_kind, bool restrict_branching, bool store_cnf_formula);
    SatFormula(SolverKind kind, bool restrict_branching, bool store_cnf_formula)
        : SatFormula(static_cast<int>(kind), restrict_branching, store_cnf_formula)
    {
    }
    ~SatFormula();
    SatFormula(const SatFormula&) = delete;
    SatFormula& operator=(const SatFormula&) = delete;

    // Drops every variable, clause and group; makes the three base groups again.
    void reset();
    int32_t push_clause_group();
    void delete_clause_group(int32_t group);
    // Deletes the group and stores a new one in its place in groups.
    int32_t renew_clause_group(int32_t group);

    // Adds each literal (XOR negate) as a unit clause: LIT_TRUE is skipped,
    // LIT_FALSE adds the empty clause.
    void add_unit_clauses(uint32_t count, const Literal* literals, int32_t group, bool negate);
    // Normalises clause (the buffer or another vector) and adds it unless it
    // is satisfied; its variables are marked in the log. False when the
    // clause was satisfied.
    bool add_normalised_clause(LiteralVector& clause, int32_t group);

    // Dumps the CNF when asked, solves, adds the time to g_sat_ticks; solver
    // failures are reported. True when satisfiable.
    bool solve();
    // solve without the report of a failure, which report_solve_failure
    // gives (nothing for a model or unsatisfiability).
    SatResult solve_unreported();
    static void report_solve_failure(SatResult result);
    // The solver's solve_assuming, timed, without the CNF dump: false when
    // the solver gave up or has no such solve (nothing reported); else true
    // with the answer in satisfiable, failures reported as by solve.
    bool solve_assuming(const LiteralVector& assumptions, int64_t propagations, bool& satisfiable);
    // The solver's solve_assuming without a budget, timed, failures
    // reported (a solver without it answers SAT_RESULT_ERROR). After
    // unsatisfiable, the solver's final_conflict holds a core.
    SatResult solve_under(const LiteralVector& assumptions);
    // The same within about `propagations` propagations when that is not
    // negative: SAT_RESULT_TIMEOUT, unreported, when the budget ran out.
    SatResult solve_under(const LiteralVector& assumptions, int64_t propagations);
    // solve with the solver's solve_within: false when the solver gave up
    // or has no such solve (nothing reported); else true with the answer
    // in satisfiable, failures reported as by solve.
    bool solve_within(int64_t propagations, bool& satisfiable);
    // Writes "formula.cnf" in the current directory.
    void dump_cnf();

    // Calls back for at most limit models projected on the literals, each
    // blocked in the group afterwards.
    void enumerate_models(const LiteralVector& projection, int32_t group, ModelCallback callback,
                          void* context, uint32_t limit);
    // Cubes of the projection's false (zero) or true (one) values until the
    // formula is unsatisfiable under the group.
    CubeList enumerate_zero_cubes(const LiteralVector& projection, int32_t group);
    CubeList enumerate_one_cubes(const LiteralVector& projection, int32_t group);

    // "Original Num Var/Cl/Lit\t\t\t<v>/<c>/<l>", no line end.
    void print_statistics(FILE* stream);

    // Value of a literal in the last model (constants included).
    SatValue model_literal_value(Literal l);

    // CNF generation (with the encoders).
    // Normalises the gate and defines its output in the group, in the given
    // polarity of the gate as passed; the output is logged unless constant.
    Literal define_gate(Gate gate, int32_t group, int32_t polarity);
    void define_gate_literal(LiteralSlot& slot, GateOp op, LiteralVector& operands, int32_t group,
                             int32_t polarity);
    LiteralVector new_literal_vector(uint32_t n);
    void add_cube_clauses(const CubeList& cubes, const LiteralVector& literals, int32_t group);
    Literal bdd_to_literal(const kxbdd::BddHandle& f, const LiteralVector& variable_literals,
                           int32_t group);
    void add_at_most_one(LiteralVector& literals, int32_t group);
    void add_equivalence(Literal a, Literal b, int32_t group);

    // The solver's calls that the encoders and searches make.
    // A variable made frozen at once (SatSolver::new_frozen_variable).
    uint32_t new_frozen_variable(bool no_branch) { return solver_->new_frozen_variable(no_branch); }
    Literal new_frozen_literal(bool no_branch) { return solver_->new_frozen_literal(no_branch); }
    // The clause as it is, not normalised; count 0 is the empty clause.
    void add_clause(uint32_t count, const Literal* literals, int32_t group)
    {
        solver_->add_clause(count, literals, group);
    }
    void add_clause(const LiteralVector& clause, int32_t group)
    {
        solver_->add_clause(clause, group);
    }
    void set_decision_variable(uint32_t variable, bool decision)
    {
        solver_->set_decision_variable(variable, decision);
    }
    // After an unsatisfiable solve_under: see SatSolver::final_conflict.
    bool final_conflict(LiteralVector& out) { return solver_->final_conflict(out); }
    // The variable's value in the last model.
    SatValue model_value(uint32_t variable) { return solver_->model_value(variable); }
    uint64_t propagation_count() const { return solver_->propagation_count(); }
    uint32_t num_variables() const { return solver_->num_variables(); }
    uint32_t num_clauses() const { return solver_->num_clauses(); }
    uint32_t num_literals() const { return solver_->num_literals(); }
    // The solver's clauses, for clause records taken from it.
    ClauseSource& clause_source() { return *solver_; }
    // The solver itself, to look at only.
    const SatSolver& solver() const { return *solver_; }

    // Puts a Wrapper made from the solver (its first argument) and `args`
    // in the solver's place: a solver that passes the calls on with
    // something added, such as a guard on the clauses or a record of them.
    // Returns the wrapper.
    template <class Wrapper, class... Args>
    Wrapper& wrap_solver(Args&&... args)
    {
        auto wrapper = std::make_unique<Wrapper>(std::move(solver_), std::forward<Args>(args)...);
        Wrapper& placed = *wrapper;
        solver_ = std::move(wrapper);
        return placed;
    }
    // Puts another solver in the solver's place; the old one is dropped.
    void replace_solver(std::unique_ptr<SatSolver> solver) { solver_ = std::move(solver); }

    // The three base groups (positions 0, 1 and 2 of groups) by the use the
    // tasks make of them; a formula of its own may give them other uses.
    // Blocking: the clauses that rule out answers already found (the
    // blocking clauses of model enumeration, the exclusions of found
    // cores), with what they were asked under.
    int32_t blocking_group() const { return groups[0]; }
    // Question: the constraints of the one question at hand among several
    // (an item, a candidate, a place, a signal), renewed between them.
    int32_t question_group() const { return groups[1]; }
    // Fixing: values fixed for the next solves (the bits of the minimum-cost
    // descent, the equalities a search tries), renewed when they no longer
    // hold.
    int32_t fixing_group() const { return groups[2]; }
    // Each renews its base group in its position; returns the new id.
    int32_t renew_blocking_group() { return renew_clause_group(groups[0]); }
    int32_t renew_question_group() { return renew_clause_group(groups[1]); }
    int32_t renew_fixing_group() { return renew_clause_group(groups[2]); }

    // The formula's groups in creation order (-1 where deleted); positions 0,
    // 1 and 2 hold the base groups.
    std::vector<int32_t> groups;
    Literal short_clause[8];
    LiteralVector clause;
    bool restrict_branching = false;
    bool store_cnf_formula = false;
    int32_t solver_kind = 1;
    bool solver_is_zchaff = false;
    std::unique_ptr<GateDefinitionLog> gate_log;

private:
    std::unique_ptr<SatSolver> solver_;

    // Dumps the CNF when asked, runs the solve, adds its time to g_sat_ticks.
    template <class Solve>
    auto timed_solve(Solve solve) -> decltype(solve());
    void make_base_groups();
    void cube_enumeration(const LiteralVector& projection, int32_t group, bool ones,
                          CubeList& result);
};
