/*
 * Builds, copies, compares and frees expression trees whose nodes hold a small payload inline or
 * own a heap box with child slots. A node's kind fixes its class, and the class tells which union
 * member is live, so construction, moves and release all depend on the two agreeing.
 * for_each_child sets one order of child slots, which copying and comparison use to pair two
 * nodes. Copying, releasing and the scope-aware searches keep explicit work lists, so a deep tree
 * does not use up the call stack.
 */
#include "veliq/veliq_expr.h"

#include <new>
#include <utility>

namespace {

// Child slots start out default-constructed and are filled later. The box travels as void*, so
// this switch and the one in delete_box_of_class must list the same type for each class. Classes
// that keep their payload inline get a null pointer.
void* new_box_of_class(VeliqNodeClass c)
{
    switch (c) {
        case VELIQ_CLASS_UNARY:
            return new VeliqUnaryNode;
        case VELIQ_CLASS_COUNTED:
            return new VeliqCountedNode;
        case VELIQ_CLASS_BINARY:
            return new VeliqBinaryNode;
        case VELIQ_CLASS_TERNARY:
            return new VeliqTernaryNode;
        case VELIQ_CLASS_LIST:
            return new VeliqListNode;
        case VELIQ_CLASS_THRESHOLD_LIST:
            return new VeliqThresholdListNode;
        case VELIQ_CLASS_BINDER:
            return new VeliqBinderNode;
        case VELIQ_CLASS_THRESHOLD_BINDER:
            return new VeliqThresholdBinderNode;
        default:
            return nullptr;
    }
}

void delete_box_of_class(VeliqNodeClass c, void* box)
{
    // The class must be the one the box was made for, since deleting through another type is
    // undefined. Deleting also runs the destructors of the child slots, so release empties the
    // deep ones beforehand.
    switch (c) {
        case VELIQ_CLASS_UNARY:
            delete static_cast<VeliqUnaryNode*>(box);
            break;
        case VELIQ_CLASS_COUNTED:
            delete static_cast<VeliqCountedNode*>(box);
            break;
        case VELIQ_CLASS_BINARY:
            delete static_cast<VeliqBinaryNode*>(box);
            break;
        case VELIQ_CLASS_TERNARY:
            delete static_cast<VeliqTernaryNode*>(box);
            break;
        case VELIQ_CLASS_LIST:
            delete static_cast<VeliqListNode*>(box);
            break;
        case VELIQ_CLASS_THRESHOLD_LIST:
            delete static_cast<VeliqThresholdListNode*>(box);
            break;
        case VELIQ_CLASS_BINDER:
            delete static_cast<VeliqBinderNode*>(box);
            break;
        case VELIQ_CLASS_THRESHOLD_BINDER:
            delete static_cast<VeliqThresholdBinderNode*>(box);
            break;
        default:
            break;
    }
}

// Calls `f` on every child slot of a node, in member order.
template <class Expr, class F>
void for_each_child(Expr& e, F&& f)
{
    // Classes without child slots fall to the default and make no call. A slot added to a node
    // type must be added here too, or copying, comparison and release will pass over it.
    switch (e.node_class()) {
        case VELIQ_CLASS_UNARY:
            f(e.unary()->operand);
            break;
        case VELIQ_CLASS_COUNTED:
            f(e.counted()->operand);
            break;
        case VELIQ_CLASS_BINARY:
            f(e.binary()->lhs);
            f(e.binary()->rhs);
            break;
        case VELIQ_CLASS_TERNARY:
            f(e.ternary()->first);
            f(e.ternary()->second);
            f(e.ternary()->third);
            break;
        case VELIQ_CLASS_LIST:
            for (auto& o : e.list()->operands)
                f(o);
            break;
        case VELIQ_CLASS_THRESHOLD_LIST:
            f(e.threshold_list()->k);
            for (auto& o : e.threshold_list()->operands)
                f(o);
            break;
        case VELIQ_CLASS_BINDER: {
            auto* b = e.binder();
            f(b->variable);
            f(b->domain);
            f(b->condition);
            f(b->body);
            break;
        }
        case VELIQ_CLASS_THRESHOLD_BINDER: {
            auto* b = e.threshold_binder();
            f(b->k);
            f(b->variable);
            f(b->domain);
            f(b->condition);
            f(b->body);
            break;
        }
        default:
            break;
    }
}

// Gathers addresses of the slots inside the node, so they dangle once the node is released or its
// operand vector reallocates. Expr may be const or not, which lets both children overloads share
// this.
template <class Expr, class Out>
void collect_children(Expr& e, Out& out)
{
    for_each_child(e, [&](auto& child) { out.push_back(&child); });
}

size_t list_size(const VeliqExpr& e)
{
    if (const VeliqListNode* l = e.list())
        return l->operands.size();
    if (const VeliqThresholdListNode* t = e.threshold_list())
        return t->operands.size();
    return 0;
}

// A copy of the node with fresh, default child slots (lists sized alike).
VeliqExpr shallow_clone(const VeliqExpr& e)
{
    switch (e.node_class()) {
        case VELIQ_CLASS_BOOL:
            return VeliqExpr::make_bool(e.boolean());
        case VELIQ_CLASS_NUMBER:
            return VeliqExpr::make_number(e.number());
        case VELIQ_CLASS_TEXT:
            return VeliqExpr::make_text(e.kind(), e.text());
        case VELIQ_CLASS_REF:
            // Only the pointers are copied: a reference node does not own its record or name, so
            // the copy shares them.
            return VeliqExpr::make_ref(e.kind(), e.ref().record, e.ref().index, e.ref().name);
        default:
            break;
    }
    VeliqExpr copy = VeliqExpr::make_boxed(e.kind(), new_box_of_class(e.node_class()));
    // Sizing the lists now gives the copy as many slots as the source, which lets the copy
    // assignment pair them by index. Other box classes have a fixed number of slots, and count is
    // the one payload copied here besides them.
    if (e.counted())
        copy.counted()->count = e.counted()->count;
    else if (e.list())
        copy.list()->operands.resize(list_size(e));
    else if (e.threshold_list())
        copy.threshold_list()->operands.resize(list_size(e));
    return copy;
}

}  // namespace

