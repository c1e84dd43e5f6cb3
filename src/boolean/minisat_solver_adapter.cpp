/*
 * Maps clause groups onto MiniSat, which has no removable clauses of its own. A group's longer
 * clauses carry an extra activation literal a: solving assumes ¬a, which puts them in force, and
 * deleting the group adds the unit a, which satisfies them for good. Group units are kept outside
 * the engine and passed as assumptions, and empty clauses are just recorded. One scratch vector
 * serves both clause building and assumption lists, so each use refills it. Engine calls that may
 * allocate run inside guarded.
 */
#include "boolean/minisat_solver_adapter.h"

#include <algorithm>
#include <cassert>

#include <minisat/mtl/XAlloc.h>

#include "boolean/clause_records.h"
#include "boolean/minisat_memory_guard.h"
#include "runtime/runtime.h"

using Minisat::lbool;
using Minisat::Lit;
using Minisat::Var;
using Minisat::vec;

namespace {

// Both sides number a literal as 2 * variable + sign, so the code carries over unchanged.
Lit to_minisat(Literal l)
{
    return Minisat::toLit(static_cast<int>(l.code));
}

// MiniSat's undefined value can have code 2 or 3, so anything above 1 maps to undefined.
SatValue to_sat_value(Minisat::lbool v)
{
    int code = Minisat::toInt(v);
    return code > 1 ? SAT_VALUE_UNDEFINED : static_cast<SatValue>(code);
}

// The first variable is current right after construction. For n = 3, current is 0, next gives 1
// and 2, then kExhausted, and it stays there.
class MinisatVariableIterator : public SatVariableIterator {
public:
    explicit MinisatVariableIterator(uint32_t n)
    {
        count = n;
        current = n ? 0 : kExhausted;
    }
    int32_t next() override
    {
        if (current != kExhausted && static_cast<uint32_t>(current) + 1 < count)
            ++current;
        else
            current = kExhausted;
        return current;
    }
};

class MinisatClauseIterator : public SatClauseIterator {
public:
    // at_ points into records_, so records_ has to be declared, and thus initialised, first. The
    // call to next loads the first clause, which leaves at_ one clause ahead of the exposed one.
    explicit MinisatClauseIterator(SatSolver& solver) : records_(solver), at_(records_.begin())
    {
        clause_.reserve(8);
        next();
    }
    void next() override
    {
        if (!(at_ != records_.end())) {
            length = 0;
            literals = nullptr;
            return;
        }
        // The clause is copied, so literals stays valid until the following call of next.
        const ClauseRecords::Clause clause = *at_;
        ++at_;
        clause_.assign(clause.begin(), clause.end());
        length = clause.size();
        literals = clause_.data();
    }

private:
    ClauseRecords records_;
    ClauseRecords::Iterator at_;
    // The current clause; reserved, so that its storage is never null.
    std::vector<Literal> clause_;
};

}  // namespace

MinisatSolverAdapter::MinisatSolverAdapter()
{
    engine_ = guarded([] { return std::make_unique<MinisatGroupEngine>(); });
}

MinisatSolverAdapter::~MinisatSolverAdapter() = default;

uint32_t MinisatSolverAdapter::new_variable(bool no_branch)
{
    // The engine's flag says whether to branch on the variable, the opposite of no_branch; l_Undef
    // sets no preferred phase.
    return guarded([&] { return static_cast<uint32_t>(engine_->newVar(l_Undef, !no_branch)); });
}

void MinisatSolverAdapter::set_frozen(uint32_t variable, bool frozen)
{
    engine_->setFrozen(static_cast<Var>(variable), frozen);
}

void MinisatSolverAdapter::thaw_all()
{
    // Touches just the variables that simplify froze itself; those frozen through set_frozen stay
    // frozen.
    for (Var v : temporarily_frozen_)
        engine_->setFrozen(v, false);
    temporarily_frozen_.clear();
}

int32_t MinisatSolverAdapter::new_clause_group()
{
    int32_t id = next_group_id_++;
    // -1 means that no activation variable exists yet. One is made with the first clause of two or
    // more literals, so groups of units alone cost the engine nothing.
    group_keys_[id] = -1;
    return id;
}

void MinisatSolverAdapter::delete_clause_group(int32_t group)
{
    if (reject_missing_group(group))
        return;
    auto empty = std::find(empty_groups_.begin(), empty_groups_.end(), group);
    // Order does not matter here, so the last entry fills the gap. A group occurs at most once,
    // because add_clause returns early for a listed one.
    if (empty != empty_groups_.end()) {
        *empty = empty_groups_.back();
        empty_groups_.pop_back();
    }
    // Group units never entered the engine; dropping them from the map is enough to retract them.
    group_units_.erase(group);
    auto key = group_keys_.find(group);
    if (key == group_keys_.end())
        return;
    if (key->second != -1)
        release_engine_group(key->second);
    group_keys_.erase(key);
}

