#pragma once
// The base of the -T task: the insertion machinery of the resolution
// tasks, task name "deco", asked to insert one new internal signal `$1`
// implementing a sub-function g so that a target signal's function can use
// it. Every STG signal has a BDD variable (11 on, in signal order; 3 to 10
// are the task's auxiliary variables, the first standing for `$1`).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/cube_list.h"
#include "graph/scc_graph.h"
#include "logic/logic_expr.h"
#include "resolve/resolution_task_base.h"
#include "synth/insertion_question_memo.h"
#include "synth/subfunction_insertion.h"

using kxbdd::BddHandle;

struct CompatibilityFormula;
struct CountedConfiguration;
class ExpectedImplementationFormula;
using kxbdd::BddNodeHash;

// A cached best insertion: not computed yet, computed with none found, or
// the record at `index` of the entry's solutions.
enum class CachedChoice : uint8_t {
    kNotComputed,
    kNone,
    kRecord,
};

struct CachedBest {
    CachedChoice choice = CachedChoice::kNotComputed;
    uint32_t index = 0;

    bool is_record() const { return choice == CachedChoice::kRecord; }
    static CachedBest record(uint32_t i) { return {CachedChoice::kRecord, i}; }
    static CachedBest none() { return {CachedChoice::kNone, 0}; }
};

// Insertion sets of the new signal, each with its cost terms.
using InsertionSets = std::vector<std::unique_ptr<SubfunctionInsertion>>;

// The insertions found for one question (g, target, F).
struct InsertionCacheEntry {
    InsertionCacheEntry() = default;
    InsertionCacheEntry(const Signal* target, BddHandle function)
        : target_signal(target), target_function(std::move(function))
    {
    }
    InsertionCacheEntry(InsertionCacheEntry&& other) noexcept;
    InsertionCacheEntry& operator=(InsertionCacheEntry&& other) noexcept;
    InsertionCacheEntry(const InsertionCacheEntry&) = delete;
    InsertionCacheEntry& operator=(const InsertionCacheEntry&) = delete;

    // The record of a choice, or null for kNotComputed / kNone.
    const SubfunctionInsertion* chosen(const CachedBest& best) const;

    // Null once the entry has been emptied.
    const Signal* target_signal = nullptr;
    BddHandle target_function;
    CachedBest best;
    CachedBest best_local;
    InsertionSets solutions;
};

using InsertionCache = std::unordered_map<BddHandle, std::vector<InsertionCacheEntry>, BddNodeHash>;

struct TransitionIdsHash {
    size_t operator()(const std::vector<uint32_t>& ids) const;
};

using GeneralInsertionMap = std::unordered_map<std::vector<uint32_t>, bool, TransitionIdsHash>;

// The most insertion sets one question lists.
inline constexpr uint32_t kInsertionSetLimit = 1000;

class DecompositionTaskBase : public ResolutionTaskBase {
public:
    // Implemented in decomposition_task_base.cpp, but emit_constraints
    // (insertion_constraints.cpp) and general_insertions
    // (general_insertions.cpp).
    DecompositionTaskBase(StgPrefix& prefix, const Options& options,
                          const CostCoefficients& coefficients);
    ~DecompositionTaskBase() override;

    // The -T task runs its own loop and never enters the search regimes of
    // its bases: the insertion sets of a question come from
    // enumerate_insertion_sets, over these choice constraints.
    void emit_constraints(int32_t group) override;

    std::vector<SignalInsertion> general_insertions() override;
    void clear_candidate_caches() override;
    void drop_trailing_candidates() override;
    // The initial value of the signal being applied (the list handed to
    // apply_transformation).
    bool insertion_apply_flag() override;
    // The base's application, then the new signal gets its BDD variable.
    void apply_transformation(const ResolutionSolution& solution) override;

    // New in this class, in this order. Implemented in
    // insertion_constraints.cpp (trigger_cover_cubes) and
    // insertion_complexity.cpp.
    // One cube per sensitive excitation of a support signal: 0 at the
    // useful insertions it triggers.
    virtual CubeList trigger_cover_cubes();
    // Set the logic / non-locked-signals term of every set.
    virtual void logic_complexity(const InsertionSets& sets);
    virtual void unlock_number(const InsertionSets& sets);