VeliqExpr VeliqExpr::make_bool(bool value)
{
    VeliqExpr e;
    // The kind is not set here, so this relies on a default-constructed node being a VELIQ_BOOL.
    e.u_.boolean = value;
    return e;
}

VeliqExpr VeliqExpr::make_number(int32_t value)
{
    VeliqExpr e;
    e.kind_ = VELIQ_NUMBER;
    e.u_.number = value;
    return e;
}

VeliqExpr VeliqExpr::make_text(VeliqExprKind kind, std::string text)
{
    VeliqExpr e;
    e.kind_ = kind;
    // No string lives in the union yet, so it has to be constructed in place; a plain assignment
    // would act on an object that does not exist. release and steal end its life with an explicit
    // destructor call.
    new (&e.u_.text) std::string(std::move(text));
    return e;
}

VeliqExpr VeliqExpr::make_ref(VeliqExprKind kind, const void* record, uint32_t index,
                              const std::string* name)
{
    VeliqExpr e;
    e.kind_ = kind;
    e.u_.ref = VeliqNodeRef{record, index, name};
    return e;
}

// Takes ownership of box, which must come from new and have the node type that belongs to the
// class of kind; release later deletes it by that class.
VeliqExpr VeliqExpr::make_boxed(VeliqExprKind kind, void* box)
{
    VeliqExpr e;
    e.kind_ = kind;
    e.u_.box = box;
    return e;
}

void VeliqExpr::steal(VeliqExpr& other) noexcept
{
    // Overwrites the union without freeing anything, so this node must own no string or box on
    // entry. The kind is copied first because node_class() has to answer for the incoming payload
    // in the switch below.
    kind_ = other.kind_;
    switch (node_class()) {
        case VELIQ_CLASS_BOOL:
            u_.boolean = other.u_.boolean;
            break;
        case VELIQ_CLASS_NUMBER:
            u_.number = other.u_.number;
            break;
        case VELIQ_CLASS_TEXT:
            new (&u_.text) std::string(std::move(other.u_.text));
            // A moved-from string is still a live object, so it must be destroyed before other's
            // union is reused for a Boolean.
            other.u_.text.~basic_string();
            break;
        case VELIQ_CLASS_REF:
            u_.ref = other.u_.ref;
            break;
        default:
            u_.box = other.u_.box;
            break;
    }
    // Leaves other as the literal false, which owns nothing; its destructor then cannot free the
    // box a second time.
    other.kind_ = VELIQ_BOOL;
    other.u_.boolean = false;
}

