// The ON and OFF codes of the current function over one support, found by
// enumerating the states of the first configuration block, and the
// monotonicity pairs of standard C-elements.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/sat_formula.h"
#include "encode/enabling_sets.h"
#include "check/signal_code_constraints.h"
#include "encode/stg_signal_literals.h"
#include "runtime/exit_status.h"
#include "synth/reachable_codes.h"
#include "synth/synthesis_task.h"

using kxbdd::BddHandle;

namespace {

// What the enumeration callback does with each model's code: classify the
// state, or append the code to one cover.
// The orders of the codes from the reachable-state set (the solver's
// enumeration gives them in the order it finds them): those that left the
// equations as the enumeration's on every example at hand, the equations'
// codes descending, the regions' ascending.
constexpr CodeOrder kEquationOrder = CodeOrder::kDescending;
constexpr CodeOrder kRegionOrder = CodeOrder::kAscending;

// Lives on the stack of enumerate_codes, so the pointer handed to the solver is good only during
// that call. A null target selects classification.
struct CollectContext {
    SynthesisTask* task;
    CubeList* target;
};

// Must run while the formula still holds the model of this cube: classify_state reads event
// literals from that model, which the cube does not contain.
void collect_model(const TernaryVector& cube, void* context)
{
    auto* collect = static_cast<CollectContext*>(context);
    if (collect->target != nullptr)
        collect->target->cubes.push_back(cube);
    else
        collect->task->classify_state(cube);
}

// The clauses that rule out codes already found go to the blocking group, so a second enumeration
// over the same formula has to renew that group first, as renew_groups does.
void enumerate_codes(SynthesisTask& task, SatFormula& formula, const LiteralVector& code,
                     CubeList* target)
{
    CollectContext context{&task, target};
    formula.enumerate_models(code, formula.blocking_group(), collect_model, &context, UINT32_MAX);
}

// The task's formula made afresh, with the configuration constraints of C1
// (the first of the task's blocks) in the permanent group.
ConfigurationVariables& fresh_first_block(SynthesisTask& task, SatFormula& formula,
                                          std::vector<ConfigurationVariables>& blocks)
{
    // Emptying the formula kills every literal made before, which is why the block is initialised
    // and its constraints are emitted again below.
    formula.reset();
    while (blocks.empty())
        task.add_configuration_variables();
    // Bound only after the loop, because adding a block may move the vector's elements.
    ConfigurationVariables& block = blocks[0];
    block.init_for_stg(task.model(), formula, false);
    task.emit_configuration(block, GROUP_PERMANENT);
    return block;
}

// Entry j of the result belongs to support[j], and callers index by that. The group decides how
// long the literals' clauses live: a caller that renews the question group and goes on using the
// code must pass GROUP_PERMANENT. Both polarities are asked for because a code needs the zeros as
// well as the ones.
LiteralVector support_code(SynthesisTask& task, const std::vector<Signal*>& support,
                           ConfigurationVariables& block, int32_t group)
{
    LiteralVector code;
    for (const Signal* signal : support)
        code.push_back(task.signal_value_literal(signal, block, group, POLARITY_BOTH));
    return code;
}

// Renews the first two groups and gives the block its tables from before.
void renew_groups(SatFormula& formula, ConfigurationVariables& block,
                  const std::vector<std::vector<LiteralSlot>>& saved)
{
    // The tables go back together with the groups: a slot filled since the snapshot would name a
    // literal whose defining clauses went with the renewed group, and later encoding would reuse
    // it unconstrained.
    formula.renew_blocking_group();
    formula.renew_question_group();
    restore_literal_tables(block, saved);
}

// An event that was never given a literal counts as not in the configuration, so callers need not
// check for it.
bool literal_in_model(SatFormula& formula, const ConfigurationVariables& block, const StgEvent* e)
{
    Literal l = block.slot_tables[SLOT_EVENT][e->index].literal;
    return l != LIT_UNSET && formula.model_literal_value(l) == SAT_VALUE_TRUE;
}

// The codes over the support of a set of the signal's part's states: those
// states alone where the support lies within the part, else joined with
// the other parts' states.
void append_part_codes(const ReachableCodes& reachable, const BddHandle& set,
                       const std::vector<Signal*>& support, const Signal* signal, CodeOrder order,
                       CubeList& codes)
{
    reachable.append_codes(
        reachable.within_part(support, signal) ? set : kxbdd::bdd_and(set, reachable.states()),
        support, order, codes);
}

}  // namespace

