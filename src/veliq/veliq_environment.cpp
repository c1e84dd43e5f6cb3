/*
 * Evaluates predicates against a model before they are encoded: names are resolved, quantifiers
 * are unrolled over their sets, and what can be computed is folded. Each constructor fills the
 * outer scope with the model's sets; expand() then rewrites a tree in place, children first, with
 * evaluate() choosing the code for each kind of node. Binders call expand() again per domain
 * value, in a scope made for that value. Index lists by place, transition and signal are built on
 * first use and kept.
 */
#include "veliq/veliq_environment.h"

#include <algorithm>
#include <utility>

#include "model/conditions_by_place.h"
#include "model/configuration.h"
#include "model/stg_transition_utils.h"
#include "veliq/veliq_expand_internal.h"
#include "veliq/veliq_passes.h"

namespace {

template <class List>
std::vector<VeliqExpr> condition_values(const List& list)
{
    std::vector<VeliqExpr> out;
    for (const auto* c : list)
        out.push_back(make_veliq_condition(c));
    return out;
}
template <class List>
std::vector<VeliqExpr> event_values(const List& list)
{
    std::vector<VeliqExpr> out;
    for (const auto* e : list)
        out.push_back(make_veliq_event(e));
    return out;
}
template <class List>
std::vector<VeliqExpr> place_values(const List& list)
{
    std::vector<VeliqExpr> out;
    for (const auto* p : list)
        out.push_back(make_veliq_place(p));
    return out;
}
template <class List>
std::vector<VeliqExpr> transition_values(const List& list)
{
    std::vector<VeliqExpr> out;
    for (const auto* t : list)
        out.push_back(make_veliq_transition(t));
    return out;
}
std::vector<VeliqExpr> signal_values(const StgNet& net, uint32_t begin, uint32_t end)
{
    std::vector<VeliqExpr> out;
    for (uint32_t i = begin; i < end; ++i)
        out.push_back(make_veliq_signal(net.signals[i]));
    return out;
}

// Must list the same names as the signal sets in declare_stg_prefix_sets, so that each is declared
// whatever the model kind.
const char* const kSignalSetNames[] = {"SIGNALS",  "INPUTS", "OUTPUTS",
                                       "INTERNAL", "DUMMY",  "LOCAL"};

// The cut-offs come from the caller because the models mark them differently: prefix events answer
// is_cutoff(), while merged-process events have a field that is tested directly.
template <class Model>
void declare_net_sets(VeliqScope<VeliqExpr>& scope, const Model& model,
                      std::vector<VeliqExpr> cutoffs)
{
    scope.declare_set("CONDITIONS", condition_values(model.conditions));
    scope.declare_set("EVENTS", event_values(model.events));
    scope.declare_set("CUTOFFS", std::move(cutoffs));
    scope.declare_set("PLACES", place_values(model.places));
    scope.declare_set("TRANSITIONS", transition_values(model.transitions));
}

// Binds the signal set names to fails rather than leaving them undeclared, so that INPUTS on a
// plain net gives "Can refer to signals only in STGs: INPUTS".
void declare_signal_fails(VeliqScope<VeliqExpr>& scope)
{
    for (const char* name : kSignalSetNames)
        scope.declare(name,
                      make_veliq_fail(std::string("Can refer to signals only in STGs: ") + name));
}

template <class List>
std::vector<std::vector<uint32_t>> to_indices(const List& lists)
{
    std::vector<std::vector<uint32_t>> out(lists.size());
    for (size_t i = 0; i < lists.size(); ++i)
        for (const auto* r : lists[i])
            out[i].push_back(r->index);
    return out;
}

// Cut-off events are included. The lists are sized by transition first, so a transition without
// events keeps its position with an empty list.
template <class Model>
auto model_events_by_transition(const Model& model)
{
    std::vector<std::vector<typename Model::EventType*>> lists(model.transitions.size());
    for (auto* e : model.events)
        lists[e->transition->index].push_back(e);
    return lists;
}

}  // namespace

std::vector<std::vector<Event*>> pn_prefix_events_by_transition(const PnPrefix& prefix)
{
    return model_events_by_transition(prefix);
}
std::vector<std::vector<MpEvent*>> pn_merged_events_by_transition(const PnMergedProcess& process)
{
    return model_events_by_transition(process);
}