    // Implemented in decomposition_task_base.cpp.
    // The initial value of the new signal for these insertions: g in the
    // initial state, complemented when some instance fires from it.
    bool insertion_apply_flag(const std::vector<SignalInsertion>& insertions);
    // Gives the signal the next BDD variable.
    void register_signal(Signal* signal);
    // The projection of the signal's variable (aux variable 0 for new_signal_).
    const BddHandle& signal_variable(const Signal* signal) const;
    // The projection of auxiliary variable i (0 stands for new_signal_).
    const BddHandle& aux_variable(size_t i) const { return aux_variables_[i]; }
    // Whether the record is the signal being inserted (new_signal_).
    bool is_new_signal(const Signal* signal) const { return signal == &new_signal_; }
    // The signal of a BDD variable: new_signal_ for aux variable 0, null for
    // the other auxiliary and unknown variables.
    Signal* signal_of_variable(unsigned index);

    // The variable tables and caches, read.
    uint32_t next_free_bdd_variable() const { return next_bdd_variable_; }
    size_t aux_variable_count() const { return aux_variables_.size(); }
    // The record of the signal being inserted; in no signal list.
    const Signal& new_signal_record() const { return new_signal_; }
    // The signal of each BDD variable index, null where none (the
    // auxiliary variables included).
    const std::vector<Signal*>& variable_signal_table() const { return variable_signals_; }
    // The variable of each signal, by signal index.
    const std::vector<BddHandle>& signal_variable_table() const { return signal_variables_; }
    // The sub-function the candidates were last selected for.
    const BddHandle& candidates_selected_for() const { return candidates_subfunction_; }
    // By candidate position: the output and internal signals concurrent
    // with its instances.
    const std::vector<std::vector<Signal*>>& concurrent_signals_by_candidate() const
    {
        return candidate_concurrent_signals_;
    }
    const InsertionCache& insertion_cache_entries() const { return insertion_cache_; }
    // Test seam: a new, empty cache entry for the question (g, target, f),
    // as a test sets one up instead of computing it. Not used by the tasks.
    InsertionCacheEntry& add_cache_entry_for_test(const BddHandle& g, const Signal* target,
                                                  const BddHandle& f)
    {
        return insertion_cache_[g].emplace_back(target, f);
    }
    // Test seam: the BDD variable stands for the signal.
    void set_variable_signal_for_test(size_t variable, Signal* signal);

    // Equations over the signals of the variable tables. Implemented in
    // decomposition_functions.cpp.
    void function_to_cover(const BddHandle& f, CubeList& cover, std::vector<Signal*>& signals);
    LogicExpr function_to_expression(const BddHandle& f);
    std::string function_to_text(const BddHandle& f);

    // The sub-function insertion question and its cache. Implemented in
    // insertion_cache.cpp.
    // An owned copy of the best insertion, or null.
    std::unique_ptr<SubfunctionInsertion> insert_subfunction(const BddHandle& g,
                                                             const Signal* target, bool local,
                                                             const BddHandle& f);
    void set_insertion_target(const BddHandle& g, const Signal* target, bool local,
                              const BddHandle& f);
    InsertionCacheEntry* find_cache_entry(const BddHandle& g, const Signal* target,
                                          const BddHandle& f);
    void choose_best(InsertionCacheEntry& entry, bool local);
    void prune_insertion_cache();
    void refresh_cache_entry(InsertionCacheEntry& entry);

    // Literal helpers over the variable tables. Implemented in
    // decomposition_functions.cpp, but compute_expected_implementation
    // (expected_implementation.cpp).
    LiteralVector variable_literal_map(const std::vector<Signal*>& signals,
                                       const LiteralVector& literals);
    std::vector<Signal*> support_signals_of(const BddHandle& f);
    Literal derivative_literal(const BddHandle& f, const Signal* s,
                               const std::vector<Signal*>& signals, const LiteralVector& literals,
                               int32_t group);
    // The same in the given formula.
    Literal derivative_literal(const BddHandle& f, const Signal* s,
                               const std::vector<Signal*>& signals, const LiteralVector& literals,
                               int32_t group, SatFormula& target);
    LiteralVector support_derivative_literals(const LiteralVector& literals, int32_t group);
    void compute_expected_implementation(const InsertionSets& sets);
    // The target signal's events, cut-off events included, each with its
    // local configuration.
    void target_events_with_pasts(std::vector<StgEvent*>& events,
                                  std::vector<std::vector<StgEvent*>>& pasts);

