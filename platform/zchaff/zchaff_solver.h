#pragma once
// Stand-in of the ZChaff solver kit: the solver object with its variable
// table, clause groups (gids 1 to 32, 0 permanent), a clause table in
// storage form and incremental solving. The search runs on MiniSat's core
// solver; each gid allocation gets a fresh activation literal, so deleting a
// group also retires every learned clause derived from its clauses.
#include <cstdint>
#include <memory>
#include <vector>

namespace Minisat {
class Solver;
}

enum ClauseStatus : uint8_t {
    ORIGINAL_CL = 0,
    CONFLICT_CL = 1,  // learned
    DELETED_CL = 2,
};

enum SAT_StatusT : int {
    UNDETERMINED = 0,
    UNSATISFIABLE = 1,
    SATISFIABLE = 2,
    TIME_OUT = 3,
    MEM_OUT = 4,
    ABORTED = 5,
};

// A clause of the table; its literals lie in the table's literal pool.
struct CClause {
    int gid = 0;
    ClauseStatus status = ORIGINAL_CL;
    uint32_t first = 0;
    uint32_t count = 0;

    int num_lits() const { return static_cast<int>(count); }
};

struct CVariable {
    bool branchable = true;
    int engine_var = -1;
};

// Gids, the variable table and the clause table.
class CDatabase {
public:
    static constexpr int kMaxGid = 32;

    CDatabase();
    virtual ~CDatabase();

    // Lowest free gid from 1 to 32; "Not enough GID" on standard error and
    // -1 when all are in use.
    int alloc_gid();
    bool is_gid_allocated(int gid) const;

    int num_variables() const { return static_cast<int>(variables_.size()) - 1; }
    const std::vector<CClause>& clauses() const { return clauses_; }
    // Literal i of a clause of the table, 2*v + sign.
    int clause_literal(const CClause& c, int i) const
    {
        return literal_pool_[c.first + static_cast<uint32_t>(i)] >> 2;
    }
    int num_clauses() const { return static_cast<int>(clauses_.size()); }
    int num_deleted_clauses() const { return num_deleted_clauses_; }
    long num_literals() const { return num_literals_; }
    long num_deleted_literals() const { return num_deleted_literals_; }

protected:
    void free_gid(int gid);

    std::vector<CVariable> variables_;
    std::vector<CClause> clauses_;
    // Literals in storage form, (2*v + sign) << 2, clause after clause.
    std::vector<int> literal_pool_;
    int num_deleted_clauses_ = 0;
    long num_literals_ = 0;
    long num_deleted_literals_ = 0;
    uint64_t allocated_gids_ = 0;  // bit g set: gid g live
};

class CSolver : public CDatabase {
public:
    CSolver();
    ~CSolver() override;
    CSolver(const CSolver&) = delete;
    CSolver& operator=(const CSolver&) = delete;

    // Creates the reserved variable 0.
    void set_variable_number(int n = 0);
    // Next variable number, from 1.
    int add_variable();
    bool is_branchable(int v) const { return variables_[static_cast<size_t>(v)].branchable; }
    // A variable that is not branchable is only assigned by propagation.
    void set_branchable(int v, bool branchable);
    int num_free_branchable_variables() const { return num_free_branchable_; }

    // Literals are 2*v + sign with v >= 1; gid 0 is permanent. Repeated
    // literals, units and the empty clause are accepted.
    void add_orig_clause(const int* literals, int count, int gid);
    // Drops every clause of the gid and frees it.
    void delete_clause_group(int gid);

    void set_time_limit(double seconds) { time_limit_ = seconds; }
    double time_limit() const { return time_limit_; }
    // Learned-clause deletion parameters (accepted; the engine manages its
    // learned clauses itself).
    void set_clause_deletion_min_length(int n) { deletion_min_length_ = n; }
    void set_clause_deletion_max_length(int n) { deletion_max_length_ = n; }
    int clause_deletion_min_length() const { return deletion_min_length_; }
    int clause_deletion_max_length() const { return deletion_max_length_; }

    // Back to decision level 0, ready for a new search.
    void reset_for_resolve();
    // One of SAT_StatusT.
    int solve();
    // solve with the literals (2*v + sign) assumed true; after UNSATISFIABLE
    // final_conflict holds those of them that cannot all hold.
    int solve(const std::vector<int>& assumptions);
    const std::vector<int>& final_conflict() const { return final_conflict_; }
    // After SATISFIABLE: 0 false, 1 true, 2 unknown.
    int variable_value(int v) const;
    // Learned clauses currently held by the engine.
    int num_learned_clauses() const;
    long num_learned_literals() const;

private:
    int engine_literal(int literal) const;

    std::unique_ptr<Minisat::Solver> engine_;
    int gid_activation_[kMaxGid + 1];
    int num_free_branchable_ = 0;
    std::vector<int> final_conflict_;
    double time_limit_ = 172800.0;
    int deletion_min_length_ = 100;
    int deletion_max_length_ = 5000;
};