// The environment keeps a pointer to the model, so the model must outlive it; kind_ records which
// of the model pointers is set.
VeliqEnvironment::VeliqEnvironment(const PnPrefix& prefix)
    : kind_(VELIQ_MODEL_PN_PREFIX), pn_prefix_(&prefix)
{
    declare_pn_prefix_sets(prefix);
}
VeliqEnvironment::VeliqEnvironment(const StgPrefix& prefix)
    : kind_(VELIQ_MODEL_STG_PREFIX), stg_prefix_(&prefix)
{
    declare_stg_prefix_sets(prefix);
}
VeliqEnvironment::VeliqEnvironment(const PnMergedProcess& process)
    : kind_(VELIQ_MODEL_PN_MERGED), pn_merged_(&process)
{
    declare_pn_merged_sets(process);
}

// Closes the scope that the declare function opened after adding the model's sets.
VeliqEnvironment::~VeliqEnvironment()
{
    scope.close_scope();
}

void VeliqEnvironment::declare_pn_prefix_sets(const PnPrefix& prefix)
{
    std::vector<VeliqExpr> cutoffs;
    for (const Event* e : prefix.events)
        if (e->cutoff.is_cutoff())
            cutoffs.push_back(make_veliq_event(e));
    declare_net_sets(scope, prefix, std::move(cutoffs));
    declare_signal_fails(scope);
    scope.open_scope();
}

void VeliqEnvironment::declare_stg_prefix_sets(const StgPrefix& prefix)
{
    std::vector<VeliqExpr> cutoffs;
    for (const StgEvent* e : prefix.events)
        if (e->cutoff.is_cutoff())
            cutoffs.push_back(make_veliq_event(e));
    declare_net_sets(scope, prefix, std::move(cutoffs));
    // Signals lie in the order inputs, outputs, internals, dummies, and the three begin fields
    // mark the borders. With borders 2, 3, 5 and n = 6, INPUTS is 0 to 1, OUTPUTS 2, INTERNAL 3 to
    // 4, DUMMY 5, and LOCAL, which joins outputs and internals, 2 to 4.
    uint32_t n = static_cast<uint32_t>(prefix.signals.size());
    scope.declare_set("SIGNALS", signal_values(prefix, 0, n));
    scope.declare_set("INPUTS", signal_values(prefix, 0, prefix.outputs_begin));
    scope.declare_set("OUTPUTS",
                      signal_values(prefix, prefix.outputs_begin, prefix.internals_begin));
    scope.declare_set("INTERNAL",
                      signal_values(prefix, prefix.internals_begin, prefix.dummies_begin));
    scope.declare_set("DUMMY", signal_values(prefix, prefix.dummies_begin, n));
    scope.declare_set("LOCAL", signal_values(prefix, prefix.outputs_begin, prefix.dummies_begin));
    scope.open_scope();
}

void VeliqEnvironment::declare_pn_merged_sets(const PnMergedProcess& process)
{
    std::vector<VeliqExpr> cutoffs;
    for (const MpEvent* e : process.events)
        if (e->cutoff)
            cutoffs.push_back(make_veliq_event(e));
    declare_net_sets(scope, process, std::move(cutoffs));
    declare_signal_fails(scope);
    scope.open_scope();
}

// Built at the first call and kept, so later changes to the model would not show in it.
const std::vector<std::vector<uint32_t>>& VeliqEnvironment::conditions_by_place()
{
    if (!conditions_built_) {
        switch (kind_) {
            case VELIQ_MODEL_PN_PREFIX:
                conditions_by_place_cache_ =
                    to_indices(pn_prefix_conditions_by_place(*pn_prefix_, true));
                break;
            case VELIQ_MODEL_STG_PREFIX:
                conditions_by_place_cache_ =
                    to_indices(stg_conditions_by_place(*stg_prefix_, true));
                break;
            case VELIQ_MODEL_PN_MERGED:
                conditions_by_place_cache_ =
                    to_indices(pn_merged_conditions_by_place(*pn_merged_, true));
                break;
        }
        conditions_built_ = true;
    }
    return conditions_by_place_cache_;
}

