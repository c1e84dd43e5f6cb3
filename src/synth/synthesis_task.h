#pragma once
// The task of -E, -G and -S: the equations of every output and internal
// signal by its synthesis type (SET then RESET for the C-elements).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/cube_list.h"
#include "boolean/literal_vector.h"
#include "check/encoding_conflict_checker.h"
#include "logic/bdd_cover.h"
#include "logic/exact_cover_solver.h"
#include "model/signal_chains.h"
#include "synth/candidate_supports.h"
#include "synth/derivation_witness.h"
#include "synth/minimal_difference_search.h"
#include "synth/synthesis_solution.h"
#include "synth/synthesis_type.h"
#include "synth/trigger_lists.h"
#include "runtime/options.h"

enum SynthesisFunctionKind : uint32_t {
    FUNCTION_SET = 0,
    FUNCTION_RESET = 1,
    FUNCTION_NEXT_STATE = 2,
};

// Where a state lies for the current signal.
enum SignalRegion : uint32_t {
    REGION_ER_PLUS = 1,   // 0 and a rising event enabled
    REGION_QR_PLUS = 2,   // 1 and stable
    REGION_ER_MINUS = 3,  // 1 and a falling event enabled
    REGION_QR_MINUS = 4,  // 0 and stable
};

class ReachableCodes;

class SynthesisTask : public EncodingConflictChecker {
public:
    // Sets its own `method`, `all_solutions` and `min_cost` in its copy of
    // the options; never solves.
    SynthesisTask(StgPrefix& prefix, const Options& options, SynthesisType type);
    ~SynthesisTask() override;

    XmlNode* make_xml_result(XmlDocument& document) override;
    // Derives the equations; failures are errors (status 2) and stop it.
    bool run() override;
    // The comparable relation of the CSC check.
    void encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group) override;
    // The base's search is never used: these answer false.
    bool solve_once() override;
    bool enumerate_all_solutions() override;
    bool min_cost_search() override;

    // The CSC conflict test.
    bool is_conflict_pair(const EventSet& c1, const EventSet& c2) override;
    // The signal values of both configurations (encode_configuration_codes).
    void encode_code_equality(int32_t group) override;
    // The constraints of the current function (encode_signal_code_constraints).
    void encode_item_difference(int32_t group) override;
    // Does nothing.
    void solutions_from_cores() override;

    // The functions of the output or internal signal of that index, appended
    // to the solutions (as run does for every signal); false when the status
    // reached 2. A signal's functions do not depend on the signals derived
    // before it.
    bool derive_signal_functions(uint32_t signal);
    // One function of current_signal_; null when the status reached 2.
    std::unique_ptr<SynthesisSolution> derive_signal_function();
    // The sum of the solutions' costs.
    uint64_t total_literals() const;
    // Trims the alternatives of every solution
    // (SynthesisSolution::trim_alternatives).
    void trim_alternatives(uint32_t first, uint32_t last);
    SynthesisType synthesis_type() const { return type_; }

    // The triggers of current_signal_ for function_kind_.
    const std::vector<Signal*>& current_triggers() const;
    // The minimal sets of signals on which two states the function must
    // tell apart differ; empty after an error (a CSC conflict included).
    CubeList enumerate_difference_sets();
    // Only as many of them as make the same candidate supports, with the
    // same conflict error.
    CubeList difference_sets_for_supports();
    CubeList candidate_supports(const CubeList& difference_sets);

    // The enumeration callback: files the state of C1 in the last model.
    void classify_state(const TernaryVector& cube);
    // The value literal of a signal in a block.
    Literal signal_value_literal(const Signal* signal, ConfigurationVariables& block, int32_t group,
                                 int32_t polarity);

    // Makes that function of the signal of that index the current one, as
    // derive_signal_functions does before each.
    void select_function(uint32_t signal, SynthesisFunctionKind kind);
    SynthesisFunctionKind function_kind() const { return function_kind_; }
    // The triggers of the output or internal signal of that index.
    const TriggerLists& trigger_lists_of(uint32_t signal) const
    {
        return trigger_lists_[signal - model().outputs_begin];
    }
    // Whether run shows the signal it derives on the progress line (the
    // default); a caller with a status of its own turns it off.
    void set_progress_status(bool show) { report_progress_ = show; }
    // Whether the reachable-state set answers where it can be made: the
    // difference sets from the first function on, the ON and OFF codes
    // once the solver has enumerated many (the default); never (false: the
    // solver's search and enumeration), or the codes too from the first on
    // (`at_once`).
    void set_reachable_codes(bool use, bool at_once = false)
    {
        use_reachable_codes_ = use;
        if (at_once)
            collected_codes_ = kCodesBeforeReachableSet;
    }
    // Difference-set formulas of fewer variables are solved whole.
    void set_near_proof_variables(uint32_t variables) { near_proof_variables_ = variables; }

    // Complex-gate derivations of an earlier version of this STG: each is
    // taken as it is where its witness still holds (derivation_witness.h),
    // which gives the solution a fresh derivation would give; the others
    // are dropped.
    void offer_earlier_derivations(std::vector<EarlierDerivation> earlier);
    // The witnesses of the complex-gate solutions, in the solutions' order.
    std::vector<DerivationWitness> take_witnesses() { return std::move(witnesses_); }
    // How many earlier derivations it kept.
    uint32_t kept_derivations() const { return kept_derivations_; }

