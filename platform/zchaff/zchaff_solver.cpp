/*
 * Keeps its own tables of variables, clauses and gids and leaves the search to a MiniSat solver.
 * Caller variables start at 1 and map to engine variables through engine_var, because activation
 * variables share the engine's numbering. A clause with a nonzero gid carries its group's
 * activation literal in the engine; solve assumes that literal false to enforce the group, and
 * deleting the group makes it true. A gid must therefore be allocated before clauses use it, or
 * solve will not enforce them.
 */
#include "zchaff/zchaff_solver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <minisat/core/Solver.h>
#include <minisat/mtl/XAlloc.h>

using Minisat::lbool;
using Minisat::Lit;
using Minisat::vec;

CDatabase::CDatabase() = default;
CDatabase::~CDatabase() = default;

int CDatabase::alloc_gid()
{
    // Freed gids are reused, lowest first: with 1 and 3 live, the next is 2.
    for (int gid = 1; gid <= kMaxGid; ++gid) {
        if (!is_gid_allocated(gid)) {
            allocated_gids_ |= uint64_t{1} << gid;
            return gid;
        }
    }
    fprintf(stderr, "Not enough GID\n");
    fflush(stderr);
    return -1;
}

bool CDatabase::is_gid_allocated(int gid) const
{
    return gid >= 1 && gid <= kMaxGid && ((allocated_gids_ >> gid) & 1u) != 0;
}

void CDatabase::free_gid(int gid)
{
    allocated_gids_ &= ~(uint64_t{1} << gid);
}

CSolver::CSolver() : engine_(std::make_unique<Minisat::Solver>())
{
    for (int& a : gid_activation_)
        a = -1;
}

CSolver::~CSolver() = default;

void CSolver::set_variable_number(int n)
{
    variables_.assign(1, CVariable{});
    // Slot 0 has no engine variable, so literals must not name it.
    variables_[0].branchable = false;
    for (int i = 0; i < n; ++i)
        add_variable();
}

int CSolver::add_variable()
{
    // Without the reserved slot the first variable would be numbered 0.
    if (variables_.empty())
        set_variable_number(0);
    CVariable v;
    v.engine_var = engine_->newVar();
    variables_.push_back(v);
    ++num_free_branchable_;
    return num_variables();
}

void CSolver::set_branchable(int v, bool branchable)
{
    CVariable& var = variables_[static_cast<size_t>(v)];
    if (var.branchable == branchable)
        return;
    var.branchable = branchable;
    engine_->setDecisionVar(var.engine_var, branchable);
    bool unassigned = engine_->value(var.engine_var) == l_Undef;
    if (unassigned)
        num_free_branchable_ += branchable ? 1 : -1;
}

int CSolver::engine_literal(int literal) const
{
    const CVariable& var = variables_[static_cast<size_t>(literal >> 1)];
    // Literal 7 is variable 3 negated; if its engine_var is 5, the result is 11.
    return Minisat::toInt(Minisat::mkLit(var.engine_var, (literal & 1) != 0));
}

void CSolver::add_orig_clause(const int* literals, int count, int gid)
{
    CClause record;
    record.gid = gid;
    record.first = static_cast<uint32_t>(literal_pool_.size());
    record.count = static_cast<uint32_t>(count);
    // A scratch buffer kept between calls. The engine may sort and shorten it in place, so the
    // table takes its literals from the caller's array instead.
    thread_local vec<Lit> clause;
    clause.clear();
    for (int i = 0; i < count; ++i) {
        literal_pool_.push_back(literals[i] << 2);
        clause.push(Minisat::toLit(engine_literal(literals[i])));
    }
    num_literals_ += count;
    clauses_.push_back(std::move(record));
    // Only the engine's copy gets the activation literal; the table keeps the clause as given.
    // With activation literal a, (x or y) becomes (x or y or a), which binds x and y only while a
    // is false.
    if (gid != 0) {
        int& a = gid_activation_[gid];
        // Made at the group's first clause and barred from branching, since solve sets it by
        // assumption.
        if (a < 0)
            a = engine_->newVar(l_Undef, false);
        clause.push(Minisat::mkLit(a));
    }
    // The result can be ignored: after a contradiction at level 0 the engine answers later
    // searches with unsatisfiable.
    engine_->addClause_(clause);
}

