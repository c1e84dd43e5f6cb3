#pragma once
// The task of -T: logic decomposition and technology mapping of the output
// and internal signals onto a gate library.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "logic/bdd_cover.h"
#include "logic/brel.h"
#include "logic/gate_matching.h"
#include "logic/logic_expr.h"
#include "synth/decomposition.h"
#include "synth/decomposition_helpers.h"
#include "synth/decomposition_task_base.h"
#include "synth/derivation_witness.h"
#include "synth/synthesis_type.h"

struct SynthesisAlternative;
class SynthesisSolution;
class SynthesisTask;

// Hashes decompositions by their gates' names in the library (which
// outlives the hasher).
struct DecompositionHasher {
    const GateLibrary* library = nullptr;
    size_t operator()(const Decomposition& d) const { return decomposition_hash(d, *library); }
};

// Candidates in the order they were first inserted; equal ones are kept once.
class DecompositionSet {
public:
    explicit DecompositionSet(const GateLibrary& library);
    bool insert(Decomposition d);
    bool contains(const Decomposition& d) const { return members_.count(d) != 0; }
    bool empty() const { return order_.empty(); }
    size_t size() const { return order_.size(); }
    void clear();
    const std::vector<Decomposition>& items() const { return order_; }

private:
    std::vector<Decomposition> order_;
    const GateLibrary* library_;
    std::unordered_set<Decomposition, DecompositionHasher> members_;
};

class LogicDecompositionTask : public DecompositionTaskBase {
public:
    // Implemented in logic_decomposition_task.cpp.
    // Never solves. The task maps onto the GENLIB library of that file
    // (empty: the built-in library), which it loads here, after the checks
    // of the prefix, and whose gates it prepares for matching; failures are
    // reported, and so are the gates left out unless an earlier task on the
    // same library has said so (kGiven).
    enum class LibraryWarnings : uint8_t { kReport, kGiven };
    LogicDecompositionTask(StgPrefix& prefix, const Options& options,
                           const CostCoefficients& coefficients, const std::string& library_file,
                           LibraryWarnings warnings = LibraryWarnings::kReport);
    ~LogicDecompositionTask() override;

    XmlNode* make_xml_result(XmlDocument& document) override;
    // The whole decomposition loop, saving the intermediate and final STGs.
    bool run() override;

    // Insertions on places shared with other transitions offered from the
    // first iteration on, not only once a run over private places would
    // fail. Set before run.
    void offer_shared_places_from_start()
    {
        offer_shared_place_insertions();
        shared_offered_on_input_ = true;
    }
    // With the hold set before run, a run that ends with a signal left
    // undecomposed keeps its errors here, in order, instead of reporting
    // them, and leaves the exit status as it was: a caller may still try
    // another way and report them only if that fails too.
    void hold_undecomposed_failure() { hold_failure_ = true; }
    const std::vector<std::string>& held_failure() const { return held_failure_; }
    // Whether the shared places were offered on the STG as the run found
    // it, before any insertion: from the start, or by a retry in the first
    // iteration.
    bool shared_places_offered_on_input() const { return shared_offered_on_input_; }

    // Implemented in decomposition_driver.cpp.
    // The slot of an output or internal signal (by its current position).
    Decomposition& slot_of(const Signal* signal);
    size_t local_signal_count() const { return model().dummies_begin - model().outputs_begin; }
    const SynthesisSolution& cg_solution_of(const Signal* signal) const;

    // Per-signal driver and choice.
    void decompose_signal(const Signal* signal);
    // Whether the SET and RESET solutions of the slot's signal are in
    // set_solutions_ and reset_solutions_, derived now when the iteration
    // derives them on demand.
    bool standard_c_solutions_ready(size_t slot);
    std::vector<Decomposition*> choose_decomposition();

    // Evaluation and cost. Implemented in decomposition_evaluation.cpp.
    // match_function_to_gates on the task's matcher, remembered while the
    // loaded gates stay (below verbosity 5, where matching writes nothing).
    GateMatch library_match(const BDDCover& cover, const std::vector<GateId>& excluded = {});
    void evaluate_decomposition(Decomposition& d);
    void compute_decomposition_cost(Decomposition& d);
    BDDCover compose_gate(const Decomposition& d, const std::vector<const SubFunction*>& replaced);
    BddHandle remaining_function(const Decomposition& d, const SubFunction& s);
    bool check_directly_implementable(const Decomposition& d) const;
    bool check_useful(Decomposition& d);
    SubFunction* choose_subfunction(Decomposition& d);