void MinisatSolverAdapter::release_engine_group(int32_t key)
{
    guarded([&] {
        // The variable has to be read before its map entry is removed, as the unit below still
        // needs it.
        Var a = engine_->group_activation[key];
        engine_->group_activation.remove(key);
        engine_->setFrozen(a, false);
        // The unit satisfies every clause of the group for good; the number
        // is not handed out again.
        engine_->addClause(Minisat::mkLit(a));
        engine_->collect_garbage_if_needed();
        return 0;
    });
}

int32_t MinisatSolverAdapter::activation_variable(int32_t group) const
{
    auto key = group_keys_.find(group);
    if (key == group_keys_.end() || key->second == -1)
        return -1;
    return engine_->group_activation[key->second];
}

void MinisatSolverAdapter::add_clause(uint32_t count, const Literal* literals, int32_t group)
{
    if (reject_missing_group(group))
        return;
    // With an empty clause the group, or the whole formula, is already unsatisfiable, so further
    // clauses cannot change the answer.
    if (unsat_forever_ ||
        std::find(empty_groups_.begin(), empty_groups_.end(), group) != empty_groups_.end())
        return;
#ifndef NDEBUG
    // Constants must be removed beforehand, since their codes would be taken for huge variable
    // numbers. An eliminated variable must not occur in a new clause either.
    for (uint32_t i = 0; i < count; ++i)
        assert(!literals[i].is_constant() && literals[i] != LIT_UNSET &&
               !engine_->isEliminated(static_cast<Var>(literals[i].variable())));
#endif
    if (count == 0) {
        if (group == GROUP_PERMANENT)
            unsat_forever_ = true;
        else
            empty_groups_.push_back(group);
        return;
    }
    // A permanent unit becomes a fact of the engine. A group unit is stored for
    // collect_assumptions instead, so that deleting the group can take it back.
    if (count == 1) {
        if (group == GROUP_PERMANENT)
            guarded([&] { return engine_->addClause(to_minisat(literals[0])); });
        else
            group_units_[group].push_back(literals[0]);
        return;
    }
    guarded([&] {
        scratch_.clear();
        // Leaves room for the activation literal behind the clause's own.
        scratch_.capacity(static_cast<int>(count) + 2);
        for (uint32_t i = 0; i < count; ++i)
            scratch_.push(to_minisat(literals[i]));
        if (group != GROUP_PERMANENT) {
            auto key = group_keys_.find(group);
            assert(key != group_keys_.end() && "clause group is not live");
            if (key == group_keys_.end())
                return false;
            if (key->second == -1) {
                // The activation variable is no decision variable, as its value comes from an
                // assumption or the final unit. Freezing protects it from elimination while later
                // clauses may still mention it.
                Var a = engine_->newVar(l_Undef, false);
                engine_->setFrozen(a, true);
                key->second = engine_->next_group_key++;
                engine_->group_activation.insert(key->second, a);
            }
            // A group clause {x, y} is stored as {x, y, a}. Assuming ¬a leaves {x, y} to be
            // satisfied; a true a satisfies it whatever x and y are.
            scratch_.push(Minisat::mkLit(engine_->group_activation[key->second]));
        }
        const bool added = engine_->addClause(scratch_);
        // Past the size where elimination is skipped, the occurrence lists
        // that simplification keeps per added clause are not worth keeping.
        engine_->end_simplification_past_limit();
        return added;
    });
}

// Overwrites scratch_ with the group units and, on request, one ¬a per group that has an
// activation variable. Callers append their own literals afterwards.
void MinisatSolverAdapter::collect_assumptions(bool with_activations)
{
    scratch_.clear();
    for (const auto& [group, units] : group_units_)
        for (Literal l : units)
            scratch_.push(to_minisat(l));
    if (!with_activations)
        return;
    for (const auto& [group, key] : group_keys_)
        if (key != -1)
            scratch_.push(~Minisat::mkLit(engine_->group_activation[key]));
}

void MinisatSolverAdapter::simplify(bool turn_off)
{
    if (trivially_unsat())
        return;
    guarded([&] {
        // Once elimination has been turned off, just the engine's plain top-level simplification
        // remains.
        if (!engine_->simplification_on())
            return engine_->simplify();
        // Later solves assume these literals, so their variables must survive elimination. Those
        // already frozen are not noted down, or thaw_all would release a freeze that belongs to
        // the caller.
        collect_assumptions(true);
        for (int i = 0; i < scratch_.size(); ++i) {
            Var v = Minisat::var(scratch_[i]);
            if (!engine_->is_frozen(v)) {
                engine_->setFrozen(v, true);
                temporarily_frozen_.push_back(v);
            }
        }
        bool result = engine_->eliminate(turn_off);
        thaw_all();
        return result;
    });
}

