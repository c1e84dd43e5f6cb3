// Direct matches of the complex-gate equations onto library gates, and the
// builders of gate-based candidates.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>

#include "logic/bdd_conversions.h"
#include "logic/gate_library.h"
#include "model/stg_check.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "synth/decomposition_helpers.h"
#include "synth/gate_setup.h"
#include "synth/logic_decomposition_task.h"
#include "synth/synthesis_solution.h"

namespace {

const std::string kStars(52, '*');

}  // namespace

// Sorts the functions within each class of interchangeable pins, so that matches which differ only
// by a swap of such pins give the same input vector. With the class {0, 2}, inputs (c, b, a)
// become (a, b, c) if a sorts before c; pin 1 keeps its function. The gate needs an entry in
// gate_symmetries_.
void LogicDecompositionTask::canonical_pin_order(GateId gate,
                                                 std::vector<BddHandle>& functions) const
{
    for (const std::vector<unsigned>& pin_class : gate_symmetries_.at(gate)) {
        std::vector<BddHandle> members;
        for (unsigned pin : pin_class)
            if (pin < functions.size())
                members.push_back(functions[pin]);
        std::stable_sort(members.begin(), members.end(), kxbdd::bdd_canonical_less);
        size_t k = 0;
        // This loop must skip the same pins as the collecting loop above, or k would run out of
        // step with members.
        for (unsigned pin : pin_class)
            if (pin < functions.size())
                functions[pin] = members[k++];
    }
}

// Builds the BDD bottom-up by recursion over the expression tree; AND starts from one and OR from
// zero, the neutral values of their folds.
BddHandle LogicDecompositionTask::expression_to_bdd(const LogicExpr& e) const
{
    switch (e.tag()) {
        case EXPR_CONST:
            return BddHandle::constant(std::get<bool>(e.value()));
        case EXPR_LITERAL: {
            const ExprLiteral& literal = std::get<ExprLiteral>(e.value());
            // The new signal has its own record outside the model's list, so its name is compared
            // before the model is searched.
            const Signal* signal = literal.name == new_signal_record().name
                                       ? &new_signal_record()
                                       : find_signal(model(), literal.name);
            // Equations name signals of the STG only.
            assert(signal != nullptr);
            // With assertions disabled, an unknown name reaches this point and yields the constant
            // false instead of a null dereference.
            if (signal == nullptr)
                return BddHandle::constant(false);
            BddHandle v = signal_variable(signal);
            return literal.negated ? bdd_not(v) : v;
        }
        case EXPR_AND: {
            // The fold needs a first operand; an empty product counts as one.
            assert(!std::get<ExprAnd>(e.value()).children.empty());
            BddHandle f = BddHandle::constant(true);
            for (const LogicExpr& child : std::get<ExprAnd>(e.value()).children)
                f = bdd_and(f, expression_to_bdd(child));
            return f;
        }
        case EXPR_OR: {
            // Likewise, an empty sum counts as zero.
            assert(!std::get<ExprOr>(e.value()).children.empty());
            BddHandle f = BddHandle::constant(false);
            for (const LogicExpr& child : std::get<ExprOr>(e.value()).children)
                f = bdd_or(f, expression_to_bdd(child));
            return f;
        }
    }
    return BddHandle::constant(false);
}

// Matches the cover twice, as given and with the target's own value filled in, and returns the
// better match. A match without a gate means that neither form fits a gate outside the excluded
// ones.
GateMatch LogicDecompositionTask::match_with_feedback(const BDDCover& cover, const Signal* target,
                                                      const std::vector<GateId>& excluded)
{
    const BddHandle x = signal_variable(target);
    const BddHandle not_x = bdd_not(x);
    // The parts are evaluated at the value the target has in them: er_plus and qr_minus at x = 0,
    // qr_plus and er_minus at x = 1. An er_plus of a AND NOT x thus becomes a, which can fit a
    // gate that has no pin for x.
    BDDCover feedback(bdd_cofactor(cover.er_plus, not_x), bdd_cofactor(cover.qr_plus, x),
                      bdd_cofactor(cover.er_minus, x), bdd_cofactor(cover.qr_minus, not_x));
    // A function that is just another signal, uncomplemented, needs only a wire, modelled as the
    // cheapest buffer. The target itself is ruled out as that signal. The excluded list is not
    // consulted here, yet the retry loop in gate_match_decomposition still ends, since
    // match_rejection accepts a match with a single input.
    for (const BDDCover* c : {&cover, static_cast<const BDDCover*>(&feedback)})
        if (library_.costs().cheapest_buffer && c->is_on_off() && is_literal(c->on()) &&
            !c->on().is_complemented() && !(c->on() == x) && c->off() == bdd_not(c->on())) {
            GateMatch wire(*library_.costs().cheapest_buffer);
            wire.input_functions.push_back(c->on());
            return wire;
        }
    GateMatch m = library_match(cover, excluded);
    // If filling in x changed no part, the second search would only repeat the first.
    if (!(feedback.er_plus == cover.er_plus) || !(feedback.qr_plus == cover.qr_plus) ||
        !(feedback.er_minus == cover.er_minus) || !(feedback.qr_minus == cover.qr_minus)) {
        GateMatch other = library_match(feedback, excluded);
        // On a full tie match_better answers false, so the match with x filled in wins.
        if (!match_better(m, other, library_))
            m = std::move(other);
    }
    return m;
}

