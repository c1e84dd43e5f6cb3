/*
 * Derives the equations of the output and internal signals by walking their index range and
 * turning one function at a time into a solution. The later stages read the chosen signal and
 * function kind from members, so select_function has to come first. A derivation passes from
 * difference sets to candidate supports to sorted alternatives, and an error on the way ends the
 * run. Complex gates can reuse an earlier solution instead. The base checker's own searches are
 * stubbed out, while its encoding hooks supply the code and function constraints.
 */
#include "synth/synthesis_task.h"

#include <algorithm>
#include <utility>

#include "boolean/sat_formula.h"
#include "check/code_relations.h"
#include "encode/stg_signal_literals.h"
#include "model/configuration.h"
#include "runtime/exit_status.h"
#include "runtime/options.h"
#include "runtime/progress_line.h"
#include "synth/reachable_codes.h"

namespace {

// Works on a by-value copy, so the caller's options stay as they were. Method 0 matters to
// encode_code_relation, which takes the inclusion encoding for 1 and the comparable one otherwise.
Options synthesis_options(Options options)
{
    options.method = 0;
    options.all_solutions = 2147483647;
    options.min_cost = false;
    return options;
}

// The main task's options with the solver its formula was built with, so
// that a bad solver number is reported once.
Options difference_options(const Options& main, const SatFormula& formula)
{
    Options options = main;
    options.solver = formula.solver_is_zchaff ? SolverKind::kZchaff : SolverKind::kMinisat;
    options.store_cnf_formula = false;
    return options;
}

}  // namespace

SynthesisTask::SynthesisTask(StgPrefix& prefix, const Options& options, SynthesisType type)
    : EncodingConflictChecker(prefix, synthesis_options(options)),
      signal_events_(events_by_signal(prefix, true)),
      signal_chains_(group_events_into_signal_chains(prefix)),
      dummy_predicate_([](const StgEvent* e) { return event_is_dummy(e); }),
      type_(type)
{
    // Computed in the body because trigger_lists_ is declared before dummy_predicate_: in the
    // initializer list it would be built first and read a predicate not yet constructed.
    trigger_lists_ = compute_trigger_lists(prefix, dummy_predicate_);
}

// Both tasks work on the main task's prefix, so the copied event and signal pointers stay
// meaningful here. The main task must be fully constructed, as its trigger lists are filled in the
// constructor body.
SynthesisTask::SynthesisTask(const SynthesisTask& main, Unreported unreported)
    : EncodingConflictChecker(main.mutable_model(),
                              difference_options(main.options(), main.formula()), unreported),
      signal_events_(main.signal_events_),
      trigger_lists_(main.trigger_lists_),
      signal_chains_(group_events_into_signal_chains(main.model())),
      dummy_predicate_(main.dummy_predicate_),
      type_(main.type_)
{
}

// Defined here, where reachable_codes.h is included: the header only declares ReachableCodes, and
// the unique_ptr member needs the complete type to delete it.
SynthesisTask::~SynthesisTask() = default;

XmlNode* SynthesisTask::make_xml_result(XmlDocument& document)
{
    const std::string found =
        "Equations derived (literals=" + std::to_string(total_literals()) + ")";
    return solutions().write_xml_result(document, found.c_str(), "Cannot derive equation", true);
}

uint64_t SynthesisTask::total_literals() const
{
    uint64_t total = 0;
    for (const auto& solution : solutions().items)
        total += solution->total_cost();
    return total;
}

void SynthesisTask::trim_alternatives(uint32_t first, uint32_t last)
{
    for (auto& solution : solution_list().items)
        static_cast<SynthesisSolution&>(*solution).trim_alternatives(first, last);
}

bool SynthesisTask::run()
{
    const uint32_t first = model().outputs_begin;
    const uint32_t count = model().dummies_begin - first;
    // With outputs_begin 3 and dummies_begin 5, signals 3 and 4 are derived and shown as 1 of 2
    // and 2 of 2. A stop leaves the solutions already added in the list.
    for (uint32_t s = first; s < model().dummies_begin; ++s) {
        if (report_progress_)
            progress_status("deriving " + model().signals[s]->name + ", signal " +
                            std::to_string(s - first + 1) + " of " + std::to_string(count));
        if (!derive_signal_functions(s))
            return false;
    }
    return true;
}

void SynthesisTask::select_function(uint32_t signal, SynthesisFunctionKind kind)
{
    current_signal_ = signal;
    set_current_item(static_cast<int32_t>(signal));
    function_kind_ = kind;
}

