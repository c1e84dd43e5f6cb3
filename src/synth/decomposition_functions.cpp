// BDDs over the task's signals as covers, expressions and equation texts;
// the literal helpers over the variable tables.
#include <algorithm>
#include <cassert>

#include "boolean/bdd_operations.h"
#include "boolean/sat_formula.h"
#include "logic/bdd_conversions.h"
#include "logic/cover_expression.h"
#include "logic/cover_operations.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "synth/decomposition_helpers.h"
#include "synth/decomposition_task_base.h"

// The cover comes out with columns in BDD support order; signals and columns are then both
// rearranged into the order of signal_support_less, so column i keeps belonging to signals[i].
void DecompositionTaskBase::function_to_cover(const BddHandle& f, CubeList& cover,
                                              std::vector<Signal*>& signals)
{
    std::vector<BddHandle> support;
    bdd_to_min_cover(f, cover, support);
    signals.clear();
    for (const BddHandle& v : support) {
        Signal* s = signal_of_variable(v.top_index());
        // A variable that is neither auxiliary 0 nor a registered signal has
        // no name to print.
        assert(s != nullptr);
        signals.push_back(s);
    }
    std::vector<uint32_t> order(signals.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts positions, not signals: the comparison looks into signals, which must stay in place
    // until the sort is done. For signals (c, a, b) to be ordered a, b, c, order becomes {1, 2,
    // 0}.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return signal_support_less(signals[a], signals[b]);
    });
    apply_permutation(signals, order);
    // A constant function has no support, so its cover has no columns to select and stays as it
    // is.
    if (!signals.empty()) {
        std::vector<int> columns(order.begin(), order.end());
        cover = cover_select_variables(std::move(cover), columns);
    }
}

// The names are gathered in column order, which is how cover_to_expression ties a column to its
// text.
LogicExpr DecompositionTaskBase::function_to_expression(const BddHandle& f)
{
    CubeList cover(0);
    std::vector<Signal*> signals;
    function_to_cover(f, cover, signals);
    std::vector<std::string> names;
    for (const Signal* s : signals)
        names.push_back(s != nullptr ? s->name : "?");
    return cover_to_expression(cover, &names);
}

std::string DecompositionTaskBase::function_to_text(const BddHandle& f)
{
    return expr_to_equation(function_to_expression(f));
}

// The support arrives by BDD variable index and is sorted into signal order, the same order
// function_to_cover uses.
std::vector<Signal*> DecompositionTaskBase::support_signals_of(const BddHandle& f)
{
    std::vector<Signal*> out;
    for (unsigned v : f.support_indices()) {
        Signal* s = signal_of_variable(v);
        assert(s != nullptr);
        if (s != nullptr)
            out.push_back(s);
    }
    std::sort(out.begin(), out.end(), signal_support_less);
    return out;
}

// Turns a list parallel to signals into a table indexed by BDD variable. With a on variable 4 and
// b on variable 2, literals {x, y} for {a, b} give map[4] = x and map[2] = y; the other entries
// stay LIT_UNSET.
LiteralVector DecompositionTaskBase::variable_literal_map(const std::vector<Signal*>& signals,
                                                          const LiteralVector& literals)
{
    assert(signals.size() == literals.size());
    LiteralVector map;
    // The larger of the two counts is taken so that the table covers both the registered signals
    // and the variables handed out so far.
    size_t n = std::max<size_t>(variable_signals_.size(), next_bdd_variable_);
    for (size_t i = 0; i < n; ++i)
        map.push_back(LIT_UNSET);
    for (size_t k = 0; k < signals.size(); ++k)
        map[signal_variable(signals[k]).top_index()] = literals[k];
    return map;
}

// Shorthand that adds the derivative to the task's own formula.
Literal DecompositionTaskBase::derivative_literal(const BddHandle& f, const Signal* s,
                                                  const std::vector<Signal*>& signals,
                                                  const LiteralVector& literals, int32_t group)
{
    return derivative_literal(f, s, signals, literals, group, formula());
}

Literal DecompositionTaskBase::derivative_literal(const BddHandle& f, const Signal* s,
                                                  const std::vector<Signal*>& signals,
                                                  const LiteralVector& literals, int32_t group,
                                                  SatFormula& target)
{
    // The Boolean difference is f with s = 0 XOR f with s = 1: true where a change of s alone
    // changes f. For f = ab + c and s = a it is (b + c) XOR c, that is b and not c, so s itself
    // drops out.
    BddHandle d = kxbdd::bdd_boolean_diff(f, signal_variable(s).top_index());
    LiteralVector map = variable_literal_map(signals, literals);
    Literal l = target.bdd_to_literal(d, map, group);
    print_verbose(7, [&] {
        return format_message("Derivative of %s wrt. %s is %s", function_to_text(f).c_str(),
                              s->name.c_str(), l.to_string().c_str());
    });
    return l;
}

// Result i belongs to support_signals_[i]. The literals given must follow that same order and
// number, which variable_literal_map asserts.
LiteralVector DecompositionTaskBase::support_derivative_literals(const LiteralVector& literals,
                                                                 int32_t group)
{
    LiteralVector out;
    for (const Signal* s : support_signals_)
        out.push_back(derivative_literal(subfunction_, s, support_signals_, literals, group));
    return out;
}
