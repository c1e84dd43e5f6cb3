#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/clause_records.h"
#include "boolean/literal.h"
#include "boolean/literal_vector.h"

// Model value of a variable: 0 true, 1 false, 2 undefined.
using SatValue = uint8_t;
inline constexpr SatValue SAT_VALUE_TRUE = 0;
inline constexpr SatValue SAT_VALUE_FALSE = 1;
inline constexpr SatValue SAT_VALUE_UNDEFINED = 2;

// Value of literal l when its variable has value v.
inline SatValue literal_value(Literal l, SatValue v)
{
    static constexpr SatValue table[6] = {0, 1, 2, 1, 0, 2};
    return table[(l.code & 1u) * 3 + v];
}

// The clause group whose clauses are never deleted.
inline constexpr int32_t GROUP_PERMANENT = -2;
// No group could be made.
inline constexpr int32_t GROUP_NONE = -1;

enum SatResult : int32_t {
    SAT_RESULT_UNSAT = 0,
    SAT_RESULT_SAT = 1,
    SAT_RESULT_TIMEOUT = 2,
    SAT_RESULT_MEMOUT = 3,
    SAT_RESULT_ERROR = 4,
};

// Cursor over the variables; current is 0x7FFFFFFF once exhausted.
class SatVariableIterator {
public:
    static constexpr int32_t kExhausted = 0x7FFFFFFF;
    int32_t current = kExhausted;
    uint32_t count = 0;

    virtual int32_t next() = 0;
    virtual ~SatVariableIterator() = default;
};

// Cursor over the clauses; literals is null once exhausted. The storage is
// the cursor's and stays valid until the next call of next.
class SatClauseIterator {
public:
    uint32_t length = 0;
    const Literal* literals = nullptr;

    virtual void next() = 0;
    virtual ~SatClauseIterator() = default;
};

// Incremental SAT solver with clause groups that are deleted as a whole.
// Literals are 2*variable + sign; only real literals reach a solver.
class SatSolver : public ClauseSource {
public:
    virtual ~SatSolver() = default;

    virtual uint32_t new_variable(bool no_branch) = 0;
    virtual void set_frozen(uint32_t variable, bool frozen) = 0;
    virtual void thaw_all() = 0;
    virtual int32_t new_clause_group() = 0;
    virtual void delete_clause_group(int32_t group) = 0;
    // count 0 is the empty clause; the literals are copied.
    virtual void add_clause(uint32_t count, const Literal* literals, int32_t group) = 0;
    virtual void simplify(bool turn_off) = 0;
    virtual std::unique_ptr<SatVariableIterator> new_variable_iterator() = 0;
    virtual std::unique_ptr<SatClauseIterator> new_clause_iterator() = 0;
    virtual void group_unit_literals(LiteralVector& out) = 0;
    // Records: length, then the literals; length 0 is the empty clause.
    void export_clauses(std::vector<int32_t>& out) override = 0;
    virtual void reset() = 0;
    virtual SatResult solve(bool do_simp, bool turn_off_simp) = 0;
    // solve without simplification under the literals besides the solver's
    // own assumptions, giving up once its search has made about
    // `propagations` propagations when that is not negative: false when it
    // gave up or the solver has no such solve, else true with the answer in
    // result.
    virtual bool solve_assuming(const LiteralVector& assumptions, int64_t propagations,
                                SatResult& result);
    // After solve_assuming answered unsatisfiable: some of its assumptions
    // that cannot all hold (none when the formula fails without them).
    // False when the solver keeps no such set.
    virtual bool final_conflict(LiteralVector& out);
    // solve(true, true), giving up once its search has made about
    // `propagations` propagations: false when it gave up or the solver has
    // no such solve, else true with the answer in result. A solve that ends
    // within the budget answers, and leaves the solver, as solve does.
    virtual bool solve_within(int64_t propagations, SatResult& result);
    // Whether the search may branch on the variable; ignored by a solver
    // without that control. A search that branches on fewer variables may
    // answer satisfiable with a partial model that satisfies nothing:
    // only its unsatisfiable answer holds.
    virtual void set_decision_variable(uint32_t variable, bool decision);
    // Propagations made by every solve so far; 0 for a solver that does
    // not count them.
    virtual uint64_t propagation_count();
    virtual SatValue model_value(uint32_t variable) = 0;
    // The whole last model indexed by variable, or null when not offered.
    virtual const SatValue* model_values() = 0;
    uint32_t num_variables() override = 0;
    virtual uint32_t num_clauses() = 0;
    virtual uint32_t num_literals() = 0;

    // The way encoders make variables: created and frozen at once, so that
    // simplification never removes a variable that is read back.
    uint32_t new_frozen_variable(bool no_branch)
    {
        uint32_t v = new_variable(no_branch);
        set_frozen(v, true);
        return v;
    }
    Literal new_frozen_literal(bool no_branch)
    {
        return make_literal(new_frozen_variable(no_branch));
    }

    void add_clause(const LiteralVector& clause, int32_t group)
    {
        add_clause(clause.size(), clause.data(), group);
    }

    // Value of a literal in the last model.
    SatValue model_literal_value(Literal l) { return literal_value(l, model_value(l.variable())); }
};

// Reports the error for a group id of -1 (no free group); true when rejected.
bool reject_missing_group(int32_t group);
