/*
 * Feeds clauses to one of two SAT solvers and reads answers and models back. Clauses enter under a
 * clause group, and their literals are marked in gate_log when there is one. The solve methods add
 * their running time to g_sat_ticks. The enumeration methods loop over solve and add a clause
 * after a model to exclude it; these blocking clauses stay in the caller's group after the method
 * returns.
 */
#include "boolean/sat_formula.h"

#include <algorithm>

#include "boolean/minisat_solver_adapter.h"
#include "boolean/sat_time.h"
#include "boolean/zchaff_solver_adapter.h"
#include "runtime/messages.h"
#include "runtime/output_file.h"
#include "runtime/run_files.h"

SatFormula::SatFormula(int kind, bool restrict_branching_option, bool store_cnf_formula_option)
    : clause(16),
      restrict_branching(restrict_branching_option),
      store_cnf_formula(store_cnf_formula_option)
{
    for (Literal& l : short_clause)
        l = LIT_UNSET;
    if (kind == 0) {
        solver_ = std::make_unique<ZchaffSolverAdapter>();
        solver_is_zchaff = true;
        solver_kind = 0;
    } else {
        // Any kind other than 0 or 1 draws a warning and still gets MiniSat, with solver_kind
        // recorded as 1.
        if (kind != 1)
            report_warning(no_such_solver_message(static_cast<unsigned>(kind)));
        solver_ = std::make_unique<MinisatSolverAdapter>();
        solver_kind = 1;
    }
    make_base_groups();
}

SatFormula::~SatFormula()
{
    gate_log.reset();
    solver_.reset();
}

void SatFormula::make_base_groups()
{
    for (int i = 0; i < 3; ++i)
        push_clause_group();
}

void SatFormula::reset()
{
    if (gate_log)
        gate_log->clear();
    // The list is emptied before the base groups are made, so that they take slots 0 to 2 again.
    groups.clear();
    solver_->reset();
    make_base_groups();
}

int32_t SatFormula::push_clause_group()
{
    int32_t id = solver_->new_clause_group();
    // Starting from no capacity, the sizes asked for are 4, 12 and 28.
    if (groups.size() == groups.capacity())
        groups.reserve(groups.capacity() * 2 + 4);
    groups.push_back(id);
    return id;
}

void SatFormula::delete_clause_group(int32_t group)
{
    auto position = std::find(groups.begin(), groups.end(), group);
    if (gate_log)
        gate_log->erase_group(group);
    solver_->delete_clause_group(group);
    // The slot is kept and marked -1 instead of being erased, so the positions of later groups do
    // not shift.
    if (position != groups.end())
        *position = -1;
}

int32_t SatFormula::renew_clause_group(int32_t group)
{
    // The slot must be looked up before the deletion, which overwrites the id with -1. For an id
    // that is not in the list the index equals the size, and the new group is appended.
    auto position = std::find(groups.begin(), groups.end(), group);
    size_t index = static_cast<size_t>(position - groups.begin());
    delete_clause_group(group);
    int32_t id = solver_->new_clause_group();
    if (index < groups.size())
        groups[index] = id;
    else
        groups.push_back(id);
    return id;
}

void SatFormula::add_unit_clauses(uint32_t count, const Literal* literals, int32_t group,
                                  bool negate)
{
    for (uint32_t i = 0; i < count; ++i) {
        // The constants are tested after the negation, on the literal that would really be added.
        Literal l = negate ? literals[i].negated() : literals[i];
        if (l == LIT_TRUE)
            continue;
        // A unit that cannot hold goes in as the empty clause. It is built in the member clause,
        // whose earlier contents are lost.
        if (l == LIT_FALSE) {
            clause.clear();
            normalise_clause(clause);
            solver_->add_clause(clause, group);
            continue;
        }
        if (gate_log)
            gate_log->mark_literal(l);
        solver_->add_clause(1, &l, group);
    }
}

bool SatFormula::add_normalised_clause(LiteralVector& c, int32_t group)
{
    // True means the clause is dropped: nothing is marked or added. Otherwise c goes on as
    // normalise_clause leaves it.
    if (normalise_clause(c))
        return false;
    if (gate_log)
        for (Literal l : c)
            gate_log->mark_literal(l);
    solver_->add_clause(c, group);
    return true;
}