    // Implemented in decomposition_report.cpp.
    std::string decomposition_to_string(const Decomposition& d);

    // Implemented in gate_match_decomposition.cpp.
    BddHandle expression_to_bdd(const LogicExpr& e) const;
    // Pin functions of interchangeable pins sorted canonically.
    void canonical_pin_order(GateId gate, std::vector<BddHandle>& functions) const;

    // The kinds of decomposition; each adds candidates to candidate_set_.
    // Implemented in gate_match_decomposition.cpp, monotonic_decomposition.cpp,
    // algebraic_decomposition.cpp, boolean_decomposition.cpp,
    // brel_cost_callbacks.cpp (brel_solution_cost) and
    // collapsing_decomposition.cpp.
    // A wire (the target equal to another signal) gives the library's
    // cheapest buffer; the excluded gates are not tried.
    GateMatch match_with_feedback(const BDDCover& cover, const Signal* target,
                                  const std::vector<GateId>& excluded = {});
    // Why a decomposition over the match's gate and pin functions would be
    // useless (null when it would not be).
    const char* match_rejection(const GateMatch& match, const Signal* target) const;
    void gate_match_decomposition(const SynthesisSolution& solution);
    std::vector<BddHandle> alternative_variables(const SynthesisSolution& solution,
                                                 const SynthesisAlternative& alternative) const;
    Decomposition and2_decomposition(const BddHandle& a, const BddHandle& b) const;
    Decomposition or2_decomposition(const BddHandle& a, const BddHandle& b) const;
    Decomposition match_as_decomposition(const BddHandle& g, const BddHandle& h);
    Decomposition match_or_collapse(const BddHandle& g, const BddHandle& h);
    void monotonic_decomposition(const SynthesisSolution& set, const SynthesisSolution& reset,
                                 const SynthesisSolution& cg);
    void algebraic_decomposition(const SynthesisSolution& solution);
    // Boolean decomposition through the Boolean-relation solver.
    void boolean_decomposition(const SynthesisSolution& solution);
    void decompose_with_gate(const BDDCover& f, const BDDCover& g);
    // The five cheapest candidates recorded by brel_solution_cost go to
    // candidate_set_; the record is emptied.
    void collect_boolean_candidates();
    std::string bdd_cover_to_text(const BDDCover& cover);
    // Exact cost of a solution of the relation for current_gate_: the
    // literal count of its functions, or the largest double when rejected.
    double brel_solution_cost(std::vector<BddHandle> functions);
    void collapsing_decomposition();

    // Implemented in logic_decomposition_task.cpp.
    // Sorted in support order, once each.
    std::vector<const Signal*> decomposition_input_signals(const Decomposition& d);

    // Implemented in gate_match_decomposition.cpp.
    // An error for every signal without a decomposition that has a reason
    // there, in signal order.
    // Reported as report_undecomposed does.
    void report_match_rejections();

    // The signal being decomposed, its equation and the equation's literal
    // count.
    const Signal* decomposed_signal() const { return current_signal_; }
    const LogicExpr& decomposed_expression() const { return current_expression_; }
    uint32_t decomposed_literal_count() const { return current_literal_count_; }
    // The library the task maps onto, and what it derived.
    const GateLibrary& gate_library() const { return library_; }
    const GateLibraryCosts& gate_library_costs() const { return library_.costs(); }
    // The gates kept for matching, with their covers over the pin variables
    // and their classes of interchangeable pins; the two-input gates the
    // decompositions build on.
    const std::vector<GateId>& library_gate_ids() const { return library_gates_; }
    const std::unordered_map<GateId, BDDCover>& gate_covers() const { return gate_functions_; }
    const std::unordered_map<GateId, std::vector<std::vector<unsigned>>>& gate_pin_classes() const
    {
        return gate_symmetries_;
    }
    const std::vector<GateId>& base_gate_ids() const { return base_gates_; }
    // The matches of a two-input AND and OR and (with latches) of a
    // C-element; no gate when the library has none.
    const GateMatch& and2_gate_match() const { return and2_match_; }
    const GateMatch& or2_gate_match() const { return or2_match_; }
    const GateMatch& c_element_gate_match() const { return c_element_match_; }
    // The candidates the kinds of decomposition added.
    const DecompositionSet& candidates() const { return candidate_set_; }

