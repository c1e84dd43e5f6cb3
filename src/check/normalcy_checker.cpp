/*
 * Searches an STG prefix for a signal whose state does not move in one direction as the code
 * grows. The constructor derives a direction hypothesis for the signals, which may already expose
 * a violation; the searches then record that one and skip the solver. Otherwise they fall back on
 * the base class, with the clauses built here relating the codes of two configurations and
 * demanding a signal state that goes against its hypothesis. Either way record_solution builds the
 * result, except for a conflict that the minimum-cost search takes over from CscChecker.
 */
#include "check/normalcy_checker.h"

#include "boolean/sat_formula.h"
#include "check/code_relations.h"
#include "check/csc_checker.h"
#include "check/result_output.h"
#include "encode/stg_signal_literals.h"
#include "runtime/exit_status.h"
#include "runtime/options.h"
#include "model/configuration.h"

namespace {

Trace events_to_trace(const std::vector<StgEvent*>& events)
{
    Trace trace;
    trace.reserve(events.size());
    for (const StgEvent* e : events)
        trace.push_back(trace_step(e));
    return trace;
}

}  // namespace

NormalcyChecker::NormalcyChecker(StgPrefix& prefix, const Options& options)
    : EncodingConflictChecker(prefix, options)
{
    compute_normalcy_hypotheses(prefix, hypotheses_);
}

// Works on the same model as `main` and copies its hypotheses instead of computing them again, so
// both tasks judge a signal by the same direction.
NormalcyChecker::NormalcyChecker(const NormalcyChecker& main, Unreported unreported)
    : EncodingConflictChecker(main.mutable_model(), main.options(), unreported),
      hypotheses_(main.hypotheses_)
{
}

std::unique_ptr<CodeConflictProblem> NormalcyChecker::make_screen_task()
{
    return std::unique_ptr<CodeConflictProblem>(new NormalcyChecker(*this, Unreported{}));
}

NormalcyChecker::~NormalcyChecker() = default;

XmlNode* NormalcyChecker::make_xml_result(XmlDocument& document)
{
    return solutions().write_xml_result(document, kNormalcyFoundText, kNormalcyNoneText);
}

void NormalcyChecker::encode_code_relation(uint32_t first_block, uint32_t second_block,
                                           int32_t group)
{
    encode_stg_comparable(model(), configurations()[first_block], configurations()[second_block],
                          group);
}

// The gate is true when the signal's state breaks its hypothesis, given that the first code is at
// most the second. Without an opposite-sign example the state should not fall, so the violation is
// 1 in the first block and 0 in the second. With such an example it should not rise, so the
// violation is 0, then 1.
Literal NormalcyChecker::encode_violation(const Signal* signal, int32_t group, int32_t polarity)
{
    const bool opposite = hypotheses_.opposite_sign_examples.count(signal->index) != 0;
    // One of the two state literals enters the gate negated, so they need opposite polarities: q
    // is the one under which the first block's literal is used, and the second block's gets -q.
    const int32_t q = opposite ? -polarity : polarity;
    const std::function<bool(const StgEvent*)> dummy = [](const StgEvent* e) {
        return event_is_dummy(e);
    };
    const SignalChains& chains = prefix_signal_chains();
    const auto& events = prefix_signal_events()[signal->index];
    Literal x2 =
        encode_signal_state_literal(signal, chains, events, configurations()[1], group, -q, dummy);
    Literal x1 =
        encode_signal_state_literal(signal, chains, events, configurations()[0], group, q, dummy);
    LiteralVector operands;
    if (opposite) {
        operands.push_back(x1.negated());
        operands.push_back(x2);
    } else {
        operands.push_back(x1);
        operands.push_back(x2.negated());
    }
    // A local slot caches nothing, so each call defines a new gate.
    LiteralSlot slot;
    formula().define_gate_literal(slot, GATE_AND, operands, group, polarity);
    return slot.literal;
}

