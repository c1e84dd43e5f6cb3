#pragma once
// The base of the tasks that change the STG by signal insertions and
// concurrency reductions chosen by SAT (-R and -T). It replaces the search
// of the code-conflict chain by its own: no per-item rounds.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boolean/literal_vector.h"
#include "check/encoding_conflict_checker.h"
#include "graph/scc_graph.h"
#include "encode/sums_table.h"
#include "resolve/candidate_cache.h"
#include "resolve/cost_terms.h"
#include "resolve/insertion_instance.h"
#include "resolve/instance_registry.h"
#include "resolve/resolution_solution.h"
#include "resolve/step_clock.h"
#include "resolve/step_cost_terms.h"

// The resolution loop's step limit.
inline constexpr uint32_t kResolutionStepLimit = 1000;

// Candidates that cannot be chosen together: one vertex per candidate.
struct MutexRelation {
    SccVertexList vertices;
};

class ResolutionTaskBase : public EncodingConflictChecker {
public:
    // Implemented in resolution_task_base.cpp.
    // task_name ("csc" or "deco") is the stem of the inserted signals' names;
    // the weights of the cost function come from the driver.
    ResolutionTaskBase(const char* task_name, StgPrefix& prefix, const Options& options,
                       const CostCoefficients& coefficients);
    ~ResolutionTaskBase() override;

    // The weights of the cost function, fixed for the run.
    const CostCoefficients& coefficients() const { return coefficients_; }

    // Operations of the code-conflict chain. Implemented in
    // resolution_task_base.cpp, but emit_constraints (choice_constraints.cpp),
    // min_cost_step (min_cost_step.cpp) and min_cost_search
    // (resolution_loop.cpp).
    void record_solution() override;
    // The total cost as one binary number over the terms of setup_cost_terms.
    LiteralVector encode_cost(int32_t polarity) override;
    void emit_constraints(int32_t group) override;
    // One suggestion: the cheapest reduction (with use_concurrency_reduction)
    // or one model of the choice constraints.
    bool solve_once() override;
    // The selection literal of every candidate insertion, made where needed.
    void solution_literals(LiteralVector& out) override;
    // The scored reductions by ascending cost, then every model.
    bool enumerate_all_solutions() override;
    void min_cost_step(LiteralVector& cost_bits, BitVector& cost_value) override;
    // One solve of the search, timed for the step table (min_cost_step.cpp);
    // the step's first solve within the effort bound.
    bool solve_for_search() override;
    // The first model of a step's choice constraints, given up (with a
    // warning, as if there were none) once the solver has made
    // kFirstModelEffort propagations per literal of the formula, plus
    // kFirstModelEffortBase, without an answer (min_cost_step.cpp).
    bool solve_within_effort_bound();
    static constexpr int64_t kFirstModelEffort = 1000;
    static constexpr int64_t kFirstModelEffortBase = 1000000;
    // The stratum gap and core count that start the lock probe (see
    // configure_core_search).
    static constexpr uint32_t kLockProbeCores = 24;
    // The resolution loop.
    bool min_cost_search() override;

    // Always false.
    bool is_conflict_pair(const EventSet& c1, const EventSet& c2) override;
    // One operation in both slots.
    void encode_all_items_difference(int32_t group) override;
    void encode_item_difference(int32_t group) override;
    // 0: no per-item rounds.
    int32_t end_item_index() override;
    // Does nothing.
    void solutions_from_cores() override;

    // Added after those of the code-conflict chain, in this order.
    // Implemented in resolution_task_base.cpp, but apply_transformation
    // (apply_transformation.cpp), score_reductions (reduction_scoring.cpp)
    // and setup_cost_terms (setup_cost_terms.cpp).
    // Insertions the task adds to the candidates (INSERT_GENERAL only);
    // none here.
    virtual std::vector<SignalInsertion> general_insertions();
    // Drops the candidates and every instance; the next request recomputes
    // them from the current STG and prefix.
    virtual void clear_candidate_caches();
    // Removes the INSERT_GENERAL records from the end of the candidates.
    virtual void drop_trailing_candidates();
    virtual bool insertion_apply_flag();
    virtual std::unique_ptr<ResolutionSolution> make_solution();
    // Whether record_solution reads the cost terms from the model: under -f.
    virtual bool records_costs() const { return options().min_cost; }
    // Applies the solution's transformation to the STG and the prefix.
    virtual void apply_transformation(const ResolutionSolution& solution);
    // One solution with its cost per candidate reduction.
    virtual std::vector<std::unique_ptr<ResolutionSolution>> score_reductions();
    // The weighted cost terms: parallel vectors of numbers and weights;
    // also the same sum as weighted literals in the step's cost terms.
    virtual void setup_cost_terms(std::vector<LiteralVector>& terms,
                                  std::vector<uint64_t>& weights);

