#pragma once
#include <cstdint>

#include <minisat/mtl/Map.h>
#include <minisat/simp/SimpSolver.h>

// MiniSat's simplifying solver with the group bookkeeping of the adapter and
// the few operations the adapter needs of its protected state.
class MinisatGroupEngine : public Minisat::SimpSolver {
public:
    MinisatGroupEngine();
    ~MinisatGroupEngine() override = default;

    struct KeyHash {
        uint32_t operator()(int32_t key) const { return static_cast<uint32_t>(key); }
    };
    // Engine group key -> activation variable (modulo hashing).
    Minisat::Map<int32_t, int32_t, KeyHash> group_activation;
    int32_t next_group_key = 0;

    // Propagates the literals at a fresh level and collects what they imply
    // (the literals themselves included); false on a conflict.
    bool implies(const Minisat::vec<Minisat::Lit>& assumptions, Minisat::vec<Minisat::Lit>& out);

    // Collects garbage when the arena wastes more than 150000 words and more
    // than its garbage fraction.
    void collect_garbage_if_needed();

    bool simplification_on() const { return use_simplification; }
    // Past this many literals over the problem clauses, variable
    // elimination and subsumption cost more than the searches they would
    // speed up: simplification ends without that work once a clause brings
    // the formula past it, or at the first simplifying solve (measured: on dense code-conflict formulas of 4 to 20
    // million literals elimination took 1 to 14 s where the search took
    // well under that).
    static constexpr uint64_t kEliminationLiteralLimit = 4000000;
    // Once the formula is past that size, ends simplification as
    // eliminate(true) does, without eliminating or subsuming (no variable is
    // removed); true when simplification has ended so.
    bool end_simplification_past_limit();
    // No variable, no solve and no simplification yet: in the state of a
    // new engine.
    bool untouched() const { return nVars() == 0 && solves == 0 && simpDB_assigns == -1; }
    bool is_frozen(Minisat::Var v) const { return frozen[v] != 0; }
    const Minisat::vec<Minisat::CRef>& problem_clauses() const { return clauses; }
    const Minisat::Clause& clause(Minisat::CRef ref) const { return ca[ref]; }
};