// Method 1: some signal from outputs_begin up to, but not including, dummies_begin must break its
// hypothesis. Position i in violation_literals_ belongs to signal outputs_begin + i, which
// record_solution relies on: with a range of 2 to 5, position 2 is signal 4.
void NormalcyChecker::encode_all_items_difference(int32_t group)
{
    EncodingConflictChecker::encode_all_items_difference(group);
    violation_literals_.clear();
    for (uint32_t s = model().outputs_begin; s < model().dummies_begin; ++s)
        violation_literals_.push_back(
            encode_violation(model().signals[s], group, POLARITY_POSITIVE));
    // The formula gets a copy, so normalising the clause cannot disturb the positions in
    // violation_literals_.
    LiteralVector clause = violation_literals_;
    formula().add_normalised_clause(clause, group);
}

// Asks for less than equality: each clause says that a 1 in the first code implies a 1 in the
// second. Codes 01 and 11 pass, while 10 and 01 fail on the first signal. Equal codes pass too,
// and record_solution tells that case apart.
void NormalcyChecker::encode_code_equality(int32_t group)
{
    const uint32_t signals = model().dummies_begin;
    LiteralVector code0, code1;
    encode_signal_range_codes(0, signals, model(), configurations()[0], configurations()[1], group,
                              code0, code1);
    for (uint32_t i = 0; i < code0.size(); ++i) {
        LiteralVector clause;
        clause.push_back(code0[i].negated());
        clause.push_back(code1[i]);
        formula().add_normalised_clause(clause, group);
    }
}

// Fixes the violation to the current item's signal by a unit clause, where method 1 leaves the
// choice to the solver.
void NormalcyChecker::encode_item_difference(int32_t group)
{
    Literal violation = encode_violation(model().signals[static_cast<uint32_t>(current_item())],
                                         group, POLARITY_POSITIVE);
    formula().add_unit_clauses(1, &violation, group, false);
}

// Rejects every pair, so no conflict is ever accepted by this test.
bool NormalcyChecker::is_conflict_pair(const EventSet&, const EventSet&)
{
    return false;
}

void NormalcyChecker::solutions_from_cores() {}