    // Candidates and their instances. Implemented in candidate_cache.cpp,
    // reduction_scoring.cpp, mutex_relation.cpp, resolution_loop.cpp
    // (reset_step), delay_cost.cpp (collect_candidate_literals), logic_cost.cpp
    // (list_insertions) and resolution_task_base.cpp.
    // The candidate insertions in transformation order, computed on first
    // use; while a task searches among its useful candidates, those.
    const std::vector<SignalInsertion*>& candidate_insertions();
    // The records behind candidate_insertions and the view it shows.
    const CandidateCache& candidate_cache() const { return candidates_; }
    // Adds the candidates that the formula's last model selects.
    void add_selected_insertions(ResolutionSolution& solution);
    // The valid candidate reductions, sorted, computed on first use; each
    // points at its key in the instance registry.
    const std::vector<const ConcurrencyReduction*>& candidate_reductions();
    // One solution per listed reduction, in order, with its delay, logic
    // and lock terms.
    std::vector<std::unique_ptr<ResolutionSolution>> score_reduction_list(
        const std::vector<const ConcurrencyReduction*>& reductions);
    // Builds the mutex relation of the candidates.
    void build_mutex_relation();
    // After an applied step: no solutions, candidates, selection literals,
    // pending sums or cost literals are left, and the formula is new.
    void reset_step();
    // The cheapest scored reduction (the first of least cost) becomes the
    // solution (the list is emptied first when all_solutions is 0);
    // nothing without one.
    void record_best_reduction();
    // The candidates with an instance whose new transition delays a
    // critical event (never an INSERT_CONCURRENT one), in transformation
    // order.
    void collect_candidate_literals(std::vector<SignalInsertion*>& result);
    // The trigger analysis over the listed candidates (positions in the
    // list).
    TriggerAnalysis list_insertions(const std::vector<SignalInsertion*>& candidates);
    // The lock number of the current STG (the base of the lock term with
    // concurrency reductions).
    uint32_t stg_lock_number();
    // The task's InstanceRegistry, over its prefix: adds the record as a
    // key (without a list when new) and returns the key, which keeps its
    // address until the candidate caches are dropped.
    const SignalInsertion* register_insertion(const SignalInsertion& insertion);
    const ConcurrencyReduction* register_reduction(const ConcurrencyReduction& reduction);
    // The instances of a record; the first request computes the lists of
    // every registered record still without one, in one batch. An
    // unregistered record is registered first.
    const InsertionInstanceList& insertion_instances(const SignalInsertion& insertion);
    const ReductionInstanceList& reduction_instances(const ConcurrencyReduction& reduction);
    // How many batches have been computed (one InstanceSearch each).
    uint32_t instance_batch_count() const { return instances_.batch_count(); }

    // The selection literal of candidate i, made (frozen) when unset.
    Literal candidate_literal(uint32_t i);

    // The state, read.
    // The names of the signals inserted by the applied steps, one per step.
    const std::vector<std::string>& inserted_signal_names() const { return applied_insertions_; }
    uint32_t applied_reductions() const { return applied_reduction_count_; }
    // How often a signal insertion had the prefix unfolded afresh.
    uint32_t prefix_replacement_count() const { return prefix_replacements_; }
    // Records registered for their insertion instances.
    size_t registered_insertion_count() const { return instances_.insertion_count(); }
    bool has_candidate_insertions() const { return candidates_.computed(); }
    bool has_candidate_reductions() const { return candidate_reductions_cache_ != nullptr; }
    const MutexRelation& candidate_mutex_relation() const { return mutex_relation_; }
    void set_step_limit(uint32_t limit) { step_limit_ = limit; }

