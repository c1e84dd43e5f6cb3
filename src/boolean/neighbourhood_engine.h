#pragma once
// The neighbourhood of some seed variables in a solver's clauses, grown
// radius by radius: at each radius a hook asks about the neighbourhood,
// and the growth goes on while it finds the neighbourhood satisfiable.
// Leaving clauses out only relaxes a formula, so an unsatisfiable part of
// the formula proves the whole unsatisfiable; the part's own solver is at
// hand for the hook. Some variables may be fixed: their clauses join no
// neighbourhood, and the part's solver takes them at the values given.
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/clause_graph.h"
#include "boolean/clause_records.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_solver.h"
#include "boolean/subformula_solver.h"

// What a solve, or the neighbourhoods of a growth, showed.
enum class NearAnswer {
    kUnsatisfiable,
    kSatisfiable,
    // Past a budget, or no neighbourhood settled it.
    kUndecided,
    // The run was stopped, or the solve failed.
    kStopped,
};

class NeighbourhoodEngine {
public:
    // Each next radius: half as large again (at least one more), or twice
    // as large (1 after 0).
    enum class Growth { kHalfAgain, kDouble };
    struct Radii {
        uint32_t first;
        uint32_t last;
        Growth growth;
    };
    // The clauses of the part's solver: those the neighbourhoods are taken
    // from, or the solver's own at the first solve of a part (with what the
    // solver has found since, such as implied units).
    enum class PartClauses { kTaken, kAtFirstSolve };

    // A neighbourhood is worth its part's own solve up to this share (1/k)
    // of the variables, and up to kSmallestLimit variables at least.
    static constexpr uint32_t kLimitShare = 4;
    static constexpr uint32_t kSmallestLimit = 256;

    // The clauses of the source (a solver) as they stand now, over at least
    // `variables` variables; `fixed` lists the fixed variables.
    NeighbourhoodEngine(ClauseSource& clauses, uint32_t variables,
                        const std::vector<uint32_t>& fixed, PartClauses part_clauses);
    NeighbourhoodEngine(ClauseSource& clauses, ClauseRecords records, uint32_t variables,
                        const std::vector<uint32_t>& fixed, PartClauses part_clauses);

    bool is_fixed(uint32_t variable) const { return is_fixed_[variable] != 0; }
    // Whether the clauses taken hold the empty clause.
    bool contradictory() const { return contradictory_; }

    // The neighbourhoods of the seeds for the radii, each given to `hook`
    // (the variables, seeds first) until it answers other than
    // kSatisfiable; that answer, or kUndecided once the neighbourhood stops
    // growing, grows past the limit or the radii end.
    template <class Hook>
    NearAnswer grow(const std::vector<uint32_t>& seeds, const Radii& radii, Hook&& hook)
    {
        size_t reached = 0;
        for (uint32_t radius = radii.first; radius <= radii.last;
             radius = next_radius(radius, radii.growth)) {
            if (!graph_->neighbourhood(seeds, radius, limit_, near_) || near_.size() == reached)
                return NearAnswer::kUndecided;
            reached = near_.size();
            const NearAnswer answer = hook(static_cast<const std::vector<uint32_t>&>(near_));
            if (answer != NearAnswer::kSatisfiable)
                return answer;
        }
        return NearAnswer::kUndecided;
    }

    // The value of a fixed variable in the next solves of parts.
    void fix(uint32_t variable, SatValue value);
    // Whether the part within `variables` is unsatisfiable under the fixed
    // values, with those of the `extra` clauses that lie within it (see
    // SubformulaSolver).
    bool part_unsatisfiable(const std::vector<uint32_t>& variables,
                            const std::vector<LiteralVector>& extra = {});

private:
    static uint32_t next_radius(uint32_t radius, Growth growth);

    ClauseSource& clauses_;
    uint32_t variables_;
    std::vector<uint8_t> is_fixed_;
    std::vector<uint32_t> fixed_;
    // Indexed by variable: kept for a part that is made later.
    std::vector<SatValue> fixed_values_;
    std::unique_ptr<ClauseGraph> graph_;
    std::unique_ptr<SubformulaSolver> part_;
    std::vector<uint32_t> near_;
    uint32_t limit_ = 0;
    bool contradictory_ = false;
};