VeliqExpr::VeliqExpr(VeliqExpr&& other) noexcept
{
    steal(other);
}

// Delegates to the default constructor so that the assignment finds a valid node to release.
VeliqExpr::VeliqExpr(const VeliqExpr& other) : VeliqExpr()
{
    *this = other;
}

VeliqExpr& VeliqExpr::operator=(VeliqExpr&& other) noexcept
{
    if (this == &other)
        return *this;
    // `other` may live inside this subtree: detach it before releasing.
    VeliqExpr detached(std::move(other));
    release();
    steal(detached);
    return *this;
}

// The whole copy is built in root before this node changes, so assigning from itself or from one
// of its own descendants works, and an exception while copying leaves the old value in place.
VeliqExpr& VeliqExpr::operator=(const VeliqExpr& other)
{
    // Copy without recursion: clone each node shallowly, then fill its slots.
    VeliqExpr root = shallow_clone(other);
    std::vector<std::pair<const VeliqExpr*, VeliqExpr*>> pending;
    std::vector<const VeliqExpr*> from;
    std::vector<VeliqExpr*> to;
    // Pairs the slots of a node with those of its clone. The stored addresses stay valid because
    // shallow_clone has already sized the lists, and filling a slot replaces its contents without
    // moving it. from and to are scratch space, emptied on each call.
    auto queue_children = [&](const VeliqExpr& src, VeliqExpr& dst) {
        from.clear();
        to.clear();
        src.children(from);
        dst.children(to);
        for (size_t i = 0; i < from.size(); ++i)
            pending.emplace_back(from[i], to[i]);
    };
    queue_children(other, root);
    while (!pending.empty()) {
        auto [src, dst] = pending.back();
        pending.pop_back();
        *dst = shallow_clone(*src);
        queue_children(*src, *dst);
    }
    *this = std::move(root);
    return *this;
}

VeliqExpr::~VeliqExpr()
{
    release();
}

void VeliqExpr::take_boxed_children(std::vector<VeliqExpr>& pending) noexcept
{
    // Each moved child leaves the literal false in its slot. Text children stay behind, as
    // destroying them goes no deeper.
    for_each_child(*this, [&](VeliqExpr& child) {
        if (veliq_has_box(child.kind_))
            pending.push_back(std::move(child));
    });
}

void VeliqExpr::release() noexcept
{
    VeliqNodeClass c = node_class();
    if (c == VELIQ_CLASS_TEXT) {
        u_.text.~basic_string();
        kind_ = VELIQ_BOOL;
        u_.boolean = false;
        return;
    }
    // Booleans, numbers and references own nothing, so they are left as they are.
    if (!veliq_has_box(kind_))
        return;
    // Destroy without recursion: children owning boxes are moved out to a
    // work list first, so each box is freed with leaf children only.
    std::vector<VeliqExpr> pending;
    take_boxed_children(pending);
    while (!pending.empty()) {
        VeliqExpr e = std::move(pending.back());
        pending.pop_back();
        // By the end of this pass e has handed its boxed children to the list, so its destructor
        // finds none to collect and frees just its own box. In a chain a -> b -> c, b is taken
        // from a, then c from b, and nested destructor calls stay shallow at any depth.
        e.take_boxed_children(pending);
    }
    delete_box_of_class(c, u_.box);
    // Back to the literal false, so a second release or a following steal finds nothing to free.
    kind_ = VELIQ_BOOL;
    u_.boolean = false;
}

// Appends without clearing out, so callers that reuse a vector must empty it first.
void VeliqExpr::children(std::vector<VeliqExpr*>& out)
{
    collect_children(*this, out);
}

void VeliqExpr::children(std::vector<const VeliqExpr*>& out) const
{
    collect_children(*this, out);
}

VeliqExpr make_veliq_bool(bool value)
{
    return VeliqExpr::make_bool(value);
}

VeliqExpr make_veliq_number(int32_t value)
{
    return VeliqExpr::make_number(value);
}

VeliqExpr make_veliq_string(std::string text)
{
    return VeliqExpr::make_text(VELIQ_STRING, std::move(text));
}