// Returns the reason a match cannot be used, or null if it can. The texts complete the message in
// report_match_rejections, so they must read well after its colon. Matches with at most one input,
// a match without inputs included, are accepted at once.
const char* LogicDecompositionTask::match_rejection(const GateMatch& match,
                                                    const Signal* target) const
{
    if (match.input_functions.size() <= 1)
        return nullptr;
    const BddHandle x = signal_variable(target);
    for (const BddHandle& f : match.input_functions) {
        if (f.is_constant())
            return "every gate that matches it needs an input tied to a constant";
        // regular() drops the complement, so x and NOT x at an input are both caught. A match that
        // names no gate is treated like a sequential one.
        if (f.regular() == x && (!match.gate || library_.is_sequential(*match.gate)))
            return "every gate that matches it is a latch with the signal itself at an input";
    }
    return nullptr;
}

void LogicDecompositionTask::report_match_rejections()
{
    for (uint32_t k = model().outputs_begin; k < model().dummies_begin; ++k) {
        const Signal* signal = model().signals[k];
        // A kept reason is reported only if the signal still has no decomposition, as another kind
        // of decomposition may have succeeded since. The array starts at the first output: with
        // outputs_begin = 3, signal 5 is in slot 2.
        auto found = match_rejections_.find(signal->name);
        if (found != match_rejections_.end() &&
            decompositions_[k - model().outputs_begin].kind == UNINITIALISED)
            report_undecomposed("no usable gate for signal \"" + signal->name +
                                "\": " + found->second);
    }
}

// The variables of an alternative's triggers and context, in signal order.
std::vector<BddHandle> LogicDecompositionTask::alternative_variables(
    const SynthesisSolution& solution, const SynthesisAlternative& alternative) const
{
    std::vector<const Signal*> support;
    for (const std::string& name : solution.triggers)
        support.push_back(find_signal(model(), name));
    for (const std::string& name : alternative.context)
        support.push_back(find_signal(model(), name));
    // Triggers and context arrive as two separate runs of names; sorting by signal index merges
    // them into the single order in which the cover's variables are listed.
    std::stable_sort(support.begin(), support.end(),
                     [](const Signal* a, const Signal* b) { return a->index < b->index; });
    std::vector<BddHandle> vars;
    for (const Signal* s : support)
        vars.push_back(signal_variable(s));
    return vars;
}

// Tries to implement the signal directly by one library gate per alternative equation. Each
// alternative's covers become BDDs, matches are drawn until one passes match_rejection, and that
// one enters candidate_set_. At the end the signal's entry in match_rejections_ is renewed or
// dropped.
void LogicDecompositionTask::gate_match_decomposition(const SynthesisSolution& solution)
{
    current_signal_ = find_signal(model(), solution.name);
    bool usable = false;
    std::string rejection;
    for (const SynthesisAlternative& alternative : solution.alternatives) {
        print_verbose(4, [&] {
            return "\n\n\n\n\n" + kStars + "\nTrying to match: " + solution.name + " = " +
                   expr_to_equation(alternative.equation) + "\n" + kStars;
        });
        // Later builders such as match_as_decomposition read these members, so after the loop they
        // describe the last alternative, whether or not it matched.
        current_literal_count_ = alternative.cost;
        current_expression_ = alternative.equation;

        const std::vector<BddHandle> vars = alternative_variables(solution, alternative);
        const CoverQuad& q = alternative.covers;
        BDDCover cover(cover_to_bdd(q.er_plus, vars), cover_to_bdd(q.qr_plus, vars),
                       cover_to_bdd(q.er_minus, vars), cover_to_bdd(q.qr_minus, vars));

        GateMatch m = match_with_feedback(cover, current_signal_);
        // No gate fits at all, which is not a rejection, so no reason is recorded.
        if (!m.gate)
            continue;
        // A rejected match gives way to the next gate's. When none is left
        // the alternative gives no candidate, so that the other kinds of
        // decomposition are tried, and the reason is kept for the report.
        std::vector<GateId> rejected;
        GateMatch next = m;
        // Each round excludes one more gate. The loop also ends when no gate is left, provided
        // such a match has at most one input function, because match_rejection then returns null;
        // the gate must therefore be tested again afterwards.
        while (const char* reason = match_rejection(next, current_signal_)) {
            print_verbose(4, [&] { return "\nMatch rejected: " + next.to_string(library_); });
            // Only the reason for an alternative's first match is kept, and a later alternative
            // with rejections overwrites it.
            if (rejected.empty())
                rejection = reason;
            rejected.push_back(next.gate.value());
            next = match_with_feedback(cover, current_signal_, rejected);
        }
        if (!next.gate)
            continue;
        m = std::move(next);
        usable = true;
        print_verbose(4, "\nTrivially implementable by %s (perhaps, with inverters)",
                      library_.name(*m.gate).c_str());
        current_gate_ = m.gate;
        std::vector<BddHandle> inputs = m.input_functions;
        // With fewer than two inputs there is nothing to permute, and the gate is not looked up in
        // gate_symmetries_.
        if (inputs.size() >= 2)
            canonical_pin_order(*m.gate, inputs);
        candidate_set_.insert(make_bool_decomposition(current_signal_, alternative.cost,
                                                      m.output_inverted, inputs,
                                                      alternative.equation, m.gate));
    }
    // One usable alternative is enough to clear a reason left by an earlier call; so is a call in
    // which nothing was rejected.
    if (usable || rejection.empty())
        match_rejections_.erase(current_signal_->name);
    else
        match_rejections_[current_signal_->name] = rejection;
}

