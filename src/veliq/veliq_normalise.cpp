#include "veliq/veliq_normalise.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

#include "veliq/veliq_scope.h"

namespace {

// Bindings: a value node of the tree to substitute, or null for a let
// variable that stays. The walk keeps its own stack of pending steps, so
// long chains and deep trees need no deep recursion; the steps run in the
// order a recursive descent would take them.
class Normaliser {
public:
    void normalise(VeliqExpr& root);

private:
    enum Step : uint8_t {
        NORMALISE,        // normalise the slot
        FINISH_LIST,      // operands done: flatten
        FINISH_XOR,       // operands done: flatten, cancel negations
        LET_VALUE_DONE,   // the let's value done: bind and go into the body
        LET_SUBSTITUTED,  // body done with the value substituted
        LET_KEPT,         // body done with the variable kept
    };
    struct Task {
        Step step;
        VeliqExpr* slot;
        // The kind of the list whose first operand the slot is (the list
        // splices the slot's operands into itself when the slot ends up of the
        // same kind), or kVeliqKindCount.
        VeliqExprKind chain = static_cast<VeliqExprKind>(kVeliqKindCount);
    };
    // The operands of a finished list that its parent list of the same kind
    // is about to splice in, kept in a deque: splicing a left-deep chain then
    // costs nothing per level for the operands already spliced.
    struct ChainOperands {
        const VeliqListNode* owner;
        std::deque<VeliqExpr> operands;
    };

    void start(VeliqExpr& slot, VeliqExprKind chain);
    void finish_list(VeliqExpr& slot, VeliqExprKind chain);
    void let_value_done(VeliqExpr& slot);
    void let_substituted(VeliqExpr& slot);
    void let_kept(VeliqExpr& slot);
    void push(Step step, VeliqExpr& slot,
              VeliqExprKind chain = static_cast<VeliqExprKind>(kVeliqKindCount))
    {
        tasks_.push_back({step, &slot, chain});
    }
    // Queues the operands so that the first one is normalised first.
    void push_operands(std::vector<VeliqExpr>& ops, VeliqExprKind kind)
    {
        for (size_t i = ops.size(); i-- > 0;)
            push(NORMALISE, ops[i], i == 0 ? kind : static_cast<VeliqExprKind>(kVeliqKindCount));
    }
    const VeliqExpr* bound_value(const VeliqExpr& variable) const
    {
        const VeliqExpr* const* v = scope_.innermost(variable.text());
        return v == nullptr ? nullptr : *v;
    }

    VeliqScope<const VeliqExpr*> scope_;
    std::vector<Task> tasks_;
    std::vector<ChainOperands> chains_;
};

VeliqExpr make_not(VeliqExpr x)
{
    return make_veliq_unary(VELIQ_NOT, std::move(x));
}

// Splices operands of the list's own kind into it.
void flatten(VeliqExpr& node)
{
    VeliqExprKind kind = node.kind();
    std::vector<VeliqExpr>& ops = node.list()->operands;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind() != kind)
            continue;
        std::vector<VeliqExpr> inner = std::move(ops[i].list()->operands);
        if (inner.empty()) {
            ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
            continue;
        }
        VeliqExpr last = std::move(inner.back());
        inner.pop_back();
        ops[i] = std::move(last);
        size_t needed = ops.size() + inner.size();
        if (ops.capacity() < needed)
            ops.reserve(std::max(needed, 2 * ops.capacity()));
        for (VeliqExpr& c : inner)
            ops.push_back(std::move(c));
    }
}

// Of an XOR's negated operands an even number, the first ones, lose their
// negation: an odd number keeps one, on the last negated operand.
template <class Seq>
void cancel_negations(Seq& ops)
{
    size_t m = 0;
    for (const VeliqExpr& o : ops)
        m += o.kind() == VELIQ_NOT;
    if (m < 2)
        return;
    m -= m % 2;
    for (size_t i = 0; i < ops.size() && m > 0; ++i) {
        if (ops[i].kind() != VELIQ_NOT)
            continue;
        VeliqExpr inner = std::move(ops[i].unary()->operand);
        ops[i] = std::move(inner);
        --m;
    }
}