VeliqExpr make_veliq_variable(std::string name)
{
    return VeliqExpr::make_text(VELIQ_VARIABLE, std::move(name));
}

VeliqExpr make_veliq_unary(VeliqExprKind kind, VeliqExpr operand)
{
    auto* box = new VeliqUnaryNode;
    box->operand = std::move(operand);
    return VeliqExpr::make_boxed(kind, box);
}

// The message is an ordinary string child, so copying, comparison and traversal need no special
// case for a fail.
VeliqExpr make_veliq_fail(std::string message)
{
    return make_veliq_unary(VELIQ_FAIL, make_veliq_string(std::move(message)));
}

VeliqExpr make_veliq_counted(VeliqExprKind kind, uint32_t count, VeliqExpr operand)
{
    auto* box = new VeliqCountedNode;
    box->count = count;
    box->operand = std::move(operand);
    return VeliqExpr::make_boxed(kind, box);
}

VeliqExpr make_veliq_binary(VeliqExprKind kind, VeliqExpr lhs, VeliqExpr rhs)
{
    auto* box = new VeliqBinaryNode;
    box->lhs = std::move(lhs);
    box->rhs = std::move(rhs);
    return VeliqExpr::make_boxed(kind, box);
}

namespace {
// The three slots change meaning with the kind: string, from and to for a substring; condition,
// then and else for a conditional; variable, value and body for a let. Code that reads first,
// second and third must check the kind.
VeliqExpr make_ternary(VeliqExprKind kind, VeliqExpr a, VeliqExpr b, VeliqExpr c)
{
    auto* box = new VeliqTernaryNode;
    box->first = std::move(a);
    box->second = std::move(b);
    box->third = std::move(c);
    return VeliqExpr::make_boxed(kind, box);
}
}  // namespace

VeliqExpr make_veliq_substring(VeliqExpr string, VeliqExpr from, VeliqExpr to)
{
    return make_ternary(VELIQ_SUBSTRING, std::move(string), std::move(from), std::move(to));
}

VeliqExpr make_veliq_if(VeliqExpr condition, VeliqExpr then_branch, VeliqExpr else_branch)
{
    return make_ternary(VELIQ_IF, std::move(condition), std::move(then_branch),
                        std::move(else_branch));
}

// The body lies in the variable's scope and the value outside it, so a use of the same name inside
// the value refers to an outer binding.
VeliqExpr make_veliq_let(VeliqExpr variable, VeliqExpr value, VeliqExpr body)
{
    return make_ternary(VELIQ_LET, std::move(variable), std::move(value), std::move(body));
}

VeliqExpr make_veliq_list(VeliqExprKind kind, std::vector<VeliqExpr> operands)
{
    auto* box = new VeliqListNode;
    box->operands = std::move(operands);
    return VeliqExpr::make_boxed(kind, box);
}

// The values are stored as given. The set operators, comparisons and membership test expect them
// sorted by veliq_value_less and free of duplicates, so that is up to the caller.
VeliqExpr make_veliq_list(std::vector<VeliqExpr> values)
{
    return make_veliq_list(VELIQ_LIST, std::move(values));
}

VeliqExpr make_veliq_threshold_list(VeliqExpr k, std::vector<VeliqExpr> operands)
{
    auto* box = new VeliqThresholdListNode;
    box->k = std::move(k);
    box->operands = std::move(operands);
    return VeliqExpr::make_boxed(VELIQ_THRESHOLD_LIST, box);
}

// The variable must be a text node, because the scope-aware functions below read its name through
// text() without checking.
VeliqExpr make_veliq_binder(VeliqExprKind kind, VeliqExpr variable, VeliqExpr domain,
                            VeliqExpr condition, VeliqExpr body)
{
    auto* box = new VeliqBinderNode;
    box->variable = std::move(variable);
    box->domain = std::move(domain);
    box->condition = std::move(condition);
    box->body = std::move(body);
    return VeliqExpr::make_boxed(kind, box);
}

