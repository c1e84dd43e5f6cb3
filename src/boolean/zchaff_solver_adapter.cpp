/*
 * Presents the CSolver kit through the SatSolver interface. Literal codes pass between the two
 * unchanged, while clause group ids, results and model values are translated where they differ.
 * The adapter keeps two things beside the kit: a state that decides whether a solve may run and
 * whether the kit must first be prepared for another one, and a list of the unit clauses with
 * their groups, from which the units are exported. Simplification and freezing do nothing here.
 */
#include "boolean/zchaff_solver_adapter.h"

#include <algorithm>

#include <minisat/mtl/XAlloc.h>

#include "boolean/minisat_memory_guard.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"

namespace {

// Variables are numbered from 1: for a count of 3 the cursor gives 1, 2, 3 and then kExhausted.
// The count is taken at creation, so variables made later aren't visited.
class ZchaffVariableIterator : public SatVariableIterator {
public:
    explicit ZchaffVariableIterator(uint32_t n)
    {
        count = n;
        current = n ? 1 : kExhausted;
    }
    int32_t next() override
    {
        if (current != kExhausted && static_cast<uint32_t>(current) < count)
            ++current;
        else
            current = kExhausted;
        return current;
    }
};

// Walks the kit's clause table, problem clauses only.
class ZchaffClauseIterator : public SatClauseIterator {
public:
    // The first clause is loaded at once, so a caller reads literals before calling next. The
    // cursor refers to the kit itself and must not be used after the adapter's reset, which
    // destroys that kit.
    explicit ZchaffClauseIterator(const CSolver& kit) : kit_(kit) { next(); }
    void next() override
    {
        const std::vector<CClause>& table = kit_.clauses();
        while (position_ < table.size() && table[position_].status != ORIGINAL_CL)
            ++position_;
        if (position_ == table.size()) {
            length = 0;
            literals = nullptr;
            return;
        }
        // Stepping past the clause here makes the next call resume behind it.
        const CClause& c = table[position_++];
        buffer_.clear();
        for (int i = 0; i < c.num_lits(); ++i)
            buffer_.push_back(Literal(static_cast<uint32_t>(kit_.clause_literal(c, i))));
        length = static_cast<uint32_t>(buffer_.size());
        // A non-null pointer also for the empty clause.
        buffer_.reserve(1);
        literals = buffer_.data();
    }

private:
    const CSolver& kit_;
    size_t position_ = 0;
    std::vector<Literal> buffer_;
};

}  // namespace

ZchaffSolverAdapter::ZchaffSolverAdapter()
{
    make_kit();
}

ZchaffSolverAdapter::~ZchaffSolverAdapter() = default;

// Both the constructor and reset build the kit here, so a setting made here survives a reset.
void ZchaffSolverAdapter::make_kit()
{
    guarded([&] {
        csolver_ = std::make_unique<CSolver>();
        csolver_->set_variable_number(0);
        csolver_->set_clause_deletion_min_length(10);
        csolver_->set_clause_deletion_max_length(50);
    });
}

uint32_t ZchaffSolverAdapter::new_variable(bool no_branch)
{
    // Only a solved state changes: a fresh kit stays fresh and a failed one stays failed. Leaving
    // the solved state keeps the next plain solve from being announced as a repeat.
    if (state_ == ZCHAFF_SOLVED)
        state_ = ZCHAFF_MODIFIED;
    return guarded([&] {
        int v = csolver_->add_variable();
        if (no_branch && csolver_->is_branchable(v))
            csolver_->set_branchable(v, false);
        return static_cast<uint32_t>(v);
    });
}

// No variable needs protection, because simplify is empty and solve ignores its simplification
// flags.
void ZchaffSolverAdapter::set_frozen(uint32_t, bool) {}

void ZchaffSolverAdapter::thaw_all() {}

int32_t ZchaffSolverAdapter::new_clause_group()
{
    return csolver_->alloc_gid();
}