// Serves both early violations, whose kind and signal come from the hypotheses, and solver models,
// which are read from the formula and so must be recorded before it is solved again.
void NormalcyChecker::record_solution()
{
    auto solution = std::make_unique<NormalcySolution>(options().output_configurations);
    int32_t kind = hypotheses_.early_kind;
    const Signal* violating_signal = hypotheses_.violating_signal;
    if (kind == NORMALCY_NO_EARLY_VIOLATION) {
        // A SAT solution: its kind and signal are its own.
        violating_signal = nullptr;
        // Several violation literals may be true at once; the lowest signal is the one named.
        if (method() == 1) {
            for (uint32_t i = 0; i < violation_literals_.size() && violating_signal == nullptr; ++i)
                if (formula().model_literal_value(violation_literals_[i]) == SAT_VALUE_TRUE)
                    violating_signal = model().signals[model().outputs_begin + i];
        } else {
            violating_signal = model().signals[static_cast<uint32_t>(current_item())];
        }
        // No differing signal value means equal codes, hence a CSC conflict; otherwise the codes
        // differ and only the direction is violated.
        kind = first_signal_differing_in(SLOT_SIGNAL_VALUE) != nullptr ? NORMALCY_KIND_OTHER
                                                                       : NORMALCY_KIND_CSC_CONFLICT;
    }
    solution->kind = kind;
    if (violating_signal != nullptr)
        solution->signal_name = violating_signal->name;
    const uint32_t signal = violating_signal != nullptr ? violating_signal->index : 0;
    switch (kind) {
        // The lookups with at() throw if the signal has no stored example, so an early kind must
        // come with its examples.
        case NORMALCY_KIND_MIXED_TRIGGERS: {
            const NormalcyExample& example = hypotheses_.mixed_examples.at(signal);
            solution->traces.push_back(events_to_trace(example.local_configuration));
            solution->triggers_a = events_to_trace(example.triggers);
            break;
        }
        case NORMALCY_KIND_CONTRADICTIOUS: {
            const NormalcyExample& p_violation = hypotheses_.opposite_sign_examples.at(signal);
            const NormalcyExample& n_violation = hypotheses_.same_sign_examples.at(signal);
            solution->traces.push_back(events_to_trace(p_violation.local_configuration));
            solution->triggers_a = events_to_trace(p_violation.triggers);
            solution->traces.push_back(events_to_trace(n_violation.local_configuration));
            solution->triggers_b = events_to_trace(n_violation.triggers);
            break;
        }
        case NORMALCY_KIND_CSC_CONFLICT:
            list_solution_traces(*solution);
            break;
        default: {
            // The opposite-sign example is preferred, matching the direction chosen in
            // encode_violation. With neither example, the hypothesis field keeps its initial
            // value.
            auto opposite = hypotheses_.opposite_sign_examples.find(signal);
            auto same = hypotheses_.same_sign_examples.find(signal);
            const NormalcyExample* example = nullptr;
            if (opposite != hypotheses_.opposite_sign_examples.end()) {
                solution->hypothesis = 0;
                example = &opposite->second;
            } else if (same != hypotheses_.same_sign_examples.end()) {
                solution->hypothesis = 1;
                example = &same->second;
            }
            list_solution_traces(*solution);
            // The example's trace goes in front of the listed ones. An empty trace stands in when
            // there is none, so the solver's configurations keep their positions.
            solution->traces.insert(
                solution->traces.begin(),
                example != nullptr ? events_to_trace(example->local_configuration) : Trace{});
            if (example != nullptr)
                solution->triggers_a = events_to_trace(example->triggers);
            break;
        }
    }
    solution_list().add(std::move(solution));
}

bool NormalcyChecker::solve_once()
{
    if (hypotheses_.early_kind != NORMALCY_NO_EARLY_VIOLATION) {
        record_solution();
        return true;
    }
    return EncodingConflictChecker::solve_once();
}

// An early violation is the sole solution recorded, whatever number was asked for.
bool NormalcyChecker::enumerate_all_solutions()
{
    if (hypotheses_.early_kind != NORMALCY_NO_EARLY_VIOLATION) {
        record_solution();
        return true;
    }
    return EncodingConflictChecker::enumerate_all_solutions();
}

bool NormalcyChecker::min_cost_search()
{
    if (hypotheses_.early_kind != NORMALCY_NO_EARLY_VIOLATION) {
        record_solution();
        return true;
    }
    bool found = false;
    {
        // A CSC conflict already settles the verdict, so it is looked for first, and the cost
        // search runs only if there is none. Just the first conflict is kept.
        CscChecker csc(mutable_model(), options());
        csc.run();
        if (!csc.solutions().empty()) {
            const auto& first =
                static_cast<const CscConflictSolution&>(*csc.solutions().items.front());
            // `first` refers into `csc`, which is destroyed at the end of this block, so the name
            // and traces are copied out here.
            auto solution = std::make_unique<NormalcySolution>(options().output_configurations);
            solution->kind = NORMALCY_KIND_CSC_CONFLICT;
            solution->signal_name = first.signal_name;
            solution->traces = first.traces;
            solution_list().add(std::move(solution));
            found = true;
        }
    }
    if (found)
        return true;
    return EncodingConflictChecker::min_cost_search();
}

// Uses the same two texts as make_xml_result, so both forms of output word the verdict alike.
void NormalcyChecker::report_verdict(const std::string& output_file_name)
{
    write_check_result(*this, output_file_name, kNormalcyFoundText, kNormalcyNoneText);
}

std::unique_ptr<NormalcyChecker> construct_normalcy_checker(StgPrefix& prefix, Options options)
{
    return std::make_unique<NormalcyChecker>(prefix, options);
}