std::unique_ptr<SatVariableIterator> MinisatSolverAdapter::new_variable_iterator()
{
    return std::make_unique<MinisatVariableIterator>(num_variables());
}

std::unique_ptr<SatClauseIterator> MinisatSolverAdapter::new_clause_iterator()
{
    return std::make_unique<MinisatClauseIterator>(*this);
}

void MinisatSolverAdapter::group_unit_literals(LiteralVector& out)
{
    out.clear();
}

// Writes each remaining clause as its length followed by its literals in MiniSat's numbering, with
// group units and activations taken as true. A length of 0 is the empty clause and stands for an
// unsatisfiable formula. Fixed literals remove satisfied clauses and false literals but are not
// written themselves.
void MinisatSolverAdapter::export_clauses(std::vector<int32_t>& out)
{
    out.clear();
    if (trivially_unsat() || !engine_->okay()) {
        out.push_back(0);
        return;
    }
    guarded([&] {
        collect_assumptions(true);
        vec<Lit> implied;
        if (!engine_->implies(scratch_, implied)) {
            out.push_back(0);
            return 0;
        }
        // Fixed sign per variable: 0 unknown, 1 positive, 2 negative.
        std::vector<uint8_t> fixed(static_cast<size_t>(engine_->nVars()), 0);
        auto fix = [&](Lit l) {
            uint8_t& f = fixed[static_cast<size_t>(Minisat::var(l))];
            if (!f)
                f = Minisat::sign(l) ? 2 : 1;
        };
        // implied lists what was newly set at the assumption level; literals already true at the
        // top level are missing from it and are caught by the value test below.
        for (int i = 0; i < scratch_.size(); ++i)
            fix(scratch_[i]);
        for (int i = 0; i < implied.size(); ++i)
            fix(implied[i]);
        const vec<Minisat::CRef>& clauses = engine_->problem_clauses();
        for (int c = 0; c < clauses.size(); ++c) {
            const Minisat::Clause& clause = engine_->clause(clauses[c]);
            // MiniSat marks a removed clause with 1, and such clauses can still be in the list.
            if (clause.mark() == 1)
                continue;
            size_t start = out.size();
            // Placeholder for the length, which is known just after the loop. A clause 6, 8, 11
            // with variable 4 fixed to false ends up as 2, 6, 11.
            out.push_back(0);
            bool satisfied = false;
            for (int i = 0; i < clause.size() && !satisfied; ++i) {
                Lit l = clause[i];
                Minisat::lbool top = engine_->value(l);
                uint8_t f = fixed[static_cast<size_t>(Minisat::var(l))];
                uint8_t own = Minisat::sign(l) ? 2 : 1;
                if (top == l_True || f == own)
                    satisfied = true;
                else if (top == l_False || f != 0)
                    continue;
                else
                    out.push_back(Minisat::toInt(l));
            }
            if (satisfied)
                out.resize(start);
            else
                out[start] = static_cast<int32_t>(out.size() - start - 1);
        }
        return 0;
    });
}

void MinisatSolverAdapter::reset()
{
    // A new engine costs a large clause arena: an untouched one is kept.
    if (!engine_->untouched()) {
        // The old engine is freed before the new one is made, so that two clause arenas are not
        // held at the same time.
        engine_.reset();
        engine_ = guarded([] { return std::make_unique<MinisatGroupEngine>(); });
    }
    empty_groups_.clear();
    unsat_forever_ = false;
    group_units_.clear();
    group_keys_.clear();
    temporarily_frozen_.clear();
    last_assuming_unsat_ = false;
    // Group numbers start again at 0, so ids from before the reset must not be used any more.
    next_group_id_ = 0;
}

// Common path of the solve calls: assumes group units, activations and then the extra literals. A
// negative propagation count means no limit; with a limit, l_Undef reports that it ran out.
Minisat::lbool MinisatSolverAdapter::search(bool do_simp, bool turn_off_simp, int64_t propagations,
                                            const LiteralVector* extra)
{
    return guarded([&] {
        collect_assumptions(true);
        if (extra)
            for (Literal l : *extra)
                scratch_.push(to_minisat(l));
        // Past the size limit simplification has just been ended, so the search runs without it.
        if (do_simp && engine_->end_simplification_past_limit())
            do_simp = false;
        engine_->budgetOff();
        if (propagations >= 0)
            engine_->setPropBudget(propagations);
        Minisat::lbool found = engine_->solveLimited(scratch_, do_simp, turn_off_simp);
        // The engine keeps its budget between calls; clearing it stops this limit from cutting off
        // a later search.
        engine_->budgetOff();
        return found;
    });
}