    // One step of the minimum-cost search up to its first solve: the mutex
    // relation, the choice constraints, then the cost as one binary number
    // and the sums both asked for, all in the permanent group.
    // Implemented in min_cost_step.cpp.
    LiteralVector encode_step();
    // The cost terms of the last cost encoding, with the clauses their lock
    // and logic terms imply (see StepCostTerms).
    const StepCostTerms& step_cost_terms() const { return cost_terms_; }

    // Test seam: state that unit tests set instead of computing it. Not
    // used by the tasks.
    // The encoding leaves the implied clauses out of the formula, so that
    // a test can probe that they are implied.
    void leave_out_implied_clauses_for_test() { add_implied_clauses_ = false; }
    // The candidates become these records, in this order (unregistered).
    void set_candidates_for_test(const std::vector<SignalInsertion>& records);
    // The terms that record_solution reads (delay, logic_bits, lock and
    // base_lock_number) become those of `terms`.
    void set_cost_terms_for_test(const StepCostTerms& terms);

protected:
    // The loop's time table, which the steps' scopes charge.
    StepTimes& step_times() { return step_times_; }

    // The candidates as a task's own search changes them. Implemented in
    // candidate_cache.cpp.
    // Copies of more added to the records, all of them shown.
    void merge_candidates(const std::vector<SignalInsertion>& more);
    // The search numbers this view of the candidates from now on: the
    // selection literals of the other numbering are dropped.
    void show_candidates(CandidateCache::View view);
    // The useful candidates the task chose, a subset of all of them in
    // their order.
    void set_useful_candidates(std::vector<SignalInsertion*> useful);
    // The registered INSERT_GENERAL records over these sources, in the
    // order of the instance map.
    std::vector<SignalInsertion> registered_general_insertions(
        const std::vector<StgTransition*>& sources) const;

    // The formula and the literals kept of it. Implemented in
    // resolution_task_base.cpp, but emit_choice_constraints and
    // define_pending_sums (choice_constraints.cpp) and add_counted_cost
    // (setup_cost_terms.cpp).
    // A fresh formula: the selection literals, the pending sums and the
    // literals of the cost terms made in the old one are dropped with it.
    void renew_formula();
    // The choice constraints of emit_constraints without its sums.
    void emit_choice_constraints(int32_t group);
    // Defines the parity sums handed out so far, unless the minimum-cost
    // step is encoding, which defines them after its cost terms.
    void define_pending_sums(int32_t group);
    // The literal of the XOR of the operands, defined with the pending sums.
    Literal parity_sum(const LiteralVector& operands)
    {
        return sum_literals_.sum_literal(operands);
    }
    // A cost term that counts the literals, each with the weight, in the
    // weighted literals of the core-guided search.
    void add_counted_cost(uint64_t weight, const LiteralVector& literals);

private:
    // The minimum-cost search's callbacks, which the constructor gives it.
    // Each solve of the core-guided search, counted in the step table.
    void count_search_solve(uint64_t ticks, bool satisfiable);
    // The search's effort: `search_effort` million propagations a step;
    // none with 0 or with ZChaff, which counts none. Once the search is in
    // a lock stratum with a gap of more than kLockProbeCores times the
    // lock weight, or has found that many cores there, the probe's lock
    // clauses go into the formula; only the cores of the lock literals
    // without one are refined (core_search_setup.cpp).
    void configure_core_search(CoreGuidedSearch& search);
    // When the effort ran out, the recorded solution carries the lower
    // bound; with --resolve-solve-times, the step's search and its
    // strata on the standard error stream (core_search_setup.cpp).
    void core_search_ended(const CoreGuidedSearch& search, CoreSearchOutcome outcome);
    // The pairs of the last setup_cost_terms, unless the bit-by-bit
    // descent is asked for (--resolve-descent).
    bool cost_literals(WeightedLiterals& out);
    // Among the optimal insertion sets the least selection vector (the
    // first candidate most significant, unselected before selected): in
    // candidate order, each candidate that the model selects is tried
    // unselected. A kept reduction stays. Implemented in min_cost_step.cpp.
    void choose_among_optima(const LiteralVector& optimal_assumptions);

