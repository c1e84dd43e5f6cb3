#pragma once
// A solver that records every clause and variable handed to it and passes
// everything on to a real solver, so that tests can both read the clauses an
// encoder emits and solve the formula.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "boolean/literal.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"
#include "boolean/sat_solver.h"

namespace cnftest {

using Clause = std::vector<Literal>;

class RecordingSolver : public SatSolver {
public:
    explicit RecordingSolver(std::unique_ptr<SatSolver> inner) : inner_(std::move(inner)) {}

    struct Variable {
        bool no_branch;
        bool frozen;
    };
    std::vector<Clause> clauses;
    std::vector<int32_t> clause_groups;
    std::map<uint32_t, Variable> variables;  // by variable number
    std::vector<uint32_t> created;           // in creation order

    uint32_t new_variable(bool no_branch) override
    {
        uint32_t v = inner_->new_variable(no_branch);
        variables[v] = Variable{no_branch, false};
        created.push_back(v);
        return v;
    }
    void set_frozen(uint32_t variable, bool frozen) override
    {
        auto found = variables.find(variable);
        if (found != variables.end())
            found->second.frozen = frozen;
        inner_->set_frozen(variable, frozen);
    }
    void thaw_all() override { inner_->thaw_all(); }
    int32_t new_clause_group() override { return inner_->new_clause_group(); }
    void delete_clause_group(int32_t group) override { inner_->delete_clause_group(group); }
    void add_clause(uint32_t count, const Literal* literals, int32_t group) override
    {
        clauses.emplace_back(literals, literals + count);
        clause_groups.push_back(group);
        inner_->add_clause(count, literals, group);
    }
    using SatSolver::add_clause;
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
    void reset() override
    {
        clauses.clear();
        clause_groups.clear();
        variables.clear();
        created.clear();
        inner_->reset();
    }
    SatResult solve(bool do_simp, bool turn_off_simp) override
    {
        return inner_->solve(do_simp, turn_off_simp);
    }
    SatValue model_value(uint32_t variable) override { return inner_->model_value(variable); }
    const SatValue* model_values() override { return inner_->model_values(); }
    uint32_t num_variables() override { return inner_->num_variables(); }
    uint32_t num_clauses() override { return inner_->num_clauses(); }
    uint32_t num_literals() override { return inner_->num_literals(); }

private:
    std::unique_ptr<SatSolver> inner_;
};

// A formula of the given solver kind whose solver records.
struct RecordedFormula {
    SatFormula formula;
    RecordingSolver* solver;
    int32_t group;

    explicit RecordedFormula(int kind = 1, bool restrict_branching = false)
        : formula(kind, restrict_branching, false)
    {
        solver = &formula.wrap_solver<RecordingSolver>();
        group = formula.push_clause_group();
    }

    size_t clause_count() const { return solver->clauses.size(); }
    size_t variable_count() const { return solver->created.size(); }

    // The clauses added since `from`, each as a sorted literal set.
    std::multiset<std::set<Literal>> clauses_since(size_t from) const
    {
        std::multiset<std::set<Literal>> out;
        for (size_t i = from; i < solver->clauses.size(); ++i)
            out.insert(std::set<Literal>(solver->clauses[i].begin(), solver->clauses[i].end()));
        return out;
    }

    // Satisfiable with the literals forced true (in a group of their own).
    bool satisfiable_with(const std::vector<Literal>& forced)
    {
        int32_t g = formula.push_clause_group();
        formula.add_unit_clauses(static_cast<uint32_t>(forced.size()), forced.data(), g, false);
        bool sat = formula.solve();
        formula.delete_clause_group(g);
        return sat;
    }

    // With the inputs forced, the outputs are forced to the expected values:
    // satisfiable with all of them, unsatisfiable with any one flipped.
    bool forces(const std::vector<Literal>& inputs, const std::vector<Literal>& outputs,
                const std::vector<bool>& expected)
    {
        std::vector<Literal> all = inputs;
        for (size_t i = 0; i < outputs.size(); ++i)
            all.push_back(expected[i] ? outputs[i] : outputs[i].negated());
        if (!satisfiable_with(all))
            return false;
        for (size_t i = 0; i < outputs.size(); ++i) {
            std::vector<Literal> flipped = inputs;
            flipped.push_back(expected[i] ? outputs[i].negated() : outputs[i]);
            if (satisfiable_with(flipped))
                return false;
        }
        return true;
    }

    // The literal relates to the expected value as the polarity says: it
    // implies it (positive), is implied by it (negative) or equals it (both);
    // the inputs alone stay satisfiable. With only_that, a one-sided literal
    // must also be free in the other direction.
    bool relates(const std::vector<Literal>& inputs, Literal l, bool expected, int32_t polarity,
                 bool only_that = false)
    {
        auto with = [&](bool value) {
            std::vector<Literal> forced = inputs;
            forced.push_back(value ? l : l.negated());
            return satisfiable_with(forced);
        };
        bool can_be_true = with(true), can_be_false = with(false);
        if (!can_be_true && !can_be_false)
            return false;
        if (polarity == POLARITY_POSITIVE)
            return can_be_true == expected && (!only_that || can_be_false);
        if (polarity == POLARITY_NEGATIVE)
            return can_be_false == !expected && (!only_that || can_be_true);
        return can_be_true == expected && can_be_false == !expected;
    }

    Literal fresh() { return formula.new_frozen_literal(false); }
};

// A constant, or a literal of one of the variables: no gate of its own.
inline bool is_plain_literal(Literal l, const std::vector<Literal>& variables)
{
    if (l.is_constant())
        return true;
    for (Literal v : variables)
        if (v.variable() == l.variable())
            return true;
    return false;
}

// The literal fixed to a value: l or NOT l.
inline Literal fixed(Literal l, bool value)
{
    return value ? l : l.negated();
}

}  // namespace cnftest