template <class Solve>
auto SatFormula::timed_solve(Solve solve) -> decltype(solve())
{
    // The dump comes before the clock starts, so writing the file does not count as solving time.
    if (store_cnf_formula)
        dump_cnf();
    uint64_t start = read_performance_counter();
    auto result = solve();
    g_sat_ticks.fetch_add(read_performance_counter() - start, std::memory_order_relaxed);
    return result;
}

SatResult SatFormula::solve_unreported()
{
    return timed_solve([&] { return solver_->solve(true, true); });
}

// Without a decision, satisfiable is left untouched. A solver failure counts as decided: it is
// reported and satisfiable becomes false.
bool SatFormula::solve_within(int64_t propagations, bool& satisfiable)
{
    SatResult result = SAT_RESULT_UNSAT;
    bool decided = timed_solve([&] { return solver_->solve_within(propagations, result); });
    if (!decided)
        return false;
    report_solve_failure(result);
    satisfiable = result == SAT_RESULT_SAT;
    return true;
}

bool SatFormula::solve_assuming(const LiteralVector& assumptions, int64_t propagations,
                                bool& satisfiable)
{
    SatResult result = SAT_RESULT_UNSAT;
    // The time is taken here and not through timed_solve, so a solve under assumptions writes no
    // CNF dump.
    uint64_t start = read_performance_counter();
    bool decided = solver_->solve_assuming(assumptions, propagations, result);
    g_sat_ticks.fetch_add(read_performance_counter() - start, std::memory_order_relaxed);
    if (!decided)
        return false;
    report_solve_failure(result);
    satisfiable = result == SAT_RESULT_SAT;
    return true;
}

SatResult SatFormula::solve_under(const LiteralVector& assumptions)
{
    return solve_under(assumptions, -1);
}

SatResult SatFormula::solve_under(const LiteralVector& assumptions, int64_t propagations)
{
    SatResult result = SAT_RESULT_ERROR;
    uint64_t start = read_performance_counter();
    // No answer means a timeout only if a budget was given. With 1000 propagations it becomes
    // SAT_RESULT_TIMEOUT, with -1 SAT_RESULT_ERROR.
    if (!solver_->solve_assuming(assumptions, propagations, result))
        result = propagations < 0 ? SAT_RESULT_ERROR : SAT_RESULT_TIMEOUT;
    g_sat_ticks.fetch_add(read_performance_counter() - start, std::memory_order_relaxed);
    // Running out of a given budget is left to the caller and not reported as an error.
    if (propagations < 0 || result != SAT_RESULT_TIMEOUT)
        report_solve_failure(result);
    return result;
}

void SatFormula::report_solve_failure(SatResult result)
{
    switch (result) {
        case SAT_RESULT_SAT:
        case SAT_RESULT_UNSAT:
            return;
        case SAT_RESULT_TIMEOUT:
            report_error("SAT solver timeout");
            return;
        case SAT_RESULT_MEMOUT:
            report_error("memory overflow");
            return;
        case SAT_RESULT_ERROR:
            report_error("error while solving a SAT instance");
            return;
    }
}

// A failure is reported and then returns false just as unsatisfiable does, which also ends the
// enumeration loops.
bool SatFormula::solve()
{
    SatResult result = solve_unreported();
    report_solve_failure(result);
    return result == SAT_RESULT_SAT;
}

void SatFormula::dump_cnf()
{
    // Each dump overwrites the one before, so the file holds the formula of the latest dumped
    // solve.
    FILE* file = fopen(kCnfDumpFile, "w");
    if (!file) {
        report_warning(cannot_open_output_message(kCnfDumpFile));
        return;
    }
    // The header needs the clause count, so the clauses are gathered first.
    std::vector<std::vector<Literal>> clauses;
    {
        std::unique_ptr<SatClauseIterator> cursor = solver_->new_clause_iterator();
        for (; cursor->literals; cursor->next())
            clauses.emplace_back(cursor->literals, cursor->literals + cursor->length);
    }
    // The numbers written are the variable index plus one. With 10 variables indexed from 1 the
    // largest number is 11, so the header needs the extra one; indexed from 0 it is 10.
    uint32_t variables = solver_->num_variables() + (solver_is_zchaff ? 1u : 0u);
    fprintf(file, "p cnf %d %d\n", static_cast<int>(variables), static_cast<int>(clauses.size()));
    for (const std::vector<Literal>& c : clauses) {
        for (size_t i = 0; i < c.size(); ++i) {
            // Zero ends a clause in this format, so variable 0 is written as 1, and variable 4
            // negated as -5.
            long number = static_cast<long>(c[i].variable()) + 1;
            fprintf(file, i ? " %ld" : "%ld", c[i].is_negated() ? -number : number);
        }
        fputs(" 0\n", file);
    }
    // One error is enough: a formula whose dump was lost dumps no more.
    if (!close_output_file(file))
        store_cnf_formula = false;
}