    // Test seam: the state a decomposition kind reads, set directly.
    // The signal being decomposed, its equation and literal count.
    void set_decomposed_for_test(const Signal* signal, LogicExpr expression,
                                 uint32_t literal_count);
    // The complex-gate derivations: the codes from the reachable-state set
    // from the first code on, and whether the loop keeps derivations.
    void set_derivations_for_test(bool codes_at_once, bool keep)
    {
        codes_at_once_ = codes_at_once;
        keep_derivations_ = keep;
    }
    // How many derivations the loop has kept.
    uint32_t kept_derivations() const { return kept_derivations_; }
    // The gate brel_solution_cost prices candidates for.
    void set_gate_for_test(GateId gate) { current_gate_ = gate; }
    // The candidates become these, in this order.
    void set_candidates_for_test(std::vector<Decomposition> list);
    // The costs brel_solution_cost recorded, by candidate.
    const std::unordered_map<Decomposition, double, DecompositionHasher>& boolean_costs_for_test()
        const
    {
        return boolean_decomposition_cache_;
    }
    // The recorded costs become these.
    void set_boolean_costs_for_test(std::vector<std::pair<Decomposition, double>> costs);

private:
    GateMatch and2_match_;
    GateMatch or2_match_;
    GateMatch c_element_match_;
    SolutionList cg_solutions_{-1};
    SolutionList set_solutions_{-1};
    SolutionList reset_solutions_{-1};
    std::vector<Decomposition> decompositions_;
    std::vector<GateId> library_gates_;
    std::unordered_map<GateId, BDDCover> gate_functions_;
    std::unordered_map<GateId, std::vector<std::vector<unsigned>>> gate_symmetries_;
    std::vector<GateId> base_gates_;
    // Declared before the matcher, which refers to it.
    GateLibrary library_;
    GateMatcher matcher_;
    uint32_t current_literal_count_ = 0;
    std::optional<GateId> current_gate_;
    const Signal* current_signal_ = nullptr;
    LogicExpr current_expression_{ExprAnd{}};
    DecompositionSet candidate_set_{library_};
    // Iterated when collected: it starts as a default-sized map would.
    std::unordered_map<Decomposition, double, DecompositionHasher> boolean_decomposition_cache_{
        0, DecompositionHasher{&library_}};
    // The Boolean-relation solver's explorations, kept for the whole run.
    BrelExplorationCache brel_explorations_;
    // The matches of library_match by cover nodes and excluded gates; each
    // entry keeps its cover, so the nodes stay its own.
    struct KeptMatch {
        BDDCover cover;
        GateMatch match;
    };
    std::map<std::pair<std::array<int, 4>, std::vector<GateId>>, KeptMatch> library_matches_;
    // By signal name: why its equations' gate matches were all rejected, as
    // long as that holds; reported when the run fails.
    std::unordered_map<std::string, std::string> match_rejections_;

    // Implemented in decomposition_gates.cpp: the steps of prepare_gates.
    // Keeps the library's costs and prepares its gates for matching.
    void prepare_gates(LibraryWarnings warnings);
    // The library's gates within the options that gate matching takes, in
    // library_gates_; wider ones are left out, with a warning as asked.
    void select_library_gates(LibraryWarnings warnings);
    // The functions of library_gates_ over the returned variables.
    std::vector<BddHandle> make_gate_functions();
    // Gates that cheaper gates plus inverters realise dropped; `local`
    // left matching onto the gates kept.
    void drop_realised_gates(GateMatcher& local);
    // The two-input gates that no cheaper one realises, in base_gates_;
    // `local` left matching onto them.
    void choose_base_gates(GateMatcher& local);
    // The AND2, OR2 and (with latches) C-element matches.
    void match_base_functions(GateMatcher& local, const std::vector<BddHandle>& vars, bool latches);