    // Enabled events and triggers in the task's first block. Implemented in
    // trigger_literals.cpp.
    Literal event_enabled_literal(StgEvent* e, ConfigurationVariables& block, int32_t group);
    Literal trigger_literal(const Signal* s, const SignalInsertion& insertion, int32_t group);
    // The same in the given block and its formula.
    Literal trigger_literal(const Signal* s, const SignalInsertion& insertion,
                            ConfigurationVariables& block, int32_t group);
    Literal signal_excited_literal(const Signal* s, ConfigurationVariables& block, int32_t group);

    // Lock underapproximation and general insertions. Implemented in
    // lock_underapproximation.cpp.
    const SccVertexList& lock_underapproximation_graph();

    // The useful-insertion filter. Implemented in useful_insertions.cpp.
    void compute_useful_insertions();
    Literal incompatibility_literal(const SignalInsertion& insertion,
                                    const LiteralVector& derivatives, ConfigurationVariables& block,
                                    int32_t group);
    bool sources_within_support(const std::vector<StgEvent*>& events) const;
    bool targets_only_signal(const SignalInsertion& insertion) const;

    // The candidate selection. Implemented in candidate_selection.cpp.
    // For the question set by set_insertion_target: every valid set of the
    // useful candidates (at most kInsertionSetLimit) with its cost terms;
    // none when no candidate is useful or the run stopped.
    InsertionSets select_insertions();
    void collect_concurrent_signals();
    // The solve over the useful candidates: every model of the choice
    // constraints, at most `limit`, as the sets they select.
    InsertionSets enumerate_insertion_sets(uint32_t limit);
    // The delay, logic, non-locked-signals and acknowledgement terms of
    // every set.
    void rank_insertion_sets(const InsertionSets& sets);

    // Implemented in general_insertions.cpp.
    // Resets the formula and the first block and emits the configuration
    // clauses (with the task's dummy rule) permanently.
    ConfigurationVariables& reset_first_block();
    // The value literal of each signal at the block's configuration.
    LiteralVector signal_code_literals(const std::vector<Signal*>& signals,
                                       ConfigurationVariables& block, int32_t group);

    // Implemented in shared_place_insertions.cpp.
    // The insertions before a transition that take over preset places it
    // shares with other transitions, where no other consumer is enabled
    // while all the places taken are marked; computed once per candidate
    // list.
    const std::vector<SignalInsertion>& shared_place_insertions();

    // Implemented in decomposition_task_base.cpp.
    // The dummy rule of the task: the event's signal is not a support signal.
    bool event_counts_as_dummy(const StgEvent* e) const;
    // The event's local configuration, sorted by index; kept until the STG
    // changes.
    const std::vector<StgEvent*>& kept_local_configuration(StgEvent* e);
    // Implemented in insertion_complexity.cpp. The configuration of the
    // event alone, counted; kept until the STG changes.
    const CountedConfiguration& counted_event(StgEvent* e);

protected:
    // From now on the candidate lists hold the shared-place insertions too
    // (they do not until then).
    void offer_shared_place_insertions() { shared_places_offered_ = true; }
    bool shared_place_insertions_offered() const { return shared_places_offered_; }
    // At least `count` auxiliary variables: each one added is a fresh BDD
    // variable past every variable in use. Implemented in
    // decomposition_task_base.cpp.
    void grow_aux_variables(size_t count);
    // Every insertion question answered so far forgotten.
    void clear_insertion_cache() { insertion_cache_.clear(); }

private:
    // The candidates that compute_useful_insertions keeps, in their order.
    std::vector<SignalInsertion*> useful_insertions();
    // The two tests of the filter on the candidates at the positions
    // `tested` of `useful`: each one that fails becomes null, and every
    // verdict is kept in the question memo.
    using FilterTest = void (DecompositionTaskBase::*)(std::vector<SignalInsertion*>&,
                                                       const std::vector<size_t>&);
    void filter_with_kept_verdicts(
        std::vector<SignalInsertion*>& useful, const std::vector<size_t>& tested,
        const std::function<std::optional<bool>(const SignalInsertion&)>& kept, FilterTest test,
        FilterTest in_task_formula);
    void test_concurrency(std::vector<SignalInsertion*>& useful, const std::vector<size_t>& tested);
    void test_compatibility(std::vector<SignalInsertion*>& useful,
                            const std::vector<size_t>& tested);
    // The same in the kept formula of the support, which leaves the task's
    // formula as it is.
    void test_compatibility_in_kept_formula(std::vector<SignalInsertion*>& useful,
                                            const std::vector<size_t>& tested);
    // The tests in the block's formula, the sub-function's derivatives over
    // the support's values `codes` defined in the given group; with
    // `retire`, each test's variables are retired after it.
    void compatibility_tests(std::vector<SignalInsertion*>& useful,
                             const std::vector<size_t>& tested, ConfigurationVariables& block,
                             const LiteralVector& codes, int32_t derivative_group, bool retire);
    // Some instance's new transition would follow a transition of a signal
    // outside the support.
    bool triggered_outside_support(const SignalInsertion& insertion);
    // The transition groups of general_insertions: computed, or (when
    // `kept_ones`) kept from an earlier question about the same
    // sub-function.
    InsertionQuestionMemo::TransitionGroups last_fired_groups(bool kept_ones = true);
    // Whether questions may answer from the question memo: not at the
    // verbosities that report the searches it saves.
    bool kept_answers() const;
    // Is some reachable marking marking all the places? Over the first
    // block as shared_place_insertions prepared it.
    bool places_marked_together(const std::vector<const StgPlace*>& places);