// Takes the tables by value, so a caller may move its snapshot in or, like renew_groups, keep it.
void restore_literal_tables(ConfigurationVariables& block,
                            std::vector<std::vector<LiteralSlot>> saved)
{
    block.slot_tables = std::move(saved);
}

// Computes an event's sets on first use and keeps them by event index. A call for index 7 on a
// table of 3 grows it to 8, leaving the entries between unknown until asked for. Growth may move
// the entries, so use the returned reference before calling again for another event.
const SynthesisTask::EnablingSets& SynthesisTask::enabling_sets_of(StgEvent* e)
{
    if (e->index >= enabling_sets_.size())
        enabling_sets_.resize(static_cast<size_t>(e->index) + 1);
    EnablingSets& sets = enabling_sets_[e->index];
    if (!sets.known) {
        collect_enabling_sets(e, dummy_predicate_, sets.required, sets.excluded);
        sets.known = true;
    }
    return sets;
}

// Finds the current signal's region in the solver's present model and files the code accordingly.
// Walking the signal's events backwards, the first one that is either in the configuration or
// enabled decides. Thus with events a+ and a- both fired, a- is met first and gives quiescent at
// 0; with only a+ fired and a- enabled, the result is excited to fall. This needs signal_events_
// to list an event after those it follows.
void SynthesisTask::classify_state(const TernaryVector& cube)
{
    const Signal* signal = model().signals[current_signal_];
    const ConfigurationVariables& block = configurations()[0];
    const auto& events = signal_events_[current_signal_];
    // Stands if no event of the signal is fired or enabled: the signal then still holds its
    // initial value.
    SignalRegion region = signal->initial_value == VALUE_1 ? REGION_QR_PLUS : REGION_QR_MINUS;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        StgEvent* e = *it;
        const bool rising = e->sign == SIGN_PLUS;
        // A cutoff event is not consulted as fired, but it can still show below that the signal is
        // excited.
        if (!e->cutoff.is_cutoff() && literal_in_model(formula(), block, e)) {
            region = rising ? REGION_QR_PLUS : REGION_QR_MINUS;
            break;
        }
        const EnablingSets& sets = enabling_sets_of(e);
        const std::vector<StgEvent*>& required = sets.required;
        const std::vector<StgEvent*>& excluded = sets.excluded;
        bool enabled = true;
        // Enabled means that all required events are in the configuration and all excluded ones
        // are out of it; an event with both lists empty is enabled.
        for (const StgEvent* r : required)
            enabled = enabled && literal_in_model(formula(), block, r);
        for (const StgEvent* x : excluded)
            enabled = enabled && !literal_in_model(formula(), block, x);
        if (enabled) {
            region = rising ? REGION_ER_PLUS : REGION_ER_MINUS;
            break;
        }
    }
    bool on = false;
    switch (function_kind_) {
        case FUNCTION_SET:
            on = region == REGION_ER_PLUS;
            break;
        case FUNCTION_RESET:
            on = region == REGION_ER_MINUS;
            break;
        default:
            on = region == REGION_ER_PLUS || region == REGION_QR_PLUS;
            break;
    }
    (on ? on_cover_ : off_cover_).cubes.push_back(cube);
}

// Null when the set is switched off or could not be made. A failed object is kept, so the
// construction is tried once and not on every call.
const ReachableCodes* SynthesisTask::reachable_set()
{
    if (!use_reachable_codes_)
        return nullptr;
    if (!reachable_)
        reachable_ = std::make_unique<ReachableCodes>(model());
    return reachable_->made() ? reachable_.get() : nullptr;
}

// A null result sends the callers to the solver, which is the normal course for small functions.
const ReachableCodes* SynthesisTask::reachable_codes()
{
    // Few codes are found faster by the solver than the set is made.
    if (collected_codes_ < kCodesBeforeReachableSet)
        return nullptr;
    return reachable_set();
}

