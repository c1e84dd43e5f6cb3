// The SAT side of one signal function: two configurations whose states the
// function must tell apart, the literals that force them to agree on a
// signal, and the difference sets enumerated from them.
#include <algorithm>

#include "boolean/sat_formula.h"
#include "check/signal_code_constraints.h"
#include "encode/stg_signal_literals.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "synth/synthesis_task.h"

namespace {

// Next-state functions take both signs. Otherwise the two comparisons must agree: for a minus
// event, FUNCTION_SET gives false == true and rejects it, while the remaining kind gives false ==
// false and accepts it.
bool event_matches(const StgEvent* e, SynthesisFunctionKind kind)
{
    if (kind == FUNCTION_NEXT_STATE)
        return true;
    return (e->sign == SIGN_PLUS) == (kind == FUNCTION_SET);
}

// With negate set, the unit clause holds the complement, so the literal is forced false within the
// group.
void assert_literal(SatFormula& formula, Literal literal, bool negate, int32_t group)
{
    formula.add_unit_clauses(1, &literal, group, negate);
}

}  // namespace

std::string csc_conflict_message(const std::string& signal_name)
{
    return "CSC conflict for output signal " + signal_name + ": cannot derive equation";
}

// Position value 2 is the don't care; a single 0 or 1 makes the answer false. A cube with no
// variables counts as all don't care.
bool cube_is_all_dont_care(const TernaryVector& cube)
{
    for (uint32_t i = 0; i < cube.variable_count(); ++i)
        if (cube.get(i) != 2)
            return false;
    return true;
}

Literal SynthesisTask::signal_value_literal(const Signal* signal, ConfigurationVariables& block,
                                            int32_t group, int32_t polarity)
{
    return encode_event_set_literal(signal, signal_chains_, block, group, polarity);
}

// Requires at least one matching event of the signal to be enabled in the block's configuration,
// by one clause over the enabled literals. The literals occur in it unnegated, hence the positive
// polarity. With no matching event the clause has no literal, and an empty clause cannot be
// satisfied.
void SynthesisTask::encode_excited_in(const Signal* signal, SynthesisFunctionKind kind,
                                      ConfigurationVariables& block, int32_t group)
{
    std::vector<StgEvent*> events;
    for (StgEvent* e : signal_events_[signal->index])
        if (event_matches(e, kind))
            events.push_back(e);
    LiteralVector clause;
    append_node_literals(events.begin(), events.end(), clause, group, POLARITY_POSITIVE, block,
                         dummy_predicate_);
    formula().add_normalised_clause(clause, group);
}

// The counterpart of encode_excited_in: each matching event's enabled literal is forced false by
// its own unit clause, so the literals are used negated and need the negative polarity. With no
// matching event nothing is constrained.
void SynthesisTask::encode_not_excited_in(const Signal* signal, SynthesisFunctionKind kind,
                                          ConfigurationVariables& block, int32_t group)
{
    std::vector<StgEvent*> events;
    for (StgEvent* e : signal_events_[signal->index])
        if (event_matches(e, kind))
            events.push_back(e);
    LiteralVector literals;
    append_node_literals(events.begin(), events.end(), literals, group, POLARITY_NEGATIVE, block,
                         dummy_predicate_);
    formula().add_unit_clauses(literals.size(), literals.data(), group, true);
}

void SynthesisTask::encode_equality_literals(int32_t group)
{
    // Dummies carry no code, so the three arrays cover the signals before them and are indexed by
    // signal index. They are rebuilt on each call, because their literals belong to the clause
    // group given here.
    const uint32_t n = model().dummies_begin;
    equality_literals_.clear();
    equality_literals_.resize(n);
    first_values_.clear();
    first_values_.resize(n);
    second_values_.clear();
    second_values_.resize(n);
    const std::vector<Signal*>& triggers = current_triggers();
    for (uint32_t t = 0; t < n; ++t) {
        const Signal* signal = model().signals[t];
        Literal a = signal_value_literal(signal, configurations()[0], group, POLARITY_BOTH);
        Literal b = signal_value_literal(signal, configurations()[1], group, POLARITY_BOTH);
        first_values_[t] = a;
        second_values_[t] = b;
        const bool trigger = std::find(triggers.begin(), triggers.end(), signal) != triggers.end();
        LiteralVector clause;
        // A trigger must have equal values in both configurations without condition: the two
        // clauses say a implies b and b implies a. Its slot in equality_literals_ gets no
        // variable.
        if (trigger) {
            clause = {a.negated(), b};
            formula().add_normalised_clause(clause, group);
            clause = {a, b.negated()};
            formula().add_normalised_clause(clause, group);
            continue;
        }
        if (equality_literals_[t] == LIT_UNSET) {
            uint32_t x = formula().new_frozen_variable(false);
            equality_literals_[t] = make_literal(x);
        }
        Literal e = equality_literals_[t];
        // For other signals the equality is switched by e, and only one way. With e true, a = 1
        // and b = 0 breaks the first clause and a = 0 and b = 1 the second; with e false both
        // clauses hold whatever a and b are. So a false e does not mean that the values differ.
        clause = {a.negated(), b, e.negated()};
        formula().add_normalised_clause(clause, group);
        clause = {a, b.negated(), e.negated()};
        formula().add_normalised_clause(clause, group);
    }
}

void SynthesisTask::encode_signal_code_constraints(int32_t group)
{
    encode_equality_literals(group);
    const Signal* signal = model().signals[current_signal_];
    ConfigurationVariables& c1 = configurations()[0];
    ConfigurationVariables& c2 = configurations()[1];
    switch (synthesis_type()) {
        case SynthesisType::kComplexGate:
        case SynthesisType::kComplexGateRegions:
            set_current_item(static_cast<int32_t>(current_signal_));
            ::encode_signal_code_constraints(*this, formula(), c1, c2, group);
            break;
        // The first configuration has the function's event enabled; in the second the next value
        // of the signal is the opposite one, 0 for a set function and 1 for a reset function. The
        // polarity follows the sign with which the literal is asserted below.
        case SynthesisType::kGeneralisedC: {
            encode_excited_in(signal, function_kind_, c1, group);
            const bool set = function_kind_ == FUNCTION_SET;
            Literal next = encode_signal_literal_in_configuration(
                *this, c2, signal, set ? POLARITY_NEGATIVE : POLARITY_POSITIVE, group);
            assert_literal(formula(), next, set, group);
            break;
        }
        // Here the second configuration only has to lack an enabled event of the function. For a
        // set function that also takes in states where the signal is stable at 1, which the
        // next-value condition of the generalised C case leaves out.
        case SynthesisType::kStandardC:
            encode_excited_in(signal, function_kind_, c1, group);
            encode_not_excited_in(signal, function_kind_, c2, group);
            break;
    }
}