const std::vector<std::vector<uint32_t>>& VeliqEnvironment::events_by_transition()
{
    if (!events_built_) {
        switch (kind_) {
            case VELIQ_MODEL_PN_PREFIX:
                events_by_transition_cache_ =
                    to_indices(pn_prefix_events_by_transition(*pn_prefix_));
                break;
            case VELIQ_MODEL_STG_PREFIX:
                // The leading :: is needed, since the member of the same name hides the free
                // function here.
                events_by_transition_cache_ =
                    to_indices(::events_by_transition(*stg_prefix_, true));
                break;
            case VELIQ_MODEL_PN_MERGED:
                events_by_transition_cache_ =
                    to_indices(pn_merged_events_by_transition(*pn_merged_));
                break;
        }
        events_built_ = true;
    }
    return events_by_transition_cache_;
}

// For a model without signals the list stays empty and the built flag unset.
const std::vector<std::vector<uint32_t>>& VeliqEnvironment::transitions_by_signal()
{
    if (!transitions_built_ && stg_prefix_ != nullptr) {
        transitions_by_signal_cache_ = to_indices(::transitions_by_signal(*stg_prefix_, true));
        transitions_built_ = true;
    }
    return transitions_by_signal_cache_;
}

namespace {

// Left-deep chains of one of &, | and ^ deeper than this are spliced into
// one operand list before expanding, so that long chains need no deep
// recursion; the operands keep their order, which keeps evaluation order,
// laziness and the fail messages.
constexpr size_t kChainSpliceDepth = 1000;

bool is_chain_kind(VeliqExprKind k)
{
    return k == VELIQ_AND || k == VELIQ_OR || k == VELIQ_XOR;
}

// Counts the nodes of one kind down the first operands and rebuilds e as one list when there are
// enough: a binary chain of 1001 operands has depth 1000 and is spliced, one of 1000 operands is
// left alone.
void splice_deep_chain(VeliqExpr& e)
{
    VeliqExprKind kind = e.kind();
    if (!is_chain_kind(kind))
        return;
    size_t depth = 0;
    const VeliqExpr* walk = &e;
    while (walk->kind() == kind && !walk->list()->operands.empty()) {
        walk = &walk->list()->operands[0];
        ++depth;
    }
    if (depth < kChainSpliceDepth)
        return;
    // Tails are gathered from the outside in and appended in reverse. For ((a & b) & c) & d they
    // are [d] and [c], the innermost list gives a, b, and the result is a, b, c, d.
    std::vector<std::vector<VeliqExpr>> tails;
    VeliqExpr cur = std::move(e);
    while (!cur.list()->operands.empty() && cur.list()->operands[0].kind() == kind) {
        std::vector<VeliqExpr>& ops = cur.list()->operands;
        tails.emplace_back(std::make_move_iterator(ops.begin() + 1),
                           std::make_move_iterator(ops.end()));
        // The operand sits inside the node held by cur, so it is moved to a local before cur is
        // overwritten.
        VeliqExpr next = std::move(ops[0]);
        cur = std::move(next);
    }
    std::vector<VeliqExpr> ops = std::move(cur.list()->operands);
    for (size_t i = tails.size(); i-- > 0;)
        for (VeliqExpr& x : tails[i])
            ops.push_back(std::move(x));
    e = make_veliq_list(kind, std::move(ops));
}

}  // namespace

// Each node's first eager child is expanded before its other eager
// children and before the node itself. The line of first children from `e`
// down is walked in a loop and finished bottom-up, so that left-deep chains
// of any operator need no recursion per operand; the order of the steps is
// that of a plain recursive descent.
void VeliqEnvironment::expand(VeliqExpr& e)
{
    struct Pending {
        VeliqExpr* node;
        std::vector<VeliqExpr*> later;  // the eager children after the first
    };
    std::vector<Pending> line;
    std::vector<VeliqExpr*> eager;
    VeliqExpr* x = &e;
    for (;;) {
        // Must come before the children are collected, as it may replace the operand list that the
        // collected pointers lead into.
        splice_deep_chain(*x);
        eager.clear();
        veliq_pre_expand_children(*x, [&eager](VeliqExpr& child) { eager.push_back(&child); });
        if (eager.empty())
            break;
        line.push_back({x, std::vector<VeliqExpr*>(eager.begin() + 1, eager.end())});
        x = eager[0];
    }
    // x is now the bottom node, without eager children. For (a + b) + c the order is a, b, a + b,
    // c, and the whole sum last.
    veliq_propagate_fail(*x);
    evaluate_node(*x);
    for (size_t i = line.size(); i-- > 0;) {
        Pending& p = line[i];
        // These recurse, so nesting through later children still costs stack.
        for (VeliqExpr* child : p.later)
            expand(*child);
        veliq_propagate_fail(*p.node);
        evaluate_node(*p.node);
    }
}