// A cache of one entry, keyed by the current signal. The reference stays the same object when the
// signal changes, so its contents are overwritten by the next call for another signal.
const SynthesisTask::StateSets& SynthesisTask::current_state_sets(const ReachableCodes& reachable)
{
    if (state_sets_.signal == current_signal_)
        return state_sets_;
    const Signal* signal = model().signals[current_signal_];
    const BddHandle& states = reachable.part_states(signal);
    const BddHandle rising = reachable.enabled(signal, SIGN_PLUS);
    const BddHandle falling = reachable.enabled(signal, SIGN_MINUS);
    // With neither direction enabled the present value decides: a quiet state at 1 goes to
    // qr_plus, one at 0 to qr_minus.
    const BddHandle quiet = kxbdd::bdd_not(kxbdd::bdd_or(rising, falling));
    const BddHandle value = reachable.value(signal);
    state_sets_.signal = current_signal_;
    state_sets_.er_plus = kxbdd::bdd_and(states, rising);
    state_sets_.er_minus = kxbdd::bdd_and(states, falling);
    state_sets_.qr_plus = kxbdd::bdd_and(states, kxbdd::bdd_and(quiet, value));
    state_sets_.qr_minus = kxbdd::bdd_and(states, kxbdd::bdd_and(quiet, kxbdd::bdd_not(value)));
    return state_sets_;
}

// False means that neither cover was touched, so the caller can run the solver from the start. On
// true the codes were appended to whatever the covers held.
bool SynthesisTask::collect_symbolic_sets(const std::vector<Signal*>& support)
{
    const ReachableCodes* reachable = reachable_codes();
    if (reachable == nullptr || support.size() > 64)
        return false;
    const StateSets& sets = current_state_sets(*reachable);
    const Signal* signal = model().signals[current_signal_];
    auto append = [&](const BddHandle& set, CubeList& codes) {
        append_part_codes(*reachable, set, support, signal, kEquationOrder, codes);
    };
    // The implied value is the one the signal has or is about to take, so a state at 0 that is
    // excited to rise counts as one.
    const BddHandle implied_one = kxbdd::bdd_or(sets.er_plus, sets.qr_plus);
    const BddHandle implied_zero = kxbdd::bdd_or(sets.er_minus, sets.qr_minus);
    // For SET, states quiescent at 1 enter neither cover and leave the equation free there; RESET
    // does the same with those quiescent at 0.
    switch (function_kind_) {
        case FUNCTION_SET:
            append(sets.er_plus, on_cover_);
            append(implied_zero, off_cover_);
            break;
        case FUNCTION_RESET:
            append(sets.er_minus, on_cover_);
            append(implied_one, off_cover_);
            break;
        default:
            append(implied_one, on_cover_);
            append(implied_zero, off_cover_);
            break;
    }
    return true;
}

void SynthesisTask::collect_next_state_sets(const std::vector<Signal*>& support)
{
    if (collect_symbolic_sets(support))
        return;
    codes_from_set_ = false;
    ConfigurationVariables& block = fresh_first_block(*this, formula(), configurations());
    // The question group is enough here, since the code serves a single enumeration.
    LiteralVector code = support_code(*this, support, block, formula().question_group());
    if (!run_stopped())
        enumerate_codes(*this, formula(), code, nullptr);
}