bool SynthesisTask::derive_signal_functions(uint32_t signal)
{
    const SynthesisType type = synthesis_type();
    if (type == SynthesisType::kComplexGate || type == SynthesisType::kComplexGateRegions) {
        select_function(signal, FUNCTION_NEXT_STATE);
        std::unique_ptr<SynthesisSolution> solution = standing_earlier_solution();
        // A null solution can mean a stopped run as well as no standing witness, so the stop is
        // tested before a fresh derivation starts.
        if (run_stopped())
            return false;
        if (!solution) {
            const uint64_t codes_before = collected_codes_;
            solution = derive_signal_function();
            if (run_stopped())
                return false;
            witnesses_.push_back(witness_of_derivation(codes_before));
        }
        solution_list().add(std::move(solution));
    } else if (type == SynthesisType::kGeneralisedC || type == SynthesisType::kStandardC) {
        for (SynthesisFunctionKind kind : {FUNCTION_SET, FUNCTION_RESET}) {
            select_function(signal, kind);
            std::unique_ptr<SynthesisSolution> solution = derive_signal_function();
            if (run_stopped())
                return false;
            solution->name += kind == FUNCTION_SET ? " SET" : " RESET";
            solution_list().add(std::move(solution));
        }
    }
    return true;
}

std::unique_ptr<SynthesisSolution> SynthesisTask::derive_signal_function()
{
    codes_from_set_ = true;
    last_difference_sets_ = difference_sets_for_supports();
    // A stage that fails hands back an empty result, so the run status, not emptiness, decides
    // whether to go on.
    if (run_stopped())
        return nullptr;
    CubeList supports = candidate_supports(last_difference_sets_);
    if (run_stopped())
        return nullptr;
    std::vector<SynthesisAlternative> alternatives = synthesise_alternatives(supports);
    if (run_stopped())
        return nullptr;
    // Stable, so alternatives that compare equal keep the order in which they were synthesised.
    std::stable_sort(alternatives.begin(), alternatives.end(), alternative_less);
    return std::make_unique<SynthesisSolution>(*model().signals[current_signal_],
                                               current_triggers(), std::move(alternatives),
                                               options().output_configurations);
}

const std::vector<Signal*>& SynthesisTask::current_triggers() const
{
    // The lists start at the first output: with outputs_begin 3, signal 5 reads entry 2. A lower
    // index would wrap the unsigned subtraction round, so current_signal_ must be an output or
    // internal signal.
    const TriggerLists& lists = trigger_lists_[current_signal_ - model().outputs_begin];
    switch (function_kind_) {
        case FUNCTION_SET:
            return lists.set_triggers;
        case FUNCTION_RESET:
            return lists.reset_triggers;
        default:
            return lists.all_triggers;
    }
}

void SynthesisTask::encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group)
{
    if (method() == 1)
        encode_stg_inclusion(model(), configurations()[first_block], configurations()[second_block],
                             group);
    else
        encode_stg_comparable(model(), configurations()[first_block],
                              configurations()[second_block], group);
}

bool SynthesisTask::solve_once()
{
    return false;
}

bool SynthesisTask::enumerate_all_solutions()
{
    return false;
}

bool SynthesisTask::min_cost_search()
{
    return false;
}

bool SynthesisTask::is_conflict_pair(const EventSet& c1, const EventSet& c2)
{
    // As in the CSC check: the sets of excited signals, not the events.
    auto excited = [this](const EventSet& configuration) {
        std::vector<Signal*> signals = enabled_local_signals(model(), configuration);
        // std::unique drops only neighbouring repeats and the vectors are compared in order, so
        // this relies on enabled_local_signals grouping equal signals and ordering them alike for
        // both configurations.
        signals.erase(std::unique(signals.begin(), signals.end()), signals.end());
        return signals;
    };
    return signal_code(model(), c1) == signal_code(model(), c2) && excited(c1) != excited(c2);
}

void SynthesisTask::encode_code_equality(int32_t group)
{
    encode_configuration_codes(group);
}

void SynthesisTask::encode_item_difference(int32_t group)
{
    encode_signal_code_constraints(group);
}

void SynthesisTask::solutions_from_cores() {}

void SynthesisTask::encode_configuration_codes(int32_t group)
{
    // std::ref is needed because a braced list of the blocks themselves would copy them, and the
    // value literals would be memoised in the copies.
    for (ConfigurationVariables& block :
         {std::ref(configurations()[0]), std::ref(configurations()[1])}) {
        LiteralVector code;
        encode_signal_chain_values(0, model().dummies_begin, model(), signal_chains_, block, group,
                                   code);
    }
}