void VeliqEnvironment::evaluate_node(VeliqExpr& e)
{
    // Evaluating a binder comes back here through expand, so the node in work is saved and put
    // back.
    VeliqExpr* saved = current;
    current = &e;
    evaluate(e);
    current = saved;
}

void VeliqEnvironment::evaluate(VeliqExpr& e)
{
    // The tests rely on the order of the enumerators, and their own order matters too: the binder
    // kinds, from VELIQ_FORALL up, must be caught before the open-ended last test. Kinds that
    // match no test are left as they are.
    VeliqExprKind kind = e.kind();
    if (kind == VELIQ_VARIABLE || kind == VELIQ_LIST || kind >= VELIQ_FORALL)
        veliq_evaluate_binding(*this, e);
    else if (kind == VELIQ_NOT || kind == VELIQ_NEGATE ||
             (kind >= VELIQ_IMPLIES && kind <= VELIQ_THRESHOLD_LIST))
        veliq_evaluate_operator(*this, e);
    else if (kind >= VELIQ_STATE)
        veliq_evaluate_model_node(*this, e);
}

// Binders and bindings.

void veliq_make_set(std::vector<VeliqExpr>& values)
{
    // After sorting, equal values are neighbours, so a value not greater than the last one kept is
    // a duplicate: 3, 1, 3 sorts to 1, 3, 3 and shrinks to 1, 3.
    std::stable_sort(values.begin(), values.end(),
                     [](const VeliqExpr& a, const VeliqExpr& b) { return veliq_value_less(a, b); });
    size_t kept = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (kept > 0 && !veliq_value_less(values[kept - 1], values[i]))
            continue;
        if (kept != i)
            values[kept] = std::move(values[i]);
        ++kept;
    }
    values.resize(kept);
}