// Returns the codes as ER+, QR+, ER-, QR- and leaves their unions in on_cover_ and off_cover_,
// quiescent codes first on both paths. The solver path enumerates twice, first with the signal
// excited and then with it not excited, and classify_state splits each pass by implied value,
// which takes a function kind other than SET and RESET. A stopped run gives an empty quad and may
// leave the covers partly filled.
CoverQuad SynthesisTask::collect_region_covers(const std::vector<Signal*>& support)
{
    const Signal* signal = model().signals[current_signal_];
    const uint32_t n = static_cast<uint32_t>(support.size());
    if (const ReachableCodes* reachable = reachable_codes(); reachable && n <= 64) {
        const StateSets& sets = current_state_sets(*reachable);
        CubeList er_plus(n), qr_plus(n), er_minus(n), qr_minus(n);
        append_part_codes(*reachable, sets.er_plus, support, signal, kRegionOrder, er_plus);
        append_part_codes(*reachable, sets.qr_plus, support, signal, kRegionOrder, qr_plus);
        append_part_codes(*reachable, sets.er_minus, support, signal, kRegionOrder, er_minus);
        append_part_codes(*reachable, sets.qr_minus, support, signal, kRegionOrder, qr_minus);
        // Copied and not moved, because the same lists are returned below.
        on_cover_ = qr_plus;
        off_cover_ = qr_minus;
        on_cover_.cubes.insert(on_cover_.cubes.end(), er_plus.cubes.begin(), er_plus.cubes.end());
        off_cover_.cubes.insert(off_cover_.cubes.end(), er_minus.cubes.begin(),
                                er_minus.cubes.end());
        return CoverQuad(std::move(er_plus), std::move(qr_plus), std::move(er_minus),
                         std::move(qr_minus));
    }
    codes_from_set_ = false;
    ConfigurationVariables& block = fresh_first_block(*this, formula(), configurations());
    // Permanent, because both passes enumerate over this code and the question group is renewed
    // between them.
    LiteralVector code = support_code(*this, support, block, GROUP_PERMANENT);
    // Taken after the code literals, which must survive, and before the first pass adds its own.
    const auto saved = block.slot_tables;
    if (run_stopped())
        return CoverQuad();
    encode_excited_in(signal, FUNCTION_NEXT_STATE, block, formula().question_group());
    if (run_stopped())
        return CoverQuad();
    enumerate_codes(*this, formula(), code, nullptr);
    if (run_stopped())
        return CoverQuad();
    // In this pass each state is excited, so the ON codes are ER+ and the OFF codes ER-.
    CubeList er_plus = std::move(on_cover_);
    CubeList er_minus = std::move(off_cover_);
    // The lists were moved from, so they are made anew at width n before the second pass appends
    // to them.
    on_cover_ = CubeList(n);
    off_cover_ = CubeList(n);
    renew_groups(formula(), block, saved);
    encode_not_excited_in(signal, FUNCTION_NEXT_STATE, block, formula().question_group());
    if (run_stopped())
        return CoverQuad();
    enumerate_codes(*this, formula(), code, nullptr);
    if (run_stopped())
        return CoverQuad();
    CubeList qr_plus = on_cover_;
    CubeList qr_minus = off_cover_;
    on_cover_.cubes.insert(on_cover_.cubes.end(), er_plus.cubes.begin(), er_plus.cubes.end());
    off_cover_.cubes.insert(off_cover_.cubes.end(), er_minus.cubes.begin(), er_minus.cubes.end());
    return CoverQuad(std::move(er_plus), std::move(qr_plus), std::move(er_minus),
                     std::move(qr_minus));
}

// Fills the ON cover with the codes where the function's own transition is excited and the OFF
// cover with those where the signal's next value is the opposite. Without the reachable set this
// takes two enumerations over one code. A stop in between leaves the covers incomplete, so callers
// must test run_stopped() before using them.
void SynthesisTask::collect_gc_sets(const std::vector<Signal*>& support)
{
    if (collect_symbolic_sets(support))
        return;
    const Signal* signal = model().signals[current_signal_];
    ConfigurationVariables& block = fresh_first_block(*this, formula(), configurations());
    LiteralVector code = support_code(*this, support, block, GROUP_PERMANENT);
    const auto saved = block.slot_tables;
    encode_excited_in(signal, function_kind_, block, formula().question_group());
    if (run_stopped())
        return;
    enumerate_codes(*this, formula(), code, &on_cover_);
    if (run_stopped())
        return;
    renew_groups(formula(), block, saved);
    const bool set = function_kind_ == FUNCTION_SET;
    Literal next = encode_signal_literal_in_configuration(
        *this, block, signal, set ? POLARITY_NEGATIVE : POLARITY_POSITIVE,
        formula().question_group());
    // The flag negates the literal: SET asks for a next value of 0 and RESET for 1. States that
    // merely hold the function's value therefore satisfy neither question.
    formula().add_unit_clauses(1, &next, formula().question_group(), set);
    enumerate_codes(*this, formula(), code, &off_cover_);
}

