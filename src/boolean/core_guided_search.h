#pragma once
// Least total weight of the true literals over the models of a formula: a
// core-guided search. Soft literals are assumed false a weight stratum at a
// time; each final conflict is a core that raises the lower bound and is
// relaxed by a totalizer over its literals; each model is an upper bound.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "boolean/literal.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_solver.h"

class SatFormula;

struct WeightedLiteral {
    uint64_t weight = 0;
    Literal literal = LIT_FALSE;
};
using WeightedLiterals = std::vector<WeightedLiteral>;

// Sum of the weights of the literals true in the formula's last model.
uint64_t model_cost(SatFormula& formula, const WeightedLiterals& costs);
// False when the weights could overflow a 64-bit sum.
bool costs_fit(const WeightedLiterals& costs);

// Deletion of unneeded assumptions from an unsatisfiable set: tries
// without each literal from position `first` on, in order, while more than
// `keep_at_least` are left; a try that `solve` answers unsatisfiable
// shrinks the set to the literals before `first` and those of the rest
// that the final conflict holds (an empty conflict with `first` 0 ends the
// deletion). `solve` may bound each try; any other answer keeps the literal.
void shrink_by_deletion(SatFormula& formula, LiteralVector& set, size_t first, size_t keep_at_least,
                        const std::function<SatResult(const LiteralVector&)>& solve);

enum CoreSearchOutcome : int32_t {
    CORE_SEARCH_DONE = 0,    // the last model reported is optimal, or none beats the bound
    CORE_SEARCH_FAILED = 1,  // a solve failed (reported by the formula)
    // The effort ran out: the last model reported is the best found, and
    // lower_bound() is what the cores proved.
    CORE_SEARCH_BOUNDED = 2,
};

// Refinements of the search; each keeps the optimum.
struct CoreSearchSettings {
    // Within a stratum, keep extracting cores (their weights taken off)
    // and relax them only at the stratum's next model.
    bool delay_relaxation = false;
    // Assume every soft literal whose weight exceeds upper minus lower bound.
    bool harden = true;
    // Re-solves under a core while it shrinks, at most this often.
    uint32_t trim_rounds = 3;
    // Budget, in propagations, of each attempt to drop one literal of a
    // core; 0 skips the deletion.
    int64_t shrink_propagations = 100000;
    // Budget of each attempt to raise a new totalizer's bound past one.
    int64_t exhaust_propagations = 20000;
    // Trim, shrink and exhaust every core; when false only the cores that
    // hold an assumption given to refine_cores_holding.
    bool refine_cores = true;
    // Propagations of all the run's solves together; negative: no bound.
    // Counted by the solver, so a run ends alike on any machine. A stratum
    // that has spent half of it gives way to every assumption left, so the
    // lower bound of a bounded run holds the lighter strata's cores too.
    int64_t effort = -1;
};

// The work of the search on one weight stratum (its solves, and the
// trimming, deletion and exhaustion they start).
struct CoreSearchStratum {
    uint64_t threshold = 0;  // the least weight assumed
    uint32_t solves = 0;
    uint32_t cores = 0;
    uint64_t ticks = 0;  // performance-counter ticks
    int64_t propagations = 0;
};

class CoreGuidedSearch {
public:
    // Called with the formula's model current, its cost below every earlier one.
    using ModelFound = std::function<void(uint64_t cost)>;

    CoreGuidedSearch(SatFormula& formula, const WeightedLiterals& costs);

    // Looks for models cheaper than upper_bound; a model of cost equal to it
    // is not reported.
    CoreSearchOutcome run(uint64_t upper_bound, const ModelFound& found);

    // Called after each solve with its time in performance-counter ticks.
    std::function<void(uint64_t ticks, bool satisfiable)> on_solve;
    // Called before each solve of a stratum, with its least weight: the
    // caller may add implied clauses then.
    std::function<void(uint64_t threshold)> before_solve;
    // Cores holding the assumption (a negated soft literal) are refined
    // even without refine_cores.
    void refine_cores_holding(Literal assumption) { refined_.push_back(assumption); }
    CoreSearchSettings settings;

    uint64_t lower_bound() const { return lower_; }
    uint64_t upper_bound() const { return upper_; }
    uint32_t solves() const { return solves_; }
    // Propagations of the run's solves so far.
    int64_t effort_spent() const { return spent_; }
    // The strata in the order the run reached them.
    const std::vector<CoreSearchStratum>& strata() const { return strata_; }
    // Every soft literal of the costs false, given the optimum's cores: its
    // models are exactly the optimal ones once run has ended with a model.
    LiteralVector optimal_assumptions() const;

private:
    struct Totalizer {
        LiteralVector outputs;  // outputs[k]: at least k + 1 inputs true
    };
    void add_assumption(Literal a, uint64_t weight);
    // Outputs of a totalizer over the literals; clauses in the permanent group.
    LiteralVector totalize(const LiteralVector& inputs);
    // Takes the core's least weight off its assumptions into the lower bound.
    uint64_t take_weight(const LiteralVector& core);
    // Exhaust: raise the new totalizer's bound while it is refuted.
    void relax(const LiteralVector& core, uint64_t weight, bool exhaust);
    // The assumptions of the stratum down to threshold, and the hardened ones.
    LiteralVector stratum(uint64_t threshold);
    // A solve timed for on_solve; within a budget when it is not negative,
    // and within what is left of the effort. SAT_RESULT_TIMEOUT when either
    // ran out.
    SatResult solve(const LiteralVector& assumptions, int64_t propagations);
    void trim(LiteralVector& core);
    void shrink(LiteralVector& core);
    bool refines(const LiteralVector& core) const;
    bool effort_left() const { return settings.effort < 0 || spent_ < settings.effort; }

    SatFormula& formula_;
    WeightedLiterals costs_;
    uint64_t lower_ = 0;
    uint64_t upper_ = UINT64_MAX;
    uint32_t solves_ = 0;
    int64_t spent_ = 0;
    std::vector<CoreSearchStratum> strata_;
    LiteralVector refined_;
    // Assumptions (negated soft literals) in the order first made.
    LiteralVector order_;
    std::map<uint32_t, uint64_t> weight_;
    // Assumption NOT o_k of a totalizer output: (totalizer, k).
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> outputs_;
    std::vector<Totalizer> totalizers_;
};