void ZchaffSolverAdapter::delete_clause_group(int32_t group)
{
    if (reject_missing_group(group))
        return;
    // Relies on the order of the state enumerators: the state is raised but never lowered.
    if (state_ < ZCHAFF_GROUP_DELETED)
        state_ = ZCHAFF_GROUP_DELETED;
    // Compacts the pairs in place. With unit 6 in groups 3 and 4 the list is 3 6 4 6, and deleting
    // group 3 leaves 4 6, so the unit still holds through group 4.
    size_t kept = 0;
    for (size_t i = 0; i + 1 < unit_pairs_.size(); i += 2) {
        if (unit_pairs_[i] == group)
            continue;
        unit_pairs_[kept++] = unit_pairs_[i];
        unit_pairs_[kept++] = unit_pairs_[i + 1];
    }
    unit_pairs_.resize(kept);
    guarded([&] { csolver_->delete_clause_group(group); });
}

void ZchaffSolverAdapter::add_clause(uint32_t count, const Literal* literals, int32_t group)
{
    if (reject_missing_group(group))
        return;
    if (state_ == ZCHAFF_SOLVED)
        state_ = ZCHAFF_MODIFIED;
    // Units are recorded as a group followed by a literal code, so the list length stays even and
    // the literals sit at odd positions.
    if (count == 1) {
        if (unit_pairs_.size() == unit_pairs_.capacity())
            unit_pairs_.reserve(unit_pairs_.capacity() * 2 + 4);
        unit_pairs_.push_back(group);
        unit_pairs_.push_back(static_cast<int32_t>(literals[0].code));
    }
    // The kit reads the literal array as plain ints, so a Literal must be exactly as large as one.
    static_assert(sizeof(Literal) == sizeof(int));
    guarded([&] {
        // The kit takes 0 for permanent clauses, while unit_pairs_ keeps GROUP_PERMANENT as
        // passed.
        csolver_->add_orig_clause(reinterpret_cast<const int*>(literals), static_cast<int>(count),
                                  group == GROUP_PERMANENT ? 0 : group);
    });
}

void ZchaffSolverAdapter::simplify(bool) {}

std::unique_ptr<SatVariableIterator> ZchaffSolverAdapter::new_variable_iterator()
{
    return std::make_unique<ZchaffVariableIterator>(num_variables());
}

std::unique_ptr<SatClauseIterator> ZchaffSolverAdapter::new_clause_iterator()
{
    return std::make_unique<ZchaffClauseIterator>(*csolver_);
}

void ZchaffSolverAdapter::group_unit_literals(LiteralVector& out)
{
    out.clear();
    for (size_t i = 1; i < unit_pairs_.size(); i += 2)
        out.push_back(Literal(static_cast<uint32_t>(unit_pairs_[i])));
    // Sorting comes first because std::unique drops only adjacent equals; a unit held by several
    // groups is then listed once.
    std::sort(out.begin(), out.end());
    out.resize(static_cast<uint32_t>(std::unique(out.begin(), out.end()) - out.begin()));
}

void ZchaffSolverAdapter::export_clauses(std::vector<int32_t>& out)
{
    out.clear();
    LiteralVector units;
    group_unit_literals(units);
    for (Literal l : units) {
        out.push_back(1);
        out.push_back(static_cast<int32_t>(l.code));
    }
    // The clauses follow the units as length and literals; learned clauses are skipped, so the
    // records hold only what was added.
    for (const CClause& c : csolver_->clauses()) {
        if (c.status != ORIGINAL_CL)
            continue;
        out.push_back(c.num_lits());
        for (int i = 0; i < c.num_lits(); ++i)
            out.push_back(csolver_->clause_literal(c, i));
    }
}