// Binds a variable over a domain, unlike VELIQ_THRESHOLD_LIST, whose operands are written out. k
// lies outside the variable's scope.
VeliqExpr make_veliq_threshold_binder(VeliqExpr k, VeliqExpr variable, VeliqExpr domain,
                                      VeliqExpr condition, VeliqExpr body)
{
    auto* box = new VeliqThresholdBinderNode;
    box->k = std::move(k);
    box->variable = std::move(variable);
    box->domain = std::move(domain);
    box->condition = std::move(condition);
    box->body = std::move(body);
    return VeliqExpr::make_boxed(VELIQ_THRESHOLD, box);
}

namespace {
// Nothing is simplified or flattened: pairing an and with p gives an and nested inside an and.
VeliqExpr make_pair_list(VeliqExprKind kind, VeliqExpr a, VeliqExpr b)
{
    std::vector<VeliqExpr> operands;
    operands.reserve(2);
    operands.push_back(std::move(a));
    operands.push_back(std::move(b));
    return make_veliq_list(kind, std::move(operands));
}
}  // namespace

VeliqExpr make_veliq_and_pair(VeliqExpr a, VeliqExpr b)
{
    return make_pair_list(VELIQ_AND, std::move(a), std::move(b));
}

VeliqExpr make_veliq_or_pair(VeliqExpr a, VeliqExpr b)
{
    return make_pair_list(VELIQ_OR, std::move(a), std::move(b));
}

VeliqExpr make_veliq_xor_pair(VeliqExpr a, VeliqExpr b)
{
    return make_pair_list(VELIQ_XOR, std::move(a), std::move(b));
}

VeliqExpr make_veliq_implies(VeliqExpr a, VeliqExpr b)
{
    return make_veliq_binary(VELIQ_IMPLIES, std::move(a), std::move(b));
}

// Gives access to the operand slot itself, so writing through the pointer edits the node in place.
// Other node classes give null.
VeliqExpr* veliq_unary_operand(VeliqExpr& node)
{
    if (VeliqUnaryNode* u = node.unary())
        return &u->operand;
    if (VeliqCountedNode* c = node.counted())
        return &c->operand;
    return nullptr;
}

const VeliqExpr* veliq_unary_operand(const VeliqExpr& node)
{
    // Dropping const is sound here: the lookup writes nothing and the result goes back out as a
    // pointer to const.
    return veliq_unary_operand(const_cast<VeliqExpr&>(node));
}

namespace {
// Compares the node's own payload, not its children.
bool same_node(const VeliqExpr& a, const VeliqExpr& b)
{
    // Equal kinds imply equal classes, so below this point the accessor chosen for a is valid for
    // b as well.
    if (a.kind() != b.kind())
        return false;
    switch (a.node_class()) {
        case VELIQ_CLASS_BOOL:
            return a.boolean() == b.boolean();
        case VELIQ_CLASS_NUMBER:
            return a.number() == b.number();
        case VELIQ_CLASS_TEXT:
            return a.text() == b.text();
        case VELIQ_CLASS_REF:
            // The name is left out: record and index alone identify what a reference points to.
            return a.ref().record == b.ref().record && a.ref().index == b.ref().index;
        case VELIQ_CLASS_COUNTED:
            return a.counted()->count == b.counted()->count;
        case VELIQ_CLASS_LIST:
        case VELIQ_CLASS_THRESHOLD_LIST:
            // Equal sizes are what allow veliq_equal to pair the children by index.
            return list_size(a) == list_size(b);
        default:
            return true;
    }
}
}  // namespace

// Compares structure, not meaning: "p and q" differs from "q and p". same_node runs before the
// children are listed, so ca and cb have equal length when they are paired.
bool veliq_equal(const VeliqExpr& a, const VeliqExpr& b)
{
    std::vector<std::pair<const VeliqExpr*, const VeliqExpr*>> pending{{&a, &b}};
    std::vector<const VeliqExpr*> ca, cb;
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (!same_node(*x, *y))
            return false;
        ca.clear();
        cb.clear();
        x->children(ca);
        y->children(cb);
        for (size_t i = 0; i < ca.size(); ++i)
            pending.emplace_back(ca[i], cb[i]);
    }
    return true;
}