// The slot holds ~x: pushes the negation one level down.
void negate_into(VeliqExpr& slot)
{
    VeliqExpr x = std::move(slot.unary()->operand);
    // ~~y is y; a run of negations is walked in a loop.
    while (x.kind() == VELIQ_NOT) {
        VeliqExpr y = std::move(x.unary()->operand);
        slot = std::move(y);
        if (slot.kind() != VELIQ_NOT)
            return;
        x = std::move(slot.unary()->operand);
    }
    switch (x.kind()) {
        case VELIQ_IF: {
            VeliqTernaryNode* t = x.ternary();
            slot = make_veliq_if(std::move(t->first), make_not(std::move(t->second)),
                                 make_not(std::move(t->third)));
            return;
        }
        case VELIQ_AND:
        case VELIQ_OR: {
            std::vector<VeliqExpr> ops;
            for (VeliqExpr& o : x.list()->operands)
                ops.push_back(make_not(std::move(o)));
            slot = make_veliq_list(x.kind() == VELIQ_AND ? VELIQ_OR : VELIQ_AND, std::move(ops));
            return;
        }
        case VELIQ_XOR: {
            std::vector<VeliqExpr> ops = std::move(x.list()->operands);
            if (!ops.empty())
                ops[0] = make_not(std::move(ops[0]));
            slot = make_veliq_list(VELIQ_XOR, std::move(ops));
            return;
        }
        case VELIQ_THRESHOLD_LIST: {
            VeliqThresholdListNode* t = x.threshold_list();
            int64_t n = static_cast<int64_t>(t->operands.size());
            int64_t k = n - t->k.number() + 1;
            std::vector<VeliqExpr> ops;
            for (VeliqExpr& o : t->operands)
                ops.push_back(make_not(std::move(o)));
            slot = make_veliq_threshold_list(make_veliq_number(static_cast<int32_t>(k)),
                                             std::move(ops));
            return;
        }
        case VELIQ_LET: {
            VeliqTernaryNode* t = x.ternary();
            slot = make_veliq_let(std::move(t->first), std::move(t->second),
                                  make_not(std::move(t->third)));
            return;
        }
        default:
            slot.unary()->operand = std::move(x);
            return;
    }
}

// Whether a let in `e` binds `name` again.
bool rebinds(const VeliqExpr& e, const std::string& name)
{
    std::vector<const VeliqExpr*> stack{&e};
    std::vector<const VeliqExpr*> children;
    while (!stack.empty()) {
        const VeliqExpr* x = stack.back();
        stack.pop_back();
        if (x->kind() == VELIQ_LET && x->ternary()->first.text() == name)
            return true;
        children.clear();
        x->children(children);
        stack.insert(stack.end(), children.begin(), children.end());
    }
    return false;
}

// The variable that a variable or negated variable names.
const VeliqExpr* named_variable(const VeliqExpr& value)
{
    const VeliqExpr* v = value.kind() == VELIQ_NOT ? &value.unary()->operand : &value;
    return v->kind() == VELIQ_VARIABLE ? v : nullptr;
}

void Normaliser::normalise(VeliqExpr& root)
{
    push(NORMALISE, root);
    while (!tasks_.empty()) {
        Task task = tasks_.back();
        tasks_.pop_back();
        VeliqExpr& slot = *task.slot;
        switch (task.step) {
            case NORMALISE:
                start(slot, task.chain);
                break;
            case FINISH_LIST:
            case FINISH_XOR:
                finish_list(slot, task.chain);
                break;
            case LET_VALUE_DONE:
                let_value_done(slot);
                break;
            case LET_SUBSTITUTED:
                let_substituted(slot);
                break;
            case LET_KEPT:
                let_kept(slot);
                break;
        }
    }
}

void Normaliser::start(VeliqExpr& slot, VeliqExprKind chain)
{
    switch (slot.kind()) {
        case VELIQ_VARIABLE: {
            if (const VeliqExpr* v = bound_value(slot))
                slot = VeliqExpr(*v);
            return;
        }
        case VELIQ_NOT: {
            VeliqExpr& x = slot.unary()->operand;
            if (x.kind() == VELIQ_VARIABLE)
                if (const VeliqExpr* v = bound_value(x))
                    x = VeliqExpr(*v);
            negate_into(slot);
            if (slot.kind() != VELIQ_NOT)
                push(NORMALISE, slot, chain);
            return;
        }
        case VELIQ_IF: {
            VeliqTernaryNode* t = slot.ternary();
            push(NORMALISE, t->third);
            push(NORMALISE, t->second);
            push(NORMALISE, t->first);
            return;
        }
        case VELIQ_AND:
        case VELIQ_OR:
        case VELIQ_LIST:
            push(FINISH_LIST, slot, chain);
            push_operands(slot.list()->operands, slot.kind());
            return;
        case VELIQ_XOR:
            push(FINISH_XOR, slot, chain);
            push_operands(slot.list()->operands, slot.kind());
            return;
        case VELIQ_THRESHOLD_LIST:
            push_operands(slot.threshold_list()->operands,
                          static_cast<VeliqExprKind>(kVeliqKindCount));
            return;
        case VELIQ_LET:
            push(LET_VALUE_DONE, slot);
            push(NORMALISE, slot.ternary()->second);
            return;
        default:
            return;
    }
}