void ZchaffSolverAdapter::reset()
{
    // A new kit loses all variables, clauses and groups, so the state, the recorded units and the
    // core flag must be cleared with it.
    csolver_.reset();
    make_kit();
    state_ = ZCHAFF_FRESH;
    unit_pairs_.clear();
    last_assuming_unsat_ = false;
}

SatResult ZchaffSolverAdapter::solve(bool, bool)
{
    return kit_solve(nullptr);
}

bool ZchaffSolverAdapter::solve_assuming(const LiteralVector& assumptions, int64_t propagations,
                                         SatResult& result)
{
    // The kit has no propagation budget.
    if (propagations >= 0)
        return false;
    result = kit_solve(&assumptions);
    // Must come after kit_solve, which clears the flag. A later plain solve therefore makes
    // final_conflict answer false instead of giving an outdated core.
    last_assuming_unsat_ = result == SAT_RESULT_UNSAT;
    return true;
}

bool ZchaffSolverAdapter::final_conflict(LiteralVector& out)
{
    out.clear();
    if (!last_assuming_unsat_)
        return false;
    for (int l : csolver_->final_conflict())
        out.push_back(Literal(static_cast<uint32_t>(l)));
    return true;
}

SatResult ZchaffSolverAdapter::kit_solve(const LiteralVector* assumptions)
{
    last_assuming_unsat_ = false;
    // After a timeout, memory shortage or error the kit isn't run again in this state; reset makes
    // it usable by building a new one.
    if (state_ == ZCHAFF_FAILED)
        return SAT_RESULT_ERROR;
    if (!assumptions && state_ == ZCHAFF_SOLVED)
        print_verbose(1, "\nSolving the same SAT instance");
    // Only the first solve of a kit goes without this preparation; each later one needs it,
    // whether or not clauses were added since.
    if (state_ != ZCHAFF_FRESH)
        csolver_->reset_for_resolve();
    std::vector<int> assumed;
    if (assumptions)
        for (Literal l : *assumptions)
            assumed.push_back(static_cast<int>(l.code));
    switch (csolver_->solve(assumed)) {
        case UNSATISFIABLE:
            state_ = ZCHAFF_SOLVED;
            return SAT_RESULT_UNSAT;
        case SATISFIABLE:
            state_ = ZCHAFF_SOLVED;
            return SAT_RESULT_SAT;
        case TIME_OUT:
            state_ = ZCHAFF_FAILED;
            return SAT_RESULT_TIMEOUT;
        case MEM_OUT:
            state_ = ZCHAFF_FAILED;
            return SAT_RESULT_MEMOUT;
        default:
            state_ = ZCHAFF_FAILED;
            return SAT_RESULT_ERROR;
    }
}

SatValue ZchaffSolverAdapter::model_value(uint32_t variable)
{
    // The two encodings are opposite: the kit's 1 is true, but SAT_VALUE_TRUE is 0, so a plain
    // cast would invert the model.
    switch (csolver_->variable_value(static_cast<int>(variable))) {
        case 0:
            return SAT_VALUE_FALSE;
        case 1:
            return SAT_VALUE_TRUE;
        default:
            return SAT_VALUE_UNDEFINED;
    }
}

const SatValue* ZchaffSolverAdapter::model_values()
{
    // Null tells callers to read the model one variable at a time through model_value.
    return nullptr;
}

uint32_t ZchaffSolverAdapter::num_variables()
{
    return static_cast<uint32_t>(csolver_->num_variables());
}

uint32_t ZchaffSolverAdapter::num_clauses()
{
    // Learned clauses are counted too, so this can differ from the number of records that
    // export_clauses writes.
    return static_cast<uint32_t>(csolver_->num_clauses() - csolver_->num_deleted_clauses() +
                                 csolver_->num_learned_clauses());
}

uint32_t ZchaffSolverAdapter::num_literals()
{
    return static_cast<uint32_t>(csolver_->num_literals() - csolver_->num_deleted_literals() +
                                 csolver_->num_learned_literals());
}