bool veliq_value_less(const VeliqExpr& a, const VeliqExpr& b)
{
    // Gives false in both directions for different kinds and for kinds without a case below.
    // "Neither is less" therefore means equal only for two values of one ordered kind.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
        case VELIQ_BOOL:
            return !a.boolean() && b.boolean();
        case VELIQ_NUMBER:
            return a.number() < b.number();
        case VELIQ_STRING:
            return a.text() < b.text();  // byte-wise, shorter first
        case VELIQ_CONDITION:
        case VELIQ_EVENT:
        case VELIQ_PLACE:
        case VELIQ_TRANSITION:
        case VELIQ_SIGNAL:
            // Only the index counts, so two references of the same kind are ordered sensibly only
            // when they come from the same numbering.
            return a.ref().index < b.ref().index;
        case VELIQ_LIST: {
            const auto& x = a.list()->operands;
            const auto& y = b.list()->operands;
            // Length decides before content, so {9} comes before {1,2}. For equal lengths the
            // first differing element decides: {1,5} comes before {2,3}. Nested lists recurse, one
            // level of calls per level of nesting.
            if (x.size() != y.size())
                return x.size() < y.size();
            for (size_t i = 0; i < x.size(); ++i) {
                if (veliq_value_less(x[i], y[i]))
                    return true;
                if (veliq_value_less(y[i], x[i]))
                    return false;
            }
            return false;
        }
        default:
            return false;
    }
}

bool veliq_occurs_free(const std::string& name, const VeliqExpr& e)
{
    // Work list of subtrees in which `name` is not bound.
    std::vector<const VeliqExpr*> pending{&e};
    std::vector<const VeliqExpr*> slots;
    while (!pending.empty()) {
        const VeliqExpr* x = pending.back();
        pending.pop_back();
        switch (x->node_class()) {
            case VELIQ_CLASS_TEXT:
                if (x->kind() == VELIQ_VARIABLE && x->text() == name)
                    return true;
                break;
            case VELIQ_CLASS_BINDER: {
                const VeliqBinderNode* b = x->binder();
                // The domain is searched even when the binder has the same name, since it lies
                // outside the new scope: with x bound over a domain that mentions x, that inner
                // mention is free. The binding slot itself is not an occurrence and is not queued.
                pending.push_back(&b->domain);
                if (b->variable.text() != name) {
                    pending.push_back(&b->condition);
                    pending.push_back(&b->body);
                }
                break;
            }
            case VELIQ_CLASS_THRESHOLD_BINDER: {
                const VeliqThresholdBinderNode* b = x->threshold_binder();
                pending.push_back(&b->domain);
                // k is evaluated outside the scope too, so a binder of the same name does not hide
                // uses in it.
                pending.push_back(&b->k);
                if (b->variable.text() != name) {
                    pending.push_back(&b->condition);
                    pending.push_back(&b->body);
                }
                break;
            }
            case VELIQ_CLASS_TERNARY:
                if (x->kind() == VELIQ_LET) {
                    const VeliqTernaryNode* t = x->ternary();
                    // Like a domain, the value is searched whatever the bound name is; only the
                    // body can be shadowed.
                    pending.push_back(&t->second);
                    if (t->first.text() != name)
                        pending.push_back(&t->third);
                    break;
                }
                // Substrings and conditionals share the ternary class but bind nothing, so they
                // take the general path.
                [[fallthrough]];
            default:
                slots.clear();
                x->children(slots);
                pending.insert(pending.end(), slots.begin(), slots.end());
                break;
        }
    }
    return false;
}