private:
    // The task whose formula keeps the difference sets' encoding that the
    // main task's functions share: the main task's events, triggers and
    // resolved options; reports nothing.
    SynthesisTask(const SynthesisTask& main, Unreported);
    // The difference sets of the current function in the task's own
    // formula: encoded afresh, or (shared) encoded once and renewed for
    // each function.
    CubeList difference_sets(bool all);
    CubeList search_difference_sets(bool shared, bool all);
    // Those for the supports from the reachable-state set.
    CubeList symbolic_difference_sets(const ReachableCodes& reachable);
    // The search's sets, or the conflict error when they are one empty set.
    CubeList checked_difference_sets(CubeList differences);
    // The formula of the current function (false once the run stopped) and
    // what the difference search reads of it.
    bool encode_difference_formula(bool shared);
    DifferenceLiterals difference_literals() const;
    // Whether each set is still shown by two states of the current function
    // that agree outside it (MinimalDifferenceSearch::shows_each), asked in
    // the shared formula; false where there is none.
    bool difference_sets_shown(const CubeList& sets);
    // The earlier solution of the current function where its witness
    // holds, with the witness filed and its codes counted; null otherwise.
    std::unique_ptr<SynthesisSolution> standing_earlier_solution();
    // The witness of the solution just derived.
    DerivationWitness witness_of_derivation(uint64_t codes_before) const;

    // Value literals of every non-dummy signal in both blocks, kept only in
    // the blocks' memos.
    void encode_configuration_codes(int32_t group);
    // Equality literals, then the function's two sides in C1 and C2.
    void encode_signal_code_constraints(int32_t group);
    void encode_equality_literals(int32_t group);
    // Some event of the signal of the kind's sign is enabled in the block /
    // none is.
    void encode_excited_in(const Signal* signal, SynthesisFunctionKind kind,
                           ConfigurationVariables& block, int32_t group);
    void encode_not_excited_in(const Signal* signal, SynthesisFunctionKind kind,
                               ConfigurationVariables& block, int32_t group);
    // One alternative per support; empty when the status reached 2.
    std::vector<SynthesisAlternative> synthesise_alternatives(const CubeList& supports);
    void collect_next_state_sets(const std::vector<Signal*>& support);
    // The ON and OFF codes of the current function from the reachable-state
    // set; false (nothing collected) where there is none.
    bool collect_symbolic_sets(const std::vector<Signal*>& support);
    // Made on the first call; null where it cannot be made.
    const ReachableCodes* reachable_set();
    // Whether the net runs in independent parts (runs_in_parts, found once).
    bool net_runs_in_parts();
    // The set once the collectors take their codes from it, else null.
    const ReachableCodes* reachable_codes();
    // The reachable states of the current signal's part by region.
    struct StateSets {
        uint32_t signal = UINT32_MAX;
        kxbdd::BddHandle er_plus, qr_plus, er_minus, qr_minus;
    };
    const StateSets& current_state_sets(const ReachableCodes& reachable);
    CoverQuad collect_region_covers(const std::vector<Signal*>& support);
    void collect_gc_sets(const std::vector<Signal*>& support);
    void collect_standard_c_sets(const std::vector<Signal*>& support);
    // The monotonicity pairs of the current function from the
    // reachable-state set; false (nothing collected) where there is none.
    bool collect_symbolic_pairs(const std::vector<Signal*>& support);
    // The events whose presence (required) and absence (excluded) enable
    // an event, through the dummies; found once per event.
    struct EnablingSets {
        bool known = false;
        std::vector<StgEvent*> required;
        std::vector<StgEvent*> excluded;
    };
    const EnablingSets& enabling_sets_of(StgEvent* e);

    uint32_t near_proof_variables_ = MinimalDifferenceSearch::kNearProofVariables;

    uint32_t current_signal_ = 0;
    SynthesisFunctionKind function_kind_ = FUNCTION_NEXT_STATE;
    // Per signal index, its events in prefix order, cut-offs included.
    std::vector<std::vector<StgEvent*>> signal_events_;
    // Per output and internal signal in signal order.
    std::vector<TriggerLists> trigger_lists_;
    // Per non-dummy signal: true forces equal values in C1 and C2.
    LiteralVector equality_literals_;
    // Per non-dummy signal: its value literals in C1 and C2.
    LiteralVector first_values_;
    LiteralVector second_values_;
    CubeList on_cover_;
    CubeList off_cover_;
    std::vector<CubePair> constraint_pairs_;
    SignalChains signal_chains_;
    EventPredicate dummy_predicate_;
    // Made on the first shared search (enumerate_difference_sets), so that
    // the collectors keep this task's formula.
    std::unique_ptr<SynthesisTask> difference_task_;
    // Whether the shared formula of search_difference_sets is encoded.
    bool difference_encoded_ = false;
    bool report_progress_ = true;
    bool use_reachable_codes_ = true;
    // The codes collected so far; the reachable-state set is made only
    // past kCodesBeforeReachableSet of them.
    static constexpr uint64_t kCodesBeforeReachableSet = 20000;
    uint64_t collected_codes_ = 0;
    std::unique_ptr<ReachableCodes> reachable_;
    bool parts_known_ = false;
    bool runs_in_parts_ = false;
    StateSets state_sets_;
    // By event index (enabling_sets_of).
    std::vector<EnablingSets> enabling_sets_;
    // Offered earlier derivations by signal, and the witnesses of the
    // complex-gate solutions so far.
    std::unordered_map<const Signal*, EarlierDerivation> earlier_;
    std::vector<DerivationWitness> witnesses_;
    uint32_t kept_derivations_ = 0;
    // Of the last derived function: its difference sets, and whether every
    // support's codes came from the reachable-state set.
    CubeList last_difference_sets_;
    bool codes_from_set_ = false;

    SynthesisType type_;
};

// "CSC conflict for output signal <name>: cannot derive equation".
std::string csc_conflict_message(const std::string& signal_name);
// Every position is a don't care (also for a cube of no positions).
bool cube_is_all_dont_care(const TernaryVector& cube);
// Exchanges the two cubes of every pair.
void swap_cube_pairs(std::vector<CubePair>& pairs);
// Puts a saved copy of a block's literal tables back.
void restore_literal_tables(ConfigurationVariables& block,
                            std::vector<std::vector<LiteralSlot>> saved);