namespace {

// Reuses a ready match of a two-input function for the operands a and b. A complemented input
// function in the match means that the pin needs the inverse operand: if AND is matched by a NOR
// with both inputs complemented, the pins get NOT a and NOT b, and NOR of these is a AND b. The
// match must hold a gate.
Decomposition two_input_decomposition(const LogicDecompositionTask& task, const GateMatch& match,
                                      BddHandle a, BddHandle b)
{
    if (match.input_functions.size() > 0 && match.input_functions[0].is_complemented())
        a = bdd_not(a);
    if (match.input_functions.size() > 1 && match.input_functions[1].is_complemented())
        b = bdd_not(b);
    std::vector<BddHandle> functions{a, b};
    task.canonical_pin_order(match.gate.value(), functions);
    return make_bool_decomposition(task.decomposed_signal(), task.decomposed_literal_count(),
                                   match.output_inverted, functions, task.decomposed_expression(),
                                   match.gate);
}

}  // namespace

Decomposition LogicDecompositionTask::and2_decomposition(const BddHandle& a,
                                                         const BddHandle& b) const
{
    return two_input_decomposition(*this, and2_match_, a, b);
}

Decomposition LogicDecompositionTask::or2_decomposition(const BddHandle& a,
                                                        const BddHandle& b) const
{
    return two_input_decomposition(*this, or2_match_, a, b);
}

// Matches h, in which auxiliary variable 0 stands for g, and then puts g back at the pins. For h =
// $ OR c and g = a AND b, the inputs ($, c) become (a AND b, c). An empty Decomposition tells
// match_or_collapse that no gate fits.
Decomposition LogicDecompositionTask::match_as_decomposition(const BddHandle& g, const BddHandle& h)
{
    GateMatch m = match_with_feedback(BDDCover(h, bdd_not(h)), current_signal_);
    if (!m.gate)
        return Decomposition();
    const BddHandle dollar = aux_variable(0);
    const BddHandle not_dollar = bdd_not(dollar);
    std::vector<BddHandle> inputs;
    for (const BddHandle& f : m.input_functions)
        inputs.push_back(f == dollar ? g : f == not_dollar ? bdd_not(g) : f);
    // Must follow the substitution, since the order depends on the functions finally at the pins.
    canonical_pin_order(*m.gate, inputs);
    return make_bool_decomposition(current_signal_, current_literal_count_, m.output_inverted,
                                   inputs, current_expression_, m.gate);
}

Decomposition LogicDecompositionTask::match_or_collapse(const BddHandle& g, const BddHandle& h)
{
    Decomposition d = match_as_decomposition(g, h);
    if (d.kind != UNINITIALISED)
        return d;
    // Without a gate, h itself is kept as the function, with its support as the inputs and g in
    // the place of the auxiliary variable. There are no pin classes here, so the whole list is
    // sorted.
    std::vector<BddHandle> functions;
    for (const BddHandle& v : h.support_variables())
        functions.push_back(v == aux_variable(0) ? g : v);
    std::stable_sort(functions.begin(), functions.end(), kxbdd::bdd_canonical_less);
    return make_collapsed_decomposition(current_signal_, current_literal_count_, h, functions,
                                        current_expression_);
}