// Tells whether e is free of state, enabled and next nodes, and of variables that scope does not
// hold as static. Binders open scopes while their parts are visited and close them afterwards, so
// scope returns to the caller with the scopes it came with.
bool veliq_is_static(VeliqStaticScope& scope, const VeliqExpr& e)
{
    // An explicit stack of steps in place of recursion: evaluate a subtree,
    // combine results, and open or close binder scopes in order.
    enum Op : uint8_t { EVAL, AND_N, BIND_STATIC, BIND_LET, CLOSE };
    struct Step {
        Op op;
        const VeliqExpr* e;  // EVAL: the subtree; BIND_*: the binder node
        size_t n;            // AND_N: number of results to combine
    };
    std::vector<Step> steps{{EVAL, &e, 0}};
    // Works as a stack: a subtree, once all its steps have run, leaves exactly one flag here. The
    // combining and binding steps count on that to find their inputs on top.
    std::vector<bool> results;
    std::vector<const VeliqExpr*> slots;
    size_t opened = 0;
    while (!steps.empty()) {
        Step s = steps.back();
        steps.pop_back();
        switch (s.op) {
            case AND_N: {
                bool all = true;
                // Pops all n flags even after a false one; stopping early would leave stale flags
                // for an enclosing step to read.
                for (size_t i = 0; i < s.n; ++i) {
                    all = all && results.back();
                    results.pop_back();
                }
                // With n = 0 the result is true, so an empty list is static.
                results.push_back(all);
                continue;
            }
            case BIND_STATIC: {
                const VeliqExpr& var =
                    s.e->binder() ? s.e->binder()->variable : s.e->threshold_binder()->variable;
                // Runs after k and before the condition and body, so only those two see the
                // variable.
                scope.open_scope();
                ++opened;
                scope.declare(var.text(), true);
                continue;
            }
            case BIND_LET: {
                // The value's flag is on top of the results; the body's comes next.
                bool value_static = results.back();
                results.pop_back();
                scope.open_scope();
                ++opened;
                scope.declare(s.e->ternary()->first.text(), value_static);
                continue;
            }
            case CLOSE:
                scope.close_scope();
                --opened;
                continue;
            case EVAL:
                break;
        }
        const VeliqExpr* x = s.e;
        switch (x->kind()) {
            case VELIQ_VARIABLE: {
                const bool* flag = scope.innermost(x->text());
                // A variable that no open scope declares gives a null pointer and counts as not
                // static.
                results.push_back(flag && *flag);
                continue;
            }
            case VELIQ_STATE:
            case VELIQ_ENABLED:
            case VELIQ_NEXT:
                // These settle the answer whatever they contain, so their operands are not
                // visited.
                results.push_back(false);
                continue;
            default:
                break;
        }
        switch (x->node_class()) {
            case VELIQ_CLASS_BOOL:
            case VELIQ_CLASS_NUMBER:
            case VELIQ_CLASS_TEXT:
            case VELIQ_CLASS_REF:
                // Variables share the text class but were answered in the switch above, so the
                // text nodes that get here are constants.
                results.push_back(true);
                continue;
            case VELIQ_CLASS_BINDER:
            case VELIQ_CLASS_THRESHOLD_BINDER: {
                // The steps run as k, open, condition, body, close, combine. The combining step
                // takes two flags, or three when there is a k. The domain gets no step, so it has
                // no influence on the flag.
                const VeliqExpr* condition;
                const VeliqExpr* body;
                const VeliqExpr* k = nullptr;
                if (const VeliqBinderNode* b = x->binder()) {
                    condition = &b->condition;
                    body = &b->body;
                } else {
                    const VeliqThresholdBinderNode* t = x->threshold_binder();
                    condition = &t->condition;
                    body = &t->body;
                    k = &t->k;
                }
                // Steps run last pushed first.
                steps.push_back({AND_N, nullptr, k ? 3u : 2u});
                steps.push_back({CLOSE, nullptr, 0});
                steps.push_back({EVAL, body, 0});
                steps.push_back({EVAL, condition, 0});
                steps.push_back({BIND_STATIC, x, 0});
                if (k)
                    steps.push_back({EVAL, k, 0});
                continue;
            }
            default:
                break;
        }
        if (x->kind() == VELIQ_LET) {
            const VeliqTernaryNode* t = x->ternary();
            // Runs as value, open, body, close. The binding step takes the value's flag off the
            // stack and records it for the variable, so only the body's flag remains as the
            // result: a let with a non-static value is still static when its body does not use the
            // variable.
            steps.push_back({CLOSE, nullptr, 0});
            steps.push_back({EVAL, &t->third, 0});
            steps.push_back({BIND_LET, x, 0});
            steps.push_back({EVAL, &t->second, 0});
            continue;
        }
        // Operators and lists: static when every member is. The flag of a
        // VELIQ_FAIL is that of its message, always a string.
        slots.clear();
        x->children(slots);
        // Pushed before the children so that it runs after them. For three operands, three EVAL
        // steps lie above it; each finishes completely, scopes included, before the next starts,
        // and then three flags are merged into one.
        steps.push_back({AND_N, nullptr, slots.size()});
        for (const VeliqExpr* c : slots)
            steps.push_back({EVAL, c, 0});
    }
    while (opened-- > 0)
        scope.close_scope();
    // The flag of e itself is the one left.
    return results.back();
}