void CSolver::delete_clause_group(int gid)
{
    // This also turns away gid 0, so permanent clauses stay.
    if (!is_gid_allocated(gid))
        return;
    for (CClause& c : clauses_) {
        // Deleted records stay in the table and a gid can be reused, so the status test keeps
        // earlier clauses from being counted twice.
        if (c.gid == gid && c.status != DELETED_CL) {
            c.status = DELETED_CL;
            ++num_deleted_clauses_;
            num_deleted_literals_ += c.num_lits();
        }
    }
    // The activation literal becomes true for good: the group's clauses and
    // every learned clause that depends on them are satisfied from now on.
    if (gid_activation_[gid] >= 0)
        engine_->addClause(Minisat::mkLit(gid_activation_[gid]));
    // The next use of this gid needs a new variable, because clauses holding the old literal would
    // already be satisfied.
    gid_activation_[gid] = -1;
    free_gid(gid);
}

void CSolver::reset_for_resolve()
{
    // The core solver is back at level 0 after every search.
}

int CSolver::solve()
{
    return solve(std::vector<int>());
}

int CSolver::solve(const std::vector<int>& extra)
{
    final_conflict_.clear();
    try {
        vec<Lit> assumptions;
        for (int gid = 1; gid <= kMaxGid; ++gid)
            if (is_gid_allocated(gid) && gid_activation_[gid] >= 0)
                assumptions.push(~Minisat::mkLit(gid_activation_[gid]));
        for (int l : extra)
            assumptions.push(Minisat::toLit(engine_literal(l)));
        auto start = std::chrono::steady_clock::now();
        // The search runs in slices of conflicts so that the time limit is seen.
        for (;;) {
            // The budget counts from the engine's current conflict total and must be renewed for
            // each slice. Time is checked only between slices, so a search can run past the limit
            // and still return its answer.
            engine_->setConfBudget(1000000);
            lbool result = engine_->solveLimited(assumptions);
            if (result == l_True)
                return SATISFIABLE;
            if (result == l_False) {
                // The engine names the failed assumptions by their negations.
                std::vector<int> failed;
                for (int i = 0; i < engine_->conflict.size(); ++i)
                    failed.push_back(Minisat::toInt(~engine_->conflict[i]));
                std::sort(failed.begin(), failed.end());
                // Keeps the caller's order and leaves out activation literals, which match none of
                // the caller's assumptions.
                for (int l : extra)
                    if (std::binary_search(failed.begin(), failed.end(), engine_literal(l)))
                        final_conflict_.push_back(l);
                return UNSATISFIABLE;
            }
            std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            if (elapsed.count() > time_limit_)
                return TIME_OUT;
        }
    } catch (const Minisat::OutOfMemoryException&) {
        return MEM_OUT;
    }
}

int CSolver::variable_value(int v) const
{
    if (v <= 0 || v > num_variables())
        return 2;
    int ev = variables_[static_cast<size_t>(v)].engine_var;
    // The model is empty unless the last search succeeded, and variables added since then lie past
    // its end.
    if (ev >= engine_->model.size())
        return 2;
    lbool value = engine_->model[ev];
    if (value == l_True)
        return 1;
    if (value == l_False)
        return 0;
    // The model can leave a variable open, such as a non-branchable one that nothing propagated.
    return 2;
}

int CSolver::num_learned_clauses() const
{
    return engine_->nLearnts();
}

long CSolver::num_learned_literals() const
{
    return static_cast<long>(engine_->learnts_literals);
}