    uint32_t next_bdd_variable_ = 3;
    BddHandle subfunction_;
    // Sorted by signal index; new_signal_ (index -1) sorts first.
    std::vector<Signal*> support_signals_;
    const Signal* target_signal_ = nullptr;
    bool local_only_ = false;
    BddHandle target_function_;
    std::vector<BddHandle> aux_variables_;
    Signal new_signal_;
    std::vector<BddHandle> signal_variables_;
    std::vector<Signal*> variable_signals_;
    SccVertexList lock_underapproximation_;
    BddHandle candidates_subfunction_;
    std::vector<std::vector<Signal*>> candidate_concurrent_signals_;
    InsertionCache insertion_cache_;
    GeneralInsertionMap general_insertion_map_;
    bool shared_place_insertions_computed_ = false;
    // The candidate selection offers the shared-place insertions.
    bool shared_places_offered_ = false;
    std::vector<SignalInsertion> shared_place_insertions_;
    std::vector<std::vector<StgCondition*>> conditions_by_place_;
    std::vector<std::vector<LiteralSlot>> shared_place_tables_;
    // Kept answers to parts of the insertion questions, for the STG as it
    // stands.
    InsertionQuestionMemo question_memo_;
    // The expected-implementation checks' formula for the STG as it stands.
    std::unique_ptr<ExpectedImplementationFormula> expected_formula_;
    // The compatibility tests' formulas, by support, for the STG as it stands.
    std::map<std::vector<Signal*>, std::unique_ptr<CompatibilityFormula>> compatibility_formulas_;
    // By event index, for the STG as it stands; empty (null) until asked for.
    std::vector<std::vector<StgEvent*>> local_configurations_;
    std::vector<std::unique_ptr<CountedConfiguration>> counted_events_;
    // This question's general insertions came from kept groups: the task's
    // formula does not hold their search.
    bool general_groups_kept_ = false;
    // The insertions apply_transformation is applying, for the flag.
    const std::vector<SignalInsertion>* applying_ = nullptr;
};

// A before b: the expected implementation first, then fewer
// acknowledgements, then the lower total cost.
bool insertion_better(const SubfunctionInsertion& a, const SubfunctionInsertion& b);
// The support order of signal records: ascending index, new_signal_ first.
bool signal_support_less(const Signal* a, const Signal* b);
// f, or its complement when the flag is set.
BddHandle bdd_literal(const BddHandle& f, bool complement);
// Strict order of instances: kind first, then the kind's own order.
bool insertion_instance_less(const InsertionInstance& a, const InsertionInstance& b);
// The new transition of the instance must occur before e: e is a target
// event or follows one.
bool instance_precedes_event(const InsertionInstance& instance, StgEvent* e, StgPrefix& prefix);
// The same from the instance's target events and the event's local
// configuration (both sorted), for callers that ask about many pairs.
bool targets_precede(const std::vector<StgEvent*>& targets, const std::vector<StgEvent*>& past);
// X: every insertion record of the sets, sorted by the transformation
// order, each once.
std::vector<const SignalInsertion*> recorded_insertion_set(const InsertionSets& sets);
// The lock underapproximation of the prefix: one vertex per transition.
SccVertexList build_lock_underapproximation(const StgPrefix& prefix);