// Flattens the finished list (and, for an XOR, cancels negations). When the
// first operand's operands wait in the deque on top of `chains_`, they are
// spliced there: the walk of `flatten` puts the first operand's last
// operand first, then the list's other operands, then the rest of the first
// operand's; only the list's other operands can be lists of its kind. When
// the list is itself the first operand of a list of its kind, its operands
// go to a deque for that list.
void Normaliser::finish_list(VeliqExpr& slot, VeliqExprKind chain)
{
    VeliqExprKind kind = slot.kind();
    std::vector<VeliqExpr>& ops = slot.list()->operands;
    bool spliced = !ops.empty() && ops[0].kind() == kind && !chains_.empty() &&
                   chains_.back().owner == ops[0].list();
    if (spliced && chains_.back().operands.empty()) {
        chains_.pop_back();  // an empty first operand: flatten drops it
        spliced = false;
    }
    if (!spliced) {
        flatten(slot);
        if (kind == VELIQ_XOR)
            cancel_negations(ops);
        if (chain == kind) {
            chains_.push_back(
                {slot.list(), std::deque<VeliqExpr>(std::make_move_iterator(ops.begin()),
                                                    std::make_move_iterator(ops.end()))});
            ops.clear();
        }
        return;
    }
    std::deque<VeliqExpr> d = std::move(chains_.back().operands);
    chains_.pop_back();
    VeliqExpr last = std::move(d.back());
    d.pop_back();
    size_t others = ops.size() - 1;
    for (size_t i = ops.size(); i-- > 1;)
        d.push_front(std::move(ops[i]));
    d.push_front(std::move(last));
    ops.clear();
    for (size_t seen = 0, i = 1; seen < others; ++seen) {
        if (d[i].kind() != kind) {
            ++i;
            continue;
        }
        std::vector<VeliqExpr> inner = std::move(d[i].list()->operands);
        if (inner.empty()) {
            d.erase(d.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        VeliqExpr inner_last = std::move(inner.back());
        inner.pop_back();
        d[i] = std::move(inner_last);
        for (VeliqExpr& c : inner)
            d.push_back(std::move(c));
        ++i;
    }
    if (kind == VELIQ_XOR)
        cancel_negations(d);
    if (chain == kind) {
        chains_.push_back({slot.list(), std::move(d)});
        return;
    }
    ops.reserve(d.size());
    for (VeliqExpr& x : d)
        ops.push_back(std::move(x));
}

void Normaliser::let_value_done(VeliqExpr& slot)
{
    VeliqTernaryNode* t = slot.ternary();
    const std::string& name = t->first.text();
    scope_.open_scope();
    // A copy of the value would be captured by an inner let of its variable.
    const VeliqExpr* named = named_variable(t->second);
    bool captured = named != nullptr && rebinds(t->third, named->text());
    if ((t->second.kind() == VELIQ_VARIABLE || t->second.kind() == VELIQ_NOT) && !captured) {
        scope_.declare(name, &t->second);
        push(LET_SUBSTITUTED, slot);
    } else {
        scope_.declare(name, nullptr);
        push(LET_KEPT, slot);
    }
    push(NORMALISE, t->third);
}

void Normaliser::let_substituted(VeliqExpr& slot)
{
    VeliqExpr body = std::move(slot.ternary()->third);
    scope_.close_scope();
    slot = std::move(body);
}

void Normaliser::let_kept(VeliqExpr& slot)
{
    VeliqTernaryNode* t = slot.ternary();
    scope_.close_scope();
    if (t->third.kind() == VELIQ_VARIABLE) {
        VeliqExpr value = std::move(t->second);
        slot = std::move(value);
    } else if (t->third.kind() == VELIQ_NOT) {
        VeliqExpr value = make_not(std::move(t->second));
        slot = std::move(value);
        push(NORMALISE, slot);
    }
}

}  // namespace

void normalise_veliq_predicate(VeliqExpr& root)
{
    if (root.kind() == VELIQ_FAIL || root.kind() == VELIQ_BOOL)
        return;
    Normaliser normaliser;
    normaliser.normalise(root);
}