SatValue SatFormula::model_literal_value(Literal l)
{
    // The constants are no solver variables, so they are answered without asking the model.
    if (l == LIT_TRUE)
        return SAT_VALUE_TRUE;
    if (l == LIT_FALSE)
        return SAT_VALUE_FALSE;
    return solver_->model_literal_value(l);
}

// Passes on up to limit models, with 1 or 0 for a value and 2 where the projection is unset or the
// model leaves it undefined. The blocking clause negates the values found: after a = 1, b = 0 it
// is (not a or b), so the next model differs in a or b.
void SatFormula::enumerate_models(const LiteralVector& projection, int32_t group,
                                  ModelCallback callback, void* context, uint32_t limit)
{
    uint32_t n = projection.size();
    TernaryVector model(n);
    LiteralVector blocking(n);
    // The limit is tested first, so no solve is spent once the last wanted model has been
    // delivered.
    while (limit > 0 && solve()) {
        --limit;
        blocking.clear();
        for (uint32_t i = 0; i < n; ++i) {
            model.set(i, 2);
            Literal p = projection[i];
            if (p == LIT_UNSET)
                continue;
            SatValue v = model_literal_value(p);
            if (v == SAT_VALUE_TRUE) {
                model.set(i, 1);
                blocking.push_back(p.negated());
            } else if (v == SAT_VALUE_FALSE) {
                model.set(i, 0);
                blocking.push_back(p);
            }
        }
        callback(model, context);
        // An empty blocking clause is the empty clause: the next solve fails.
        add_normalised_clause(blocking, group);
    }
}

// Keeps only the positions that have the wanted value and writes 2 for the others. With ones set,
// the model 1 0 1 gives the cube 1 2 1 and the clause (not a or not c), which also excludes 1 1 1.
void SatFormula::cube_enumeration(const LiteralVector& projection, int32_t group, bool ones,
                                  CubeList& result)
{
    uint32_t n = projection.size();
    TernaryVector cube(n);
    LiteralVector blocking(n);
    SatValue kept_value = ones ? SAT_VALUE_TRUE : SAT_VALUE_FALSE;
    while (solve()) {
        blocking.clear();
        for (uint32_t i = 0; i < n; ++i) {
            Literal p = projection[i];
            if (p != LIT_UNSET && model_literal_value(p) == kept_value) {
                cube.set(i, ones ? 1 : 0);
                blocking.push_back(ones ? p.negated() : p);
            } else {
                cube.set(i, 2);
            }
        }
        // A later cube can be wider than an earlier one: after 1 2 1, a model with only the first
        // position true gives 1 2 2, and the older cube is then redundant.
        auto covered = [&](const TernaryVector& old) { return cube.covers(old); };
        result.cubes.erase(std::remove_if(result.cubes.begin(), result.cubes.end(), covered),
                           result.cubes.end());
        result.cubes.push_back(cube);
        // With no position kept, the cube is all 2 and covers everything, so the search ends
        // without adding an empty clause to the group.
        if (blocking.empty())
            return;
        add_normalised_clause(blocking, group);
    }
}

CubeList SatFormula::enumerate_zero_cubes(const LiteralVector& projection, int32_t group)
{
    CubeList result(projection.size());
    cube_enumeration(projection, group, false, result);
    return result;
}

CubeList SatFormula::enumerate_one_cubes(const LiteralVector& projection, int32_t group)
{
    CubeList result(projection.size());
    cube_enumeration(projection, group, true, result);
    return result;
}

void SatFormula::print_statistics(FILE* stream)
{
    // The counts are the solver's at the time of the call, and no newline follows them.
    uint32_t literals = solver_->num_literals();
    uint32_t clauses = solver_->num_clauses();
    uint32_t variables = solver_->num_variables();
    fprintf(stream, "Original Num Var/Cl/Lit\t\t\t%u/%u/%u", variables, clauses, literals);
}
