#include "synth/decomposition_task_base.h"

#include <algorithm>
#include <numeric>

#include "logic/bdd_conversions.h"
#include "logic/cover_expression.h"
#include "logic/cover_operations.h"
#include "model/stg_check.h"

DecompositionTaskBase::DecompositionTaskBase(StgPrefix& prefix, const OptionMap& options)
    : ResolutionTaskBase("deco", prefix, options), new_signal("$1", SIGNAL_INTERNAL)
{
    new_signal.index = static_cast<uint32_t>(-1);
    for (unsigned k = 0; k < 8; ++k)
        aux_variables.push_back(BddHandle::variable(next_bdd_variable++));
    for (uint32_t i = 0; i < prefix.dummies_begin; ++i)
        register_signal(prefix.signals[i]);
}

DecompositionTaskBase::~DecompositionTaskBase() = default;

void DecompositionTaskBase::register_signal(Signal* signal)
{
    const unsigned variable = next_bdd_variable++;
    if (signal_variables.size() <= signal->index)
        signal_variables.resize(signal->index + 1);
    signal_variables[signal->index] = BddHandle::variable(variable);
    if (variable_signals.size() <= variable)
        variable_signals.resize(variable + 1, nullptr);
    variable_signals[variable] = signal;
}

void DecompositionTaskBase::apply_transformation(const ResolutionSolution& solution)
{
    ResolutionTaskBase::apply_transformation(solution);
    if (applied_insertions.empty())
        return;
    Signal* created = find_signal(model, applied_insertions.back());
    if (!created)
        return;
    // The STG renumbers its signals on insertion: the variables follow the
    // records, not the indices.
    std::vector<BddHandle> by_index(model.signals.size());
    for (unsigned v = 0; v < variable_signals.size(); ++v)
        if (const Signal* s = variable_signals[v])
            by_index[s->index] = BddHandle::variable(v);
    signal_variables = std::move(by_index);
    register_signal(created);
}

void DecompositionTaskBase::clear_candidate_caches()
{
    ResolutionTaskBase::clear_candidate_caches();
}

std::unique_ptr<SubfunctionInsertion> DecompositionTaskBase::insert_subfunction(const BddHandle& g,
                                                                                const Signal* target, bool local,
                                                                                const BddHandle& f)
{
    set_insertion_target(g, target, local, f);
    return nullptr;
}

void DecompositionTaskBase::set_insertion_target(const BddHandle& g, const Signal* target, bool local,
                                                 const BddHandle& f)
{
    subfunction = g.regular();
    target_signal = target;
    local_only = local;
    target_function = f;
    support_signals.clear();
    for (unsigned v : subfunction.support_indices())
        support_signals.push_back(v == aux_variables[0].top_index() ? &new_signal : variable_signals[v]);
    std::sort(support_signals.begin(), support_signals.end(),
              [](const Signal* a, const Signal* b) { return a->index < b->index; });
}

void DecompositionTaskBase::prune_insertion_cache() {}

bool DecompositionTaskBase::insertions_still_applicable(const std::vector<SignalInsertion>&) const
{
    return true;
}

void DecompositionTaskBase::function_to_cover(const BddHandle& f, CubeList& cover,
                                              std::vector<const Signal*>& signals) const
{
    std::vector<BddHandle> support;
    bdd_to_min_cover(f, cover, support);
    signals.clear();
    const unsigned dollar = aux_variables[0].top_index();
    for (const BddHandle& v : support) {
        unsigned index = v.top_index();
        signals.push_back(index == dollar ? &new_signal : variable_signals.at(index));
    }
    std::vector<int> order(signals.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return signals[a]->index < signals[b]->index; });
    std::vector<const Signal*> sorted;
    for (int k : order)
        sorted.push_back(signals[k]);
    signals = std::move(sorted);
    cover = cover_select_variables(std::move(cover), order);
}

LogicExpr DecompositionTaskBase::function_to_expression(const BddHandle& f) const
{
    CubeList cover;
    std::vector<const Signal*> signals;
    function_to_cover(f, cover, signals);
    std::vector<std::string> names;
    for (const Signal* s : signals)
        names.push_back(s->name);
    return cover_to_expression(cover, &names);
}

std::string DecompositionTaskBase::function_to_text(const BddHandle& f) const
{
    return expr_to_equation(function_to_expression(f));
}