// The pairs as a set (the exact cover solver sorts them and drops the
// duplicates that the enumeration finds): per support signal other than the
// current one, the codes of the quiescent states of the function's value in
// which that signal is excited, each with the code its firing reaches.
bool SynthesisTask::collect_symbolic_pairs(const std::vector<Signal*>& support)
{
    const ReachableCodes* reachable = reachable_codes();
    if (reachable == nullptr || support.size() > 64)
        return false;
    const Signal* signal = model().signals[current_signal_];
    const bool set = function_kind_ == FUNCTION_SET;
    const BddHandle value = reachable->value(signal);
    // Only the opposite direction has to be ruled out: a signal at 1 that cannot fall is
    // quiescent.
    const BddHandle quiet =
        kxbdd::bdd_not(reachable->enabled(signal, set ? SIGN_MINUS : SIGN_PLUS));
    const BddHandle& states = reachable->within_part(support, signal)
                                  ? reachable->part_states(signal)
                                  : reachable->states();
    const BddHandle region =
        kxbdd::bdd_and(states, kxbdd::bdd_and(set ? value : kxbdd::bdd_not(value), quiet));
    const uint32_t n = static_cast<uint32_t>(support.size());
    for (uint32_t j = 0; j < n; ++j) {
        if (support[j] == signal)
            continue;
        const BddHandle excited = kxbdd::bdd_or(reachable->enabled(support[j], SIGN_PLUS),
                                                reachable->enabled(support[j], SIGN_MINUS));
        CubeList codes(n);
        reachable->append_codes(region, excited, support, kEquationOrder, codes);
        for (TernaryVector& state : codes.cubes) {
            // The pair holds the code after firing first and the code before it second. With
            // support a, b, code 10 and b excited, fired becomes 11 and the pair is 11, 10. The
            // copy has to come before state is moved away.
            TernaryVector fired = state;
            fired.set(j, state.get(j) == 1 ? 0 : 1);
            constraint_pairs_.push_back(CubePair{std::move(fired), std::move(state)});
        }
    }
    // True even if no pair was found: the absence is then a result, and the solver need not look
    // again.
    return true;
}

// Adds the monotonicity pairs to the covers of collect_gc_sets. Where the set of states is not
// used, the solver looks for states in which the signal rests at the function's value and some
// support signal is excited, and each model yields one pair for each excited signal other than the
// current one.
void SynthesisTask::collect_standard_c_sets(const std::vector<Signal*>& support)
{
    collect_gc_sets(support);
    if (run_stopped() || collect_symbolic_pairs(support))
        return;
    const Signal* signal = model().signals[current_signal_];
    const bool set = function_kind_ == FUNCTION_SET;
    // Resets the formula again, so the blocking clauses of the cover enumerations cannot hide
    // states from this search.
    ConfigurationVariables& block = fresh_first_block(*this, formula(), configurations());
    const int32_t group = formula().question_group();
    LiteralVector code = support_code(*this, support, block, group);
    Literal value =
        signal_value_literal(signal, block, group, set ? POLARITY_POSITIVE : POLARITY_NEGATIVE);
    // Fixes the signal at 1 for SET and at 0 for RESET; with the opposite transition excluded
    // next, just the quiescent states of that value remain.
    formula().add_unit_clauses(1, &value, group, !set);
    encode_not_excited_in(signal, set ? FUNCTION_RESET : FUNCTION_SET, block, group);
    LiteralVector excited;
    for (const Signal* s : support)
        excited.push_back(cached_gate_literal(s, signal_events_[s->index], block, group,
                                              POLARITY_POSITIVE, dummy_predicate_));
    // A copy goes into the clause, so that excited[j] keeps matching support[j] whatever
    // normalising does to it. The clause demands at least one excited signal, as other states give
    // no pair.
    LiteralVector all = excited;
    formula().add_normalised_clause(all, group);
    const uint32_t n = static_cast<uint32_t>(support.size());
    // Each round adds a clause that its own model violates, so no model with the same code and the
    // same excited literals comes back.
    while (!run_stopped() && formula().solve()) {
        TernaryVector state(n);
        LiteralVector blocking;
        for (uint32_t j = 0; j < n; ++j) {
            // A position without a value in the model stays as constructed and is left out of the
            // clause, which then rules out both of its values.
            SatValue v = formula().model_literal_value(code[j]);
            if (v == SAT_VALUE_TRUE) {
                state.set(j, 1);
                blocking.push_back(code[j].negated());
            } else if (v == SAT_VALUE_FALSE) {
                state.set(j, 0);
                blocking.push_back(code[j]);
            }
        }
        for (uint32_t j = 0; j < n; ++j) {
            if (support[j] == signal)
                continue;
            SatValue v = formula().model_literal_value(excited[j]);
            if (v == SAT_VALUE_TRUE) {
                TernaryVector fired = state;
                fired.set(j, state.get(j) == 1 ? 0 : 1);
                // The state is copied here, since further excited signals of the same model pair
                // with it too.
                constraint_pairs_.push_back(CubePair{std::move(fired), state});
            } else if (v == SAT_VALUE_FALSE) {
                // Lets the same code return if another signal is excited in it. If code 10 was
                // found with only b's literal true, the clause still admits 10 once a's literal is
                // true, and b's pair may then be added a second time.
                blocking.push_back(excited[j]);
            }
        }
        formula().add_normalised_clause(blocking, formula().blocking_group());
    }
}