    // The three terms of a step, in the members (group -2): delay_cost.cpp,
    // logic_cost.cpp, lock_cost.cpp.
    void build_delay_literals();
    void build_logic_cost();
    void build_lock_literals();
    // The choice constraints (choice_constraints.cpp): at most one of the
    // two candidates of every mutex edge; every new transition changes the
    // new signal in one direction; the new signal has one value at a
    // cut-off and at its correspondents.
    void emit_mutex_cover(int32_t group);
    void emit_sign_consistency(int32_t group);
    void emit_cutoff_consistency(int32_t group);
    // Applies the non-empty list with the new signal's initial value; the
    // signs come from the parity of the occurrences before each record's
    // first instance. Returns the new signal (owned by the STG).
    // Implemented in apply_transformation.cpp.
    Signal* apply_signal_insertion(const std::vector<SignalInsertion>& insertions,
                                   bool initial_value);
    // Adds the reduction's place, re-unfolds the STG, counts the reduction,
    // and removes the implicit places and the transitions without events.
    // Every node record of the old STG and prefix is gone afterwards, so
    // the candidate caches (whose keys and instances point at them) are
    // dropped at once. Implemented in apply_reduction.cpp.
    void apply_concurrency_reduction(const ConcurrencyReduction& reduction);

    uint32_t applied_reduction_count_ = 0;
    // How often a signal insertion had the prefix unfolded afresh: its
    // events and conditions are new (the STG's records stay), and records
    // that point to the old ones are void then.
    uint32_t prefix_replacements_ = 0;
    std::string task_name_;
    const CostCoefficients coefficients_;
    const ResolveSwitches switches_;
    StepTimes step_times_;
    bool candidate_literals_no_branch_ = false;
    MutexRelation mutex_relation_;
    // The implied clauses of the lock and the logic term go into the formula
    // (lock_cost.cpp, logic_cost.cpp) unless a test turns this off to probe
    // them.
    bool add_implied_clauses_ = true;
    // Set while min_cost_step looks for the step's first model.
    bool first_model_pending_ = false;
    // The resolution loop stops with a warning after this many steps.
    uint32_t step_limit_ = kResolutionStepLimit;
    // Core-guided searches ended, for their reports.
    uint32_t searches_ended_ = 0;
    // The lock probe of the running search: whether it ran, what it found
    // and what it cost.
    struct LockProbeReport {
        bool done = false;
        uint32_t clauses = 0;  // lock literals given a clause
        uint32_t without = 0;  // lock literals left without one
        uint32_t solves = 0;
        uint32_t hints = 0;  // carried clauses confirmed
        int64_t propagations = 0;
        uint64_t ticks = 0;
    };
    LockProbeReport lock_probe_;
    // Per signal name, the candidate texts of its last lock clause.
    std::map<std::string, std::vector<std::string>> carried_lock_clauses_;
    // The probe's clauses into the formula; the search refines the cores of
    // the lock literals left without one.
    void add_probed_lock_clauses(CoreGuidedSearch& search);
    // The run's bound (run_effort million propagations of the searches and
    // probes of every step; none with 0 or with ZChaff), and what is left.
    bool run_effort_bounded() const;
    int64_t run_effort_left() const;
    int64_t run_effort_spent_ = 0;
    bool run_effort_reported_ = false;
    CandidateCache candidates_;
    InstanceRegistry instances_;
    // Keys of the reduction instances; null until first use.
    std::unique_ptr<std::vector<const ConcurrencyReduction*>> candidate_reductions_cache_;
    // The names of the signals inserted by the applied steps, one per step
    // (a re-unfolding replaces every Signal record).
    std::vector<std::string> applied_insertions_;
    // One selection literal per candidate, LIT_UNSET until made.
    LiteralVector candidate_literals_;
    SumsTable sum_literals_;
    bool in_min_cost_loop_ = false;
    // The terms of the step's cost encoding (setup_cost_terms.cpp and the
    // three term builders); their literals go with the formula.
    StepCostTerms cost_terms_;
};

// The current solutions on standard output: "suggested a transformation"
// or "no transformation computed".
void report_suggestion(SatProblem& task);

// True in the formula's last model (constants by their value; an unset
// literal is false).
bool literal_true_in_model(SatFormula& formula, Literal l);
uint32_t count_true_literals(SatFormula& formula, const LiteralVector& literals);