SatResult MinisatSolverAdapter::solve(bool do_simp, bool turn_off_simp)
{
    last_assuming_unsat_ = false;
    if (trivially_unsat())
        return SAT_RESULT_UNSAT;
    // No budget is set here, so any answer other than l_True is reported as unsatisfiable.
    return search(do_simp, turn_off_simp, -1, nullptr) == l_True ? SAT_RESULT_SAT
                                                                 : SAT_RESULT_UNSAT;
}

// Returns false when the budget runs out, and result is then left untouched. On an unsatisfiable
// answer it stores the assumptions for final_conflict, which must be called before another solve.
bool MinisatSolverAdapter::solve_assuming(const LiteralVector& assumptions, int64_t propagations,
                                          SatResult& result)
{
    last_assumptions_.clear();
    last_assuming_unsat_ = false;
    if (trivially_unsat()) {
        result = SAT_RESULT_UNSAT;
        // last_assumptions_ stays empty here, so final_conflict succeeds with no literals: the
        // formula fails without help from the assumptions.
        last_assuming_unsat_ = true;
        return true;
    }
    Minisat::lbool answer = search(false, false, propagations, &assumptions);
    if (answer == l_Undef)
        return false;
    result = answer == l_True ? SAT_RESULT_SAT : SAT_RESULT_UNSAT;
    if (result == SAT_RESULT_UNSAT) {
        last_assuming_unsat_ = true;
        for (Literal l : assumptions)
            last_assumptions_.push_back(l.code);
        // final_conflict looks codes up by binary search, which needs this order.
        std::sort(last_assumptions_.begin(), last_assumptions_.end());
    }
    return true;
}

bool MinisatSolverAdapter::final_conflict(LiteralVector& out)
{
    out.clear();
    if (!last_assuming_unsat_)
        return false;
    // The engine's conflict holds the negations of the failed assumptions,
    // the group units and activations among them; only the caller's count.
    for (int i = 0; i < engine_->conflict.size(); ++i) {
        // Negating the conflict literal gives back the assumption, in the same numbering as
        // Literal::code.
        uint32_t code = static_cast<uint32_t>(Minisat::toInt(~engine_->conflict[i]));
        if (std::binary_search(last_assumptions_.begin(), last_assumptions_.end(), code))
            out.push_back(Literal(code));
    }
    return true;
}

bool MinisatSolverAdapter::solve_within(int64_t propagations, SatResult& result)
{
    last_assuming_unsat_ = false;
    if (trivially_unsat()) {
        result = SAT_RESULT_UNSAT;
        return true;
    }
    // Simplifies first and turns simplification off for good afterwards, unlike solve_assuming,
    // which searches without it.
    Minisat::lbool answer = search(true, true, propagations, nullptr);
    if (answer == l_Undef)
        return false;
    result = answer == l_True ? SAT_RESULT_SAT : SAT_RESULT_UNSAT;
    return true;
}

void MinisatSolverAdapter::set_decision_variable(uint32_t variable, bool decision)
{
    engine_->setDecisionVar(static_cast<Var>(variable), decision);
}

uint64_t MinisatSolverAdapter::propagation_count()
{
    return engine_->propagations;
}

SatValue MinisatSolverAdapter::model_value(uint32_t variable)
{
    // The model may be empty or older than the variable; both cases read as undefined.
    if (variable >= static_cast<uint32_t>(engine_->model.size()))
        return SAT_VALUE_UNDEFINED;
    return to_sat_value(engine_->model[static_cast<int>(variable)]);
}

const SatValue* MinisatSolverAdapter::model_values()
{
    static_assert(sizeof(Minisat::lbool) == sizeof(SatValue));
    if (engine_->model.size() == 0)
        return nullptr;
    // Points at the engine's own model, so it is valid just until the engine solves again or is
    // reset. The entries are raw, without the mapping of to_sat_value.
    return reinterpret_cast<const SatValue*>(static_cast<Minisat::lbool*>(engine_->model));
}

uint32_t MinisatSolverAdapter::num_variables()
{
    return static_cast<uint32_t>(engine_->nVars());
}

uint32_t MinisatSolverAdapter::num_clauses()
{
    // Recorded empty clauses never reach the engine and are added here; stored group units are not
    // counted.
    return static_cast<uint32_t>(engine_->nClauses()) + (unsat_forever_ ? 1u : 0u) +
           static_cast<uint32_t>(empty_groups_.size());
}

uint32_t MinisatSolverAdapter::num_literals()
{
    // The engine's running total over its problem clauses, activation literals included.
    return static_cast<uint32_t>(engine_->clauses_literals);
}