    // Implemented in logic_decomposition_task.cpp.
    // The slots follow their signals after the STG renumbered them, new
    // signals getting empty slots.
    void follow_signals();
    // A synthesis task of the type on the current STG, not run yet.
    std::unique_ptr<SynthesisTask> make_synthesis_task(SynthesisType type) const;
    // Runs the task; null after a failure (reported).
    std::unique_ptr<SynthesisTask> run_synthesis(std::unique_ptr<SynthesisTask> task);
    // Whether the task's SET and RESET solutions may be derived per signal
    // when the driver first asks for them: not when the iteration writes
    // them all (verbosity 1 or more) nor when a derivation could warn, so
    // that the output is that of the whole synthesis.
    static bool standard_c_on_demand(const SynthesisTask& task);
    // Trims the standard-C solutions as the loop keeps them.
    static void trim_standard_c(SynthesisTask& task);
    // "failed to decompose", the decompositions and the insertion cache
    // dropped.
    void report_failure();
    void drop_decompositions();
    // An error of a run that leaves a signal undecomposed: reported, or
    // kept under the hold.
    void report_undecomposed(const std::string& message);
    // The failure of a run that leaves a signal undecomposed (under the hold
    // kept, not reported), the iteration's solutions and caches dropped;
    // returns false.
    bool fail_loop();
    // True when a chosen decomposition would make no headway: its signal's
    // complex-gate cost stayed where it was after the last insertion for it,
    // or a cap on the insertions is reached. The loop then fails as when a
    // signal is left undecomposed. With `report` the error names the signal
    // and why.
    // Kept gate trees (`quiet`) stop silently at the first unchanged cost.
    bool progress_stalled(const std::vector<Decomposition*>& chosen, bool quiet, bool report);
    // Every kept decomposition directly implementable.
    bool decompositions_complete() const;
    // Where the loop would fail: from here on insertions on places shared
    // with other transitions are offered too, every signal is decomposed
    // again and the caps count afresh. False once done, or when the STG has
    // no such insertion.
    bool retry_with_shared_places();
    // Counts the insertion for the target and keeps its cost before it.
    void note_insertion(const Signal* target);

    // The steps of one iteration of run, in order.
    // The names of the last `count` inserted signals, shorter names first.
    std::vector<std::string> newest_signal_names(size_t count) const;
    // The complex-gate equations into cg_solutions_, the last iteration's
    // offered for keeping; returns their task, or null after a failure.
    std::unique_ptr<SynthesisTask> synthesise_complex_gates();
    // The standard-C equations into set_solutions_ and reset_solutions_;
    // false after a failure.
    bool synthesise_standard_c();
    // Resets the kept decompositions whose equations name one of the new
    // signals; the others are re-used.
    void reset_decompositions_over(const std::vector<std::string>& new_names);
    // Adds every directly implementable decomposition (not MONOT) with a
    // sub-function that is not trivial.
    void choose_down_to_trivial(std::vector<Decomposition*>& chosen);
    // The end of the loop: one solution per signal and the final STG saved,
    // or the failure when a signal is left undecomposed.
    bool record_decompositions();
    // Inserts the chosen decompositions' sub-functions; returns the number
    // of new signals.
    size_t insert_chosen(const std::vector<Decomposition*>& chosen);
    // Resets the kept decompositions with an insertion that no longer fits
    // the STG.
    void reset_stale_insertions();
    // Prunes the insertion cache, saves the intermediate STG, drops the
    // iteration's solutions and candidates, keeping the complex-gate ones
    // with their witnesses for the next iteration.
    void end_iteration();

    // The standard-C synthesis of the iteration while it derives the
    // signals' SET and RESET solutions on demand (null otherwise); made
    // where the whole synthesis would run, dropped before any insertion.
    std::unique_ptr<SynthesisTask> standard_c_task_;
    // An on-demand derivation failed in this iteration.
    bool standard_c_failed_ = false;
    // The witnesses of cg_solutions_, in their order, and the derivations
    // the next iteration may keep.
    std::vector<DerivationWitness> cg_witnesses_;
    std::vector<EarlierDerivation> earlier_derivations_;
    uint32_t kept_derivations_ = 0;
    bool keep_derivations_ = true;
    bool codes_at_once_ = false;
    // The signal of every slot, for follow_signals.
    std::vector<const Signal*> slot_owners_;
    // Targets of the last iteration's insertions with their costs then.
    std::vector<std::pair<std::string, uint64_t>> last_targets_;
    // Insertions made so far, in all and per target name.
    uint32_t insertions_made_ = 0;
    std::unordered_map<std::string, uint32_t> insertions_per_target_;
    // Consecutive insertions per target that left its cost unchanged.
    std::unordered_map<std::string, uint32_t> unchanged_insertions_;
    // See hold_undecomposed_failure.
    bool hold_failure_ = false;
    std::vector<std::string> held_failure_;
    bool shared_offered_on_input_ = false;
};

// Caps on the insertions of one -T run.
inline constexpr uint32_t kMaxInsertions = 1000;
inline constexpr uint32_t kMaxInsertionsPerSignal = 10;