namespace {

// Pointers into the binder node, valid until that node is overwritten; k is null unless the binder
// is a threshold.
struct BinderParts {
    const VeliqExpr* variable;
    const VeliqExpr* domain;
    const VeliqExpr* condition;
    const VeliqExpr* body;
    const VeliqExpr* k = nullptr;
};

BinderParts binder_parts(const VeliqExpr& e)
{
    if (const VeliqThresholdBinderNode* t = e.threshold_binder())
        return {&t->variable, &t->domain, &t->condition, &t->body, &t->k};
    const VeliqBinderNode* b = e.binder();
    return {&b->variable, &b->domain, &b->condition, &b->body};
}

// Unrolls the quantifier into one instance per domain value: condition and body for exists,
// condition implies body for forall. Under exists, instances false, x, y give OR(x, y), while
// false, x, true give plain true, since a deciding constant ends the loop and drops what was kept.
void evaluate_exists_forall(VeliqEnvironment& env, VeliqExpr& e)
{
    bool exists = e.kind() == VELIQ_EXISTS;
    BinderParts parts = binder_parts(e);
    const std::string name = parts.variable->text();
    const std::vector<VeliqExpr>& domain = parts.domain->list()->operands;
    std::vector<VeliqExpr> kept;
    for (size_t i = 0; i < domain.size(); ++i) {
        VeliqExpr instance;
        {
            VeliqScopeGuard guard(env.scope);
            env.scope.declare(name, VeliqExpr(domain[i]));
            // Built from copies, because expand rewrites its argument in place and the next value
            // needs the original condition and body.
            instance =
                exists ? make_veliq_and_pair(VeliqExpr(*parts.condition), VeliqExpr(*parts.body))
                       : make_veliq_implies(VeliqExpr(*parts.condition), VeliqExpr(*parts.body));
            env.expand(instance);
        }
        if (instance.kind() == VELIQ_BOOL) {
            if (instance.boolean() == exists) {
                e = make_veliq_bool(exists);
                return;
            }
            continue;
        }
        // A fail passes unchanged only while the earlier instances were all neutral constants;
        // after one that is still open, it goes through veliq_non_static_fail.
        if (instance.kind() == VELIQ_FAIL) {
            if (kept.empty())
                e = std::move(instance);
            else
                e = veliq_non_static_fail(instance);
            return;
        }
        kept.push_back(std::move(instance));
    }
    e = make_veliq_list(exists ? VELIQ_OR : VELIQ_AND, std::move(kept));
    env.evaluate_node(e);
}

// Collects the bodies whose condition is not false. No single value decides the result, so only a
// fail ends the loop early. With conditions true, false and c, the list becomes body1, c & body3.
void evaluate_collecting_binder(VeliqEnvironment& env, VeliqExpr& e)
{
    VeliqExprKind kind = e.kind();
    BinderParts parts = binder_parts(e);
    const std::string name = parts.variable->text();
    const std::vector<VeliqExpr>& domain = parts.domain->list()->operands;
    std::vector<VeliqExpr> kept;
    for (size_t i = 0; i < domain.size(); ++i) {
        VeliqScopeGuard guard(env.scope);
        env.scope.declare(name, VeliqExpr(domain[i]));
        // The condition is expanded first, so a body that it rules out is not evaluated and cannot
        // cause a fail.
        VeliqExpr condition(*parts.condition);
        env.expand(condition);
        if (condition.kind() == VELIQ_FAIL) {
            e = std::move(condition);
            return;
        }
        if (condition.kind() == VELIQ_BOOL && !condition.boolean())
            continue;
        VeliqExpr body(*parts.body);
        env.expand(body);
        if (body.kind() == VELIQ_FAIL) {
            e = std::move(body);
            return;
        }
        if (condition.kind() == VELIQ_BOOL)
            kept.push_back(std::move(body));
        else
            kept.push_back(make_veliq_and_pair(std::move(condition), std::move(body)));
    }
    if (kind == VELIQ_XORSUM) {
        e = make_veliq_list(VELIQ_XOR, std::move(kept));
    } else if (kind == VELIQ_THRESHOLD) {
        VeliqExpr k(*parts.k);
        e = make_veliq_threshold_list(std::move(k), std::move(kept));
    } else {
        // Becomes a VELIQ_LIST, which the evaluation below sorts and rids of duplicates.
        e = make_veliq_list(std::move(kept));
    }
    env.evaluate_node(e);
}

// The let disappears once its variable no longer occurs free in the expanded body; otherwise the
// node stays, and the encoder resolves the variable through its own bindings.
void evaluate_let(VeliqEnvironment& env, VeliqExpr& e)
{
    VeliqTernaryNode* t = e.ternary();
    const std::string name = t->first.text();
    VeliqScopeGuard guard(env.scope);
    env.scope.declare(name, VeliqExpr(t->second));
    env.expand(t->third);
    if (!veliq_occurs_free(name, t->third)) {
        // Moved out first, as assigning to e gives up the node that holds the body.
        VeliqExpr body = std::move(t->third);
        e = std::move(body);
    }
}

}  // namespace

void veliq_evaluate_binding(VeliqEnvironment& env, VeliqExpr& e)
{
    switch (e.kind()) {
        case VELIQ_VARIABLE: {
            const VeliqExpr* value = env.scope.innermost(e.text());
            if (value == nullptr)
                return;
            // Only a static value replaces the variable; any other stays behind its name. A name
            // without a declaration was left as it is above.
            VeliqStaticScope statics;
            if (veliq_is_static(statics, *value))
                e = VeliqExpr(*value);
            return;
        }
        case VELIQ_LIST:
            veliq_make_set(e.list()->operands);
            return;
        case VELIQ_FORALL:
        case VELIQ_EXISTS:
            evaluate_exists_forall(env, e);
            return;
        case VELIQ_XORSUM:
        case VELIQ_THRESHOLD:
        case VELIQ_GATHER:
            evaluate_collecting_binder(env, e);
            return;
        case VELIQ_LET:
            evaluate_let(env, e);
            return;
        default:
            return;
    }
}
