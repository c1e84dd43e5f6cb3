/*
 * Checks operand types of VELIQ expressions during the parse and builds the tree node for each
 * construct that passes. A rule takes ownership of its raw pointer arguments at once, so a failed
 * check can report a message and return while they are freed. On success the result usually
 * travels in the value object of one operand, which `finish` overwrites and releases. Declaration
 * rules open one scope per binding; the rules that consume bindings close those scopes on success
 * and failure alike, which keeps the scope table balanced. The static flag moves up beside the
 * type and decides where a constant is demanded.
 */
#include "veliq/veliq_type_rules.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

using Value = std::unique_ptr<VeliqParseValue>;

VeliqType scalar(VeliqBaseType b)
{
    return VeliqType::scalar(b);
}

// Takes a base type and yields depth 1, unlike `VeliqType::set_of`, which adds one level to an
// existing type.
VeliqType set_of(VeliqBaseType b)
{
    return VeliqType::make(b, 1);
}

// True at depth 0 alone: a set of Booleans, such as the type of a list of Boolean operands, does
// not count.
bool is_boolean(const VeliqParseValue& v)
{
    return v.type.is_scalar(VELIQ_TYPE_BOOLEAN);
}

// The depth is tested first, so a set is refused even when its base is listed: a set of events
// fails against {VELIQ_TYPE_EVENT}.
bool scalar_in(VeliqType t, std::initializer_list<VeliqBaseType> bases)
{
    if (t.set_depth != 0)
        return false;
    for (VeliqBaseType b : bases)
        if (t.base == b)
            return true;
    return false;
}

// A scalar of one of `bases` or a set of such scalars (not deeper).
bool scalar_or_set_in(VeliqType t, std::initializer_list<VeliqBaseType> bases)
{
    // Depths 0 and 1 both pass, so a caller whose result type depends on the depth must look at
    // `set_depth` itself.
    if (t.set_depth > 1)
        return false;
    for (VeliqBaseType b : bases)
        if (t.base == b)
            return true;
    return false;
}

// Reports and returns null, so that a rule can `return fail(...)`.
std::nullptr_t fail(const VeliqLocation& at, const std::string& message)
{
    // The `std::nullptr_t` result converts to both VeliqParseValue* and VeliqBinding*, so
    // expression rules and declaration rules can share this helper.
    report_veliq_syntax_error(at, message);
    return nullptr;
}

// Reported when an operand has a suitable type but its `is_static` flag is false where a constant
// is needed.
const char* const kConstantExpected = "Constant expression expected";

// For "len" and "string" this gives: Type mismatch in the operand of 'len': expression of type
// string is expected.
std::string operand_message(const char* op, const char* expected)
{
    return std::string("Type mismatch in the operand of '") + op + "': expression of type " +
           expected + " is expected";
}

// Reuses the operand value `v` as the result and passes ownership to the caller. `expr` is a
// by-value parameter, so a node built from `v->expr` is complete before that field is overwritten.
// `v` is empty afterwards and must not be dereferenced again.
VeliqParseValue* finish(Value& v, VeliqExpr expr, VeliqType type, bool is_static)
{
    v->expr = std::move(expr);
    v->type = type;
    v->is_static = is_static;
    return v.release();
}

// Closes the scope of every binding of `items` from the last to the first.
void close_binder_scopes(VeliqTypeScope& scope, size_t count)
{
    // Declaration rules open exactly one scope per binding, so the number of bindings is also the
    // number of scopes to close.
    for (size_t i = 0; i < count; ++i)
        scope.close_scope();
}

}  // namespace

// The list owns its bindings but knows nothing of the scope table. Whoever destroys a list must
// close the matching scopes separately, or the names stay visible.
VeliqBindingList::~VeliqBindingList()
{
    for (VeliqBinding* b : items)
        delete b;
}

// Undoes a declaration rule whose binding will not be used. `close_scope` removes whichever scope
// is innermost, so scopes opened after this binding must be closed first. A null binding is
// ignored, which suits a failed declaration, since that opened no scope.
void discard_veliq_binding(VeliqTypeScope& scope, VeliqBinding* binding)
{
    if (!binding)
        return;
    scope.close_scope();
    delete binding;
}

// The same for a whole list: the scopes are closed by count, then the list destructor deletes the
// bindings. Null is ignored.
void discard_veliq_bindings(VeliqTypeScope& scope, VeliqBindingList* bindings)
{
    if (!bindings)
        return;
    close_binder_scopes(scope, bindings->items.size());
    delete bindings;
}

// Allocates a fresh value owned by the caller, for results such as identifiers that have no
// operand value for `finish` to reuse.
VeliqParseValue* new_veliq_value(VeliqExpr expr, VeliqType type, bool is_static)
{
    auto* v = new VeliqParseValue;
    v->expr = std::move(expr);
    v->type = type;
    v->is_static = is_static;
    return v;
}

// Accepts the complete predicate if it is Boolean or of type fail, static or not. `*result` is
// written only on success; after a false return it keeps its old content. The value is consumed
// either way.
bool veliq_rule_answer(VeliqParseValue* value, const VeliqLocation& at, VeliqExpr* result)
{
    Value v(value);
    if (!v->type.is_scalar(VELIQ_TYPE_FAIL) && !is_boolean(*v)) {
        // The user-visible message, split only to keep one word off a line.
        fail(at, "Type mismatch in the overall specification: a Boolean expression is expected");
        return false;
    }
    *result = std::move(v->expr);
    return true;
}

// Copies type and static flag from the innermost declaration, so a shadowing binder decides both.
// This is how the flag of a `let` definition reaches the places where its name is used.
VeliqParseValue* veliq_rule_identifier(const VeliqTypeScope& scope, std::string* name,
                                       const VeliqLocation& at)
{
    std::unique_ptr<std::string> n(name);
    // `d` points into the scope table, not at the name, so it stays valid when the name is moved
    // into the variable node below.
    const VeliqDeclaration* d = scope.innermost(*n);
    if (!d)
        return fail(at, "Undeclared identifier: " + *n);
    return new_veliq_value(make_veliq_variable(std::move(*n)), d->type, d->is_static);
}

// Each case sets the type test, the error text and the result type; the shared tail then checks
// and builds. `run` is the length of a repeated operator such as `$$`. It is used by the state,
// enabled and next kinds alone and must be at least 1 for them.
VeliqParseValue* veliq_rule_prefix(VeliqExprKind kind, uint32_t run, VeliqParseValue* operand,
                                   const VeliqLocation& at)
{
    Value v(operand);
    const VeliqType t = v->type;
    bool ok = true;
    std::string message;
    // Boolean is the default result, so the predicate cases below leave it alone.
    VeliqType result = scalar(VELIQ_TYPE_BOOLEAN);
    switch (kind) {
        case VELIQ_FAIL:
            ok = t.is_scalar(VELIQ_TYPE_STRING);
            message = operand_message("fail", "string");
            result = scalar(VELIQ_TYPE_FAIL);
            break;
        case VELIQ_STATE:
            ok = scalar_in(
                t, {VELIQ_TYPE_CONDITION, VELIQ_TYPE_EVENT, VELIQ_TYPE_PLACE, VELIQ_TYPE_SIGNAL});
            // The temporary string behind `c_str()` lives until the full expression ends, by which
            // time `operand_message` has copied it.
            message =
                operand_message(std::string(run, '$').c_str(), "condition, event, place or signal");
            break;
        case VELIQ_ENABLED:
            ok = scalar_in(t, {VELIQ_TYPE_EVENT, VELIQ_TYPE_TRANSITION, VELIQ_TYPE_SIGNAL});
            message = operand_message(std::string(run, '@').c_str(), "event, transition or signal");
            break;
        case VELIQ_NEXT:
            ok = t.is_scalar(VELIQ_TYPE_SIGNAL);
            // Worded by hand with double quotes, because the operator is itself a run of
            // apostrophes and would be unreadable inside single ones.
            message = "Type mismatch in the operand of \"" + std::string(run, '\'') +
                      "\": expression of type signal is expected";
            break;
        case VELIQ_CONDITION_AT:
        case VELIQ_EVENT_AT:
            ok = t.is_scalar(VELIQ_TYPE_NUMERICAL);
            message = operand_message(kind == VELIQ_CONDITION_AT ? "C" : "E", "numerical");
            result = scalar(kind == VELIQ_CONDITION_AT ? VELIQ_TYPE_CONDITION : VELIQ_TYPE_EVENT);
            break;
        case VELIQ_PLACE_AT:
        case VELIQ_TRANSITION_AT:
        case VELIQ_SIGNAL_AT: {
            static const char* const names[] = {"P", "T", "S"};
            static const VeliqBaseType bases[] = {VELIQ_TYPE_PLACE, VELIQ_TYPE_TRANSITION,
                                                  VELIQ_TYPE_SIGNAL};
            // Indexes both tables, so the three enumerators must stay consecutive in the order
            // place, transition, signal. VELIQ_TRANSITION_AT gives 1, hence "T" and
            // VELIQ_TYPE_TRANSITION.
            size_t i = kind - VELIQ_PLACE_AT;
            ok = scalar_in(t, {VELIQ_TYPE_NUMERICAL, VELIQ_TYPE_STRING});
            message = operand_message(names[i], "numerical or string");
            result = scalar(bases[i]);
            break;
        }
        case VELIQ_PLACES_MATCHING:
        case VELIQ_TRANSITIONS_MATCHING:
        case VELIQ_SIGNALS_MATCHING: {
            static const char* const names[] = {"PP", "TT", "SS"};
            static const VeliqBaseType bases[] = {VELIQ_TYPE_PLACE, VELIQ_TYPE_TRANSITION,
                                                  VELIQ_TYPE_SIGNAL};
            // Needs the same enumerator order as the case above, but the result is a set, because
            // one string may match several elements.
            size_t i = kind - VELIQ_PLACES_MATCHING;
            ok = t.is_scalar(VELIQ_TYPE_STRING);
            message = operand_message(names[i], "string");
            result = set_of(bases[i]);
            break;
        }
        case VELIQ_NUMBER_OF:
            ok = scalar_in(t, {VELIQ_TYPE_CONDITION, VELIQ_TYPE_EVENT, VELIQ_TYPE_PLACE,
                               VELIQ_TYPE_TRANSITION, VELIQ_TYPE_SIGNAL});
            message = operand_message("#", "condition, event, place, transition or signal");
            result = scalar(VELIQ_TYPE_NUMERICAL);
            break;
        case VELIQ_NAME_OF:
            ok = scalar_in(t, {VELIQ_TYPE_PLACE, VELIQ_TYPE_TRANSITION, VELIQ_TYPE_SIGNAL});
            message = operand_message("name", "place, transition or signal");
            result = scalar(VELIQ_TYPE_STRING);
            break;
        case VELIQ_TO_STRING:
            // Sets pass here too, at any depth; only the scalar fail type is turned away.
            ok = !t.is_scalar(VELIQ_TYPE_FAIL);
            message = operand_message("string", "other than fail");
            result = scalar(VELIQ_TYPE_STRING);
            break;
        case VELIQ_LENGTH:
            ok = t.is_scalar(VELIQ_TYPE_STRING);
            message = operand_message("len", "string");
            result = scalar(VELIQ_TYPE_NUMERICAL);
            break;
        case VELIQ_DOWNCLOSE:
            ok = scalar_or_set_in(t, {VELIQ_TYPE_EVENT});
            message = operand_message("downclose", "event or set thereof");
            // The result is a set of events even when the operand is a single event.
            result = set_of(VELIQ_TYPE_EVENT);
            break;
        case VELIQ_TRIGGERS:
            ok = t.is_scalar(VELIQ_TYPE_EVENT);
            message = operand_message("trig", "event");
            result = set_of(VELIQ_TYPE_EVENT);
            break;
        case VELIQ_IS_INIT:
            ok = scalar_in(t, {VELIQ_TYPE_CONDITION, VELIQ_TYPE_EVENT, VELIQ_TYPE_PLACE,
                               VELIQ_TYPE_TRANSITION, VELIQ_TYPE_SIGNAL});
            message = operand_message("is_init", "condition, event, place, transition or signal");
            break;
        case VELIQ_IS_CUTOFF:
            ok = t.is_scalar(VELIQ_TYPE_EVENT);
            message = operand_message("is_cutoff", "event");
            break;
        case VELIQ_IS_INPUT:
        case VELIQ_IS_OUTPUT:
        case VELIQ_IS_INTERNAL:
        case VELIQ_IS_DUMMY:
        case VELIQ_IS_LOCAL: {
            static const char* const names[] = {"is_input", "is_output", "is_internal", "is_dummy",
                                                "is_local"};
            ok = t.is_scalar(VELIQ_TYPE_SIGNAL);
            // The table follows the enumerator order from VELIQ_IS_INPUT to VELIQ_IS_LOCAL;
            // reordering one without the other would misname the operator in messages.
            message = operand_message(names[kind - VELIQ_IS_INPUT], "signal");
            break;
        }
        case VELIQ_IS_PLUS:
        case VELIQ_IS_MINUS:
            ok = scalar_in(t, {VELIQ_TYPE_EVENT, VELIQ_TYPE_TRANSITION});
            message = operand_message(kind == VELIQ_IS_PLUS ? "is_plus" : "is_minus",
                                      "event or transition");
            break;
        case VELIQ_NOT:
            // Negation returns early because it alone in this switch accepts a non-static operand.
            // It passes the operand's flag on, whereas the shared tail would demand a constant.
            if (!is_boolean(*v))
                return fail(at, operand_message("~", "bool"));
            return finish(v, make_veliq_unary(kind, std::move(v->expr)), scalar(VELIQ_TYPE_BOOLEAN),
                          v->is_static);
        case VELIQ_NEGATE:
            ok = t.is_scalar(VELIQ_TYPE_NUMERICAL);
            message = operand_message("unary -", "numerical");
            result = scalar(VELIQ_TYPE_NUMERICAL);
            break;
        case VELIQ_PRESET:
        case VELIQ_POSTSET: {
            ok = scalar_or_set_in(t, {VELIQ_TYPE_CONDITION, VELIQ_TYPE_EVENT, VELIQ_TYPE_PLACE,
                                      VELIQ_TYPE_TRANSITION});
            message = operand_message(kind == VELIQ_PRESET ? "pre" : "post",
                                      "condition, event, place, transition or set thereof");
            // A placeholder: bases that the switch does not map have already made `ok` false, so
            // it never leaves this function in a result.
            VeliqBaseType b = VELIQ_TYPE_FAIL;
            switch (t.base) {
                case VELIQ_TYPE_CONDITION:
                    b = VELIQ_TYPE_EVENT;
                    break;
                case VELIQ_TYPE_EVENT:
                    b = VELIQ_TYPE_CONDITION;
                    break;
                case VELIQ_TYPE_PLACE:
                    b = VELIQ_TYPE_TRANSITION;
                    break;
                case VELIQ_TYPE_TRANSITION:
                    b = VELIQ_TYPE_PLACE;
                    break;
                default:
                    break;
            }
            // The neighbours of a single node already form a set, so a scalar and a set operand
            // both give depth 1: a place yields a set of transitions.
            result = set_of(b);
            break;
        }
        case VELIQ_CONDITIONS_OF:
            ok = scalar_or_set_in(t, {VELIQ_TYPE_PLACE});
            message = operand_message("cond", "place or set thereof");
            result = set_of(VELIQ_TYPE_CONDITION);
            break;
        case VELIQ_EVENTS_OF:
            ok = scalar_or_set_in(t, {VELIQ_TYPE_TRANSITION, VELIQ_TYPE_SIGNAL});
            message = operand_message("ev", "transition, signal or set thereof");
            result = set_of(VELIQ_TYPE_EVENT);
            break;
        case VELIQ_PLACES_OF:
            ok = scalar_or_set_in(t, {VELIQ_TYPE_CONDITION});
            message = operand_message("places", "condition or set thereof");
            // Keeps the operand's depth, since one condition maps to one place: a scalar gives a
            // scalar and a set gives a set.
            result = VeliqType::make(VELIQ_TYPE_PLACE, t.set_depth);
            break;
        case VELIQ_TRANSITIONS_OF:
            ok = scalar_or_set_in(t, {VELIQ_TYPE_EVENT, VELIQ_TYPE_SIGNAL});
            message = operand_message("tran", "event, signal or set thereof");
            // One event maps to one transition, but a signal may belong to several, so a single
            // signal yields a set just as set operands do.
            result = t.is_scalar(VELIQ_TYPE_EVENT) ? scalar(VELIQ_TYPE_TRANSITION)
                                                   : set_of(VELIQ_TYPE_TRANSITION);
            break;
        case VELIQ_SIGNALS_OF:
            ok = scalar_or_set_in(t, {VELIQ_TYPE_EVENT, VELIQ_TYPE_TRANSITION});
            message = operand_message("sig", "event, transition or set thereof");
            result = VeliqType::make(VELIQ_TYPE_SIGNAL, t.set_depth);
            break;
        case VELIQ_CARD:
            // The element type does not matter, and nested sets are accepted as well.
            ok = t.is_set();
            message = operand_message("card", "set");
            result = scalar(VELIQ_TYPE_NUMERICAL);
            break;
        default:
            // A kind this rule does not handle is refused with an empty message.
            ok = false;
            break;
    }
    if (!ok)
        return fail(at, message);
    // Tested after the type, so an operand that is wrong in both respects is reported as a type
    // mismatch.
    if (!v->is_static)
        return fail(at, kConstantExpected);
    // These three kinds depend on the configuration, so their result is marked non-static although
    // the operand is constant. The node stores the repetitions beyond the first: `$` has run 1 and
    // stores 0, `$$$` stores 2.
    if (kind == VELIQ_STATE || kind == VELIQ_ENABLED || kind == VELIQ_NEXT)
        return finish(v, make_veliq_counted(kind, run - 1, std::move(v->expr)), result, false);
    return finish(v, make_veliq_unary(kind, std::move(v->expr)), result, true);
}

// Both operands must be Boolean but need not be static, so connectives can join parts that depend
// on the configuration. The left operand is checked first, and each error is placed at the operand
// that caused it.
VeliqParseValue* veliq_rule_connective(VeliqExprKind kind, VeliqParseValue* lhs,
                                       const VeliqLocation& lhs_at, VeliqParseValue* rhs,
                                       const VeliqLocation& rhs_at)
{
    Value l(lhs), r(rhs);
    const char* op;
    switch (kind) {
        case VELIQ_IMPLIES:
            op = "->";
            break;
        case VELIQ_IFF:
            op = "<->";
            break;
        case VELIQ_AND:
            op = "&";
            break;
        case VELIQ_OR:
            op = "|";
            break;
        default:
            op = "^";
            break;
    }
    std::string message = std::string("Type mismatch in the operands of '") + op +
                          "': expression of type bool is expected";
    if (!is_boolean(*l))
        return fail(lhs_at, message);
    if (!is_boolean(*r))
        return fail(rhs_at, message);
    // One non-static operand is enough to make the whole expression non-static.
    bool is_static = l->is_static && r->is_static;
    // Implication and equivalence become two-operand nodes; the other connectives become list
    // nodes. The lambda fills the vector by `push_back` so that the trees are moved, which a
    // braced initializer list would not allow.
    VeliqExpr node = kind == VELIQ_IMPLIES || kind == VELIQ_IFF
                         ? make_veliq_binary(kind, std::move(l->expr), std::move(r->expr))
                         : make_veliq_list(kind, [&] {
                               std::vector<VeliqExpr> ops;
                               ops.push_back(std::move(l->expr));
                               ops.push_back(std::move(r->expr));
                               return ops;
                           }());
    return finish(l, std::move(node), scalar(VELIQ_TYPE_BOOLEAN), is_static);
}

// Handles arithmetic, set operators and comparisons. Both operands must have exactly the same type
// and be static, so the result is always static. The node kind may differ from the operator's
// kind, because `+` and `*` are overloaded by type.
VeliqParseValue* veliq_rule_binary(VeliqExprKind kind, VeliqParseValue* lhs,
                                   const VeliqLocation& lhs_at, VeliqParseValue* rhs,
                                   const VeliqLocation& rhs_at, const VeliqLocation& whole)
{
    Value l(lhs), r(rhs);
    const char* op;
    switch (kind) {
        case VELIQ_ADD:
            op = "+";
            break;
        case VELIQ_SUB:
            op = "-";
            break;
        case VELIQ_MUL:
            op = "*";
            break;
        case VELIQ_DIV:
            op = "/";
            break;
        case VELIQ_MOD:
            op = "%";
            break;
        case VELIQ_EQ:
            op = "=";
            break;
        case VELIQ_NE:
            op = "!=";
            break;
        case VELIQ_LT:
            op = "<";
            break;
        case VELIQ_LE:
            op = "<=";
            break;
        case VELIQ_GT:
            op = ">";
            break;
        case VELIQ_GE:
            op = ">=";
            break;
        default:
            op = "\\";
            break;
    }
    const std::string mismatch = std::string("Type mismatch in the operands of '") + op + "'";
    const VeliqType t = l->type;
    // Base and depth must both agree: a place and a set of places are a mismatch. Later checks can
    // therefore look at `t` alone.
    if (!(t == r->type))
        return fail(whole, mismatch);
    // Reports the first non-static operand at its own position, left before right. It returns
    // bool, so each caller must return null itself after a false result.
    auto statics = [&]() -> bool {
        if (!l->is_static) {
            fail(lhs_at, kConstantExpected);
            return false;
        }
        if (!r->is_static) {
            fail(rhs_at, kConstantExpected);
            return false;
        }
        return true;
    };
    // `built` is the kind put in the tree. With `+`, numbers keep VELIQ_ADD, strings give
    // VELIQ_CONCAT and sets give VELIQ_UNION.
    VeliqExprKind built = kind;
    VeliqType result = t;
    switch (kind) {
        case VELIQ_ADD:
            // For `+` and `*` constancy is checked before the accepted types, so adding two
            // non-static Booleans reports the missing constant, not the type.
            if (!statics())
                return nullptr;
            if (t.is_scalar(VELIQ_TYPE_NUMERICAL))
                built = VELIQ_ADD;
            else if (t.is_scalar(VELIQ_TYPE_STRING))
                built = VELIQ_CONCAT;
            else if (t.is_set())
                built = VELIQ_UNION;
            else
                return fail(
                    whole,
                    mismatch + ": expressions of type numerical, string or set are expected");
            break;
        case VELIQ_MUL:
            if (!statics())
                return nullptr;
            if (t.is_scalar(VELIQ_TYPE_NUMERICAL))
                built = VELIQ_MUL;
            else if (t.is_set())
                built = VELIQ_INTERSECTION;
            else
                return fail(whole,
                            mismatch + ": expressions of type numerical or set are expected");
            break;
        case VELIQ_SUB:
        case VELIQ_DIV:
        case VELIQ_MOD:
            // Here the order is reversed: the type error wins over the constancy error.
            if (!t.is_scalar(VELIQ_TYPE_NUMERICAL))
                return fail(whole, mismatch + ": expressions of type numerical are expected");
            if (!statics())
                return nullptr;
            break;
        case VELIQ_DIFFERENCE:
            if (!t.is_set())
                return fail(whole, mismatch + ": expressions of type set are expected");
            if (!statics())
                return nullptr;
            break;
        default:  // comparisons
            // Comparisons put no further limit on the type here; equal types suffice, so sets can
            // be compared too.
            if (!statics())
                return nullptr;
            result = scalar(VELIQ_TYPE_BOOLEAN);
            break;
    }
    return finish(l, make_veliq_binary(built, std::move(l->expr), std::move(r->expr)), result,
                  true);
}

// Membership test between a static value and a static set; the result is a static Boolean.
VeliqParseValue* veliq_rule_in(VeliqParseValue* lhs, const VeliqLocation& lhs_at,
                               VeliqParseValue* rhs, const VeliqLocation& rhs_at,
                               const VeliqLocation& whole)
{
    Value l(lhs), r(rhs);
    // Must come before `element_type`, which subtracts 1 from an unsigned depth and would wrap
    // around for a scalar.
    if (!r->type.is_set())
        return fail(whole, "The second operand of 'in' is not a set");
    // Exactly one level apart: a place fits a set of places, and a set of places fits only a set
    // of such sets.
    if (!(l->type == r->type.element_type()))
        return fail(whole, "Type mismatch in the operands of 'in'");
    if (!l->is_static)
        return fail(lhs_at, kConstantExpected);
    if (!r->is_static)
        return fail(rhs_at, kConstantExpected);
    return finish(l, make_veliq_binary(VELIQ_IN, std::move(l->expr), std::move(r->expr)),
                  scalar(VELIQ_TYPE_BOOLEAN), true);
}

// `from` or `to` may be null for an open bound, but at least one is expected, as the chosen form
// shows. The string and the given bounds must be static.
VeliqParseValue* veliq_rule_substring(VeliqParseValue* string, const VeliqLocation& string_at,
                                      VeliqParseValue* from, const VeliqLocation& from_at,
                                      VeliqParseValue* to, const VeliqLocation& to_at)
{
    Value s(string), m(from), n(to);
    // Names the form the user wrote for the messages: both bounds, lower only, or upper only.
    const char* form = m && n ? "[m..n]" : m ? "[m..]" : "[..n]";
    if (!s->type.is_scalar(VELIQ_TYPE_STRING))
        return fail(string_at, std::string("Type mismatch in the operand of '") + form +
                                   "': expression of type string is expected");
    if (!s->is_static)
        return fail(string_at, kConstantExpected);
    const std::string index_message =
        m && n ? "Type mismatch in an index of '[m..n]': expressions of type numerical are expected"
               : std::string("Type mismatch in the index of '") + form +
                     "': expression of type numerical is expected";
    // Checks the lower bound before the upper one and skips an absent bound. Each is paired with
    // its own location so that errors point at the right index.
    for (auto [bound, at] : {std::pair{m.get(), &from_at}, std::pair{n.get(), &to_at}}) {
        if (!bound)
            continue;
        if (!bound->type.is_scalar(VELIQ_TYPE_NUMERICAL))
            return fail(*at, index_message);
        if (!bound->is_static)
            return fail(*at, kConstantExpected);
    }
    // Missing bounds are filled in, so the node always has both: `[..n]` starts at 0 and `[m..]`
    // ends at VELIQ_OPEN_END.
    VeliqExpr lower = m ? std::move(m->expr) : make_veliq_number(0);
    VeliqExpr upper = n ? std::move(n->expr) : make_veliq_number(VELIQ_OPEN_END);
    return finish(s, make_veliq_substring(std::move(s->expr), std::move(lower), std::move(upper)),
                  scalar(VELIQ_TYPE_STRING), true);
}

// A conditional with a fail branch takes the type of the other branch; otherwise both branches
// must share one type. `kept` selects the operand whose type and value object are used for the
// result.
VeliqParseValue* veliq_rule_if(VeliqParseValue* condition, const VeliqLocation& condition_at,
                               VeliqParseValue* then_value, const VeliqLocation& then_at,
                               VeliqParseValue* else_value, const VeliqLocation& else_at,
                               const VeliqLocation& whole)
{
    Value c(condition), a(then_value), b(else_value);
    if (!is_boolean(*c))
        return fail(condition_at, "Type mismatch in '?:': the condition must be Boolean");
    const bool a_fail = a->type.is_scalar(VELIQ_TYPE_FAIL);
    const bool b_fail = b->type.is_scalar(VELIQ_TYPE_FAIL);
    const bool all_static = c->is_static && a->is_static && b->is_static;
    const char* const either = "The operands of '?:' must be either Boolean or constant";
    Value* kept;
    if (!a_fail && !b_fail) {
        if (!(a->type == b->type)) {
            // The error spans both branches, from the start of the 'then' part to the end of the
            // 'else' part.
            VeliqLocation branches{then_at.first_line, then_at.first_column, else_at.last_line,
                                   else_at.last_column};
            return fail(
                branches,
                "Type mismatch in '?:': the 'then' and 'else' expressions must be of the same type");
        }
        // With Boolean branches, the condition or either branch may depend on the configuration.
        // For any other type all three must be constant: choosing between two numbers by a
        // non-static condition is refused.
        if (!is_boolean(*a) && !all_static)
            return fail(whole, either);
        kept = &a;
    } else {
        // Whether the fail branch is taken must be decidable without a configuration.
        if (!c->is_static)
            return fail(
                condition_at,
                "The condition of '?:' must be constant if the 'then' or 'else' expressions are of type fail");
        // A Boolean branch beside a fail branch may be non-static; a branch of another type, such
        // as numerical, has to be constant.
        if (!is_boolean(*a) && !is_boolean(*b) && !(a->is_static && b->is_static))
            return fail(whole, either);
        // If both branches are of type fail, `b` is kept and the result is of type fail as well.
        kept = a_fail ? &b : &a;
    }
    // The type is copied out first, and the node takes all three trees before `finish` overwrites
    // the kept value.
    VeliqType type = (*kept)->type;
    VeliqExpr node = make_veliq_if(std::move(c->expr), std::move(a->expr), std::move(b->expr));
    return finish(*kept, std::move(node), type, all_static);
}

// `k` is not checked here; `veliq_rule_threshold_bracket` does that. The list must have depth 1
// over Booleans, and its combined static flag becomes that of the result.
VeliqParseValue* veliq_rule_threshold_list(VeliqParseValue* k, VeliqParseValue* list,
                                           const VeliqLocation& list_at)
{
    Value kv(k), l(list);
    if (!l->type.element_type().is_scalar(VELIQ_TYPE_BOOLEAN))
        return fail(
            list_at,
            "Type mismatch in the operands of 'threshold[*]': the operands must be Boolean");
    // The operands move from the list node straight into the threshold node, so the set node built
    // during parsing is dropped.
    std::vector<VeliqExpr> operands = std::move(l->expr.list()->operands);
    return finish(l, make_veliq_threshold_list(std::move(kv->expr), std::move(operands)),
                  scalar(VELIQ_TYPE_BOOLEAN), l->is_static);
}

// Starts a list from its first element, which fixes the element type: a number gives a set of
// numbers at depth 1. The element need not be static, because a threshold list may hold non-static
// Booleans.
VeliqParseValue* veliq_rule_list_start(VeliqParseValue* element)
{
    Value e(element);
    std::vector<VeliqExpr> operands;
    operands.push_back(std::move(e->expr));
    return finish(e, make_veliq_list(std::move(operands)), e->type.set_of(), e->is_static);
}

// Extends the list in place and returns the same value object. On a mismatch both the list and the
// element are freed, and the error is placed at the list.
VeliqParseValue* veliq_rule_list_append(VeliqParseValue* list, const VeliqLocation& list_at,
                                        VeliqParseValue* element)
{
    Value l(list), e(element);
    if (!(e->type == l->type.element_type()))
        return fail(list_at, "Type mismatch: all expressions in the list must be of the same type");
    l->expr.list()->operands.push_back(std::move(e->expr));
    // A single non-static element makes the list non-static for good.
    l->is_static = l->is_static && e->is_static;
    return l.release();
}

// Declares a variable ranging over a static set. A failed check returns before the scope is
// opened, so after null there is no scope to close; after success the caller owes one
// `close_scope`.
VeliqBinding* veliq_rule_decl_in(VeliqTypeScope& scope, std::string* name, VeliqParseValue* domain,
                                 const VeliqLocation& domain_at)
{
    std::unique_ptr<std::string> n(name);
    Value d(domain);
    if (!d->type.is_set())
        return fail(domain_at,
                    "Type mismatch: the domain of the variable " + *n + " must be a set");
    if (!d->is_static)
        return fail(domain_at, kConstantExpected);
    // The domain was typed before this point, so the new name is not visible inside it. An outer
    // variable of the same name can still be used there and is hidden afterwards.
    scope.open_scope();
    scope.declare(*n, VeliqDeclaration{d->type.element_type(), d->is_static});
    // The name is moved only now, after `declare` has read it.
    return new VeliqBinding{make_veliq_variable(std::move(*n)), std::move(d->expr)};
}

// Binds a name to an expression rather than to a range. A Boolean definition may depend on the
// configuration; one of another type must be constant.
VeliqBinding* veliq_rule_decl_eq(VeliqTypeScope& scope, std::string* name,
                                 VeliqParseValue* definition, const VeliqLocation& definition_at)
{
    std::unique_ptr<std::string> n(name);
    Value d(definition);
    if (!is_boolean(*d) && !d->is_static)
        return fail(definition_at, "The defining exression must be Boolean or constant");
    scope.open_scope();
    // Unlike in `veliq_rule_decl_in`, the flag can be false here, and later uses of the name
    // inherit it.
    scope.declare(*n, VeliqDeclaration{d->type, d->is_static});
    return new VeliqBinding{make_veliq_variable(std::move(*n)), std::move(d->expr)};
}

namespace {
const char* binder_keyword(VeliqExprKind kind)
{
    switch (kind) {
        case VELIQ_FORALL:
            return "forall";
        case VELIQ_EXISTS:
            return "exists";
        case VELIQ_XORSUM:
            return "xorsum";
        default:
            return "threshold";
    }
}

std::string body_message(VeliqExprKind kind)
{
    return std::string("Type mismatch in '") + binder_keyword(kind) +
           "': the body must be a Boolean expression";
}
}  // namespace

// Builds nested binder nodes from a list of declarations. `such_that` must not be null, even if no
// condition was written. Only the body type is tested here, as `veliq_rule_such_that` checks the
// condition.
VeliqParseValue* veliq_rule_quantifier(VeliqTypeScope& scope, VeliqExprKind kind,
                                       VeliqBindingList* bindings, VeliqParseValue* such_that,
                                       VeliqParseValue* body, const VeliqLocation& body_at)
{
    std::unique_ptr<VeliqBindingList> list(bindings);
    Value st(such_that), b(body);
    if (!is_boolean(*b)) {
        // The loop that normally closes the scopes is not reached on this path, so they are closed
        // here.
        close_binder_scopes(scope, list->items.size());
        return fail(body_at, body_message(kind));
    }
    // One node per binder, from the last outwards; the last one carries the
    // such-that condition.
    const bool is_static = b->is_static && st->is_static;
    VeliqExpr node = std::move(b->expr);
    VeliqExpr condition = std::move(st->expr);
    // For binders x, y with condition c, the first pass builds y with c around the body, and the
    // second builds x with condition true around that.
    for (size_t i = list->items.size(); i-- > 0;) {
        VeliqBinding* binder = list->items[i];
        node = make_veliq_binder(kind, std::move(binder->variable), std::move(binder->value),
                                 std::move(condition), std::move(node));
        // The condition was moved into the node just built, so the next outer binder needs a fresh
        // one that excludes nothing.
        condition = make_veliq_bool(true);
        scope.close_scope();
    }
    return finish(b, std::move(node), scalar(VELIQ_TYPE_BOOLEAN), is_static);
}

// The threshold form takes a single binding and so needs one node and one scope. The body must be
// Boolean but, like the condition, may be non-static; `k` is used without a check.
VeliqParseValue* veliq_rule_threshold_binder(VeliqTypeScope& scope, VeliqParseValue* k,
                                             VeliqBinding* binding, VeliqParseValue* such_that,
                                             VeliqParseValue* body, const VeliqLocation& body_at)
{
    Value kv(k), st(such_that), b(body);
    std::unique_ptr<VeliqBinding> binder(binding);
    // Closed before the checks so that the error return and the normal path both leave the table
    // balanced. The trees are already built and no longer need the lookup.
    scope.close_scope();
    if (!is_boolean(*b))
        return fail(body_at, body_message(VELIQ_THRESHOLD));
    const bool is_static = b->is_static && st->is_static;
    VeliqExpr node = make_veliq_threshold_binder(std::move(kv->expr), std::move(binder->variable),
                                                 std::move(binder->value), std::move(st->expr),
                                                 std::move(b->expr));
    return finish(b, std::move(node), scalar(VELIQ_TYPE_BOOLEAN), is_static);
}

// Collects the body values for the bound elements into a set. Unlike a quantifier, it accepts a
// body of any type but demands that both condition and body be constant.
VeliqParseValue* veliq_rule_gather(VeliqTypeScope& scope, VeliqBinding* binding,
                                   VeliqParseValue* such_that, const VeliqLocation& such_that_at,
                                   VeliqParseValue* body, const VeliqLocation& body_at)
{
    Value st(such_that), b(body);
    std::unique_ptr<VeliqBinding> binder(binding);
    scope.close_scope();
    if (!st->is_static)
        return fail(such_that_at, kConstantExpected);
    if (!b->is_static)
        return fail(body_at, kConstantExpected);
    // The body type gains one level: a body of type signal gives a set of signals, and a body that
    // is itself a set gives a nested set.
    const VeliqType type = b->type.set_of();
    VeliqExpr node =
        make_veliq_binder(VELIQ_GATHER, std::move(binder->variable), std::move(binder->value),
                          std::move(st->expr), std::move(b->expr));
    return finish(b, std::move(node), type, true);
}

// Wraps the body in one node per definition, with the first definition outermost. The result keeps
// the type of the body.
VeliqParseValue* veliq_rule_let(VeliqTypeScope& scope, VeliqBindingList* bindings,
                                VeliqParseValue* body, const VeliqLocation& body_at)
{
    std::unique_ptr<VeliqBindingList> list(bindings);
    Value b(body);
    // The body follows the same rule as a definition: Boolean, or constant if of another type.
    if (!is_boolean(*b) && !b->is_static) {
        close_binder_scopes(scope, list->items.size());
        return fail(body_at, "Type mismatch in 'let': the body must be Boolean or constant");
    }
    VeliqExpr node = std::move(b->expr);
    // Going backwards puts later definitions inside earlier ones, so `y` may refer to `x` when `x`
    // is declared first.
    for (size_t i = list->items.size(); i-- > 0;) {
        VeliqBinding* binder = list->items[i];
        node =
            make_veliq_let(std::move(binder->variable), std::move(binder->value), std::move(node));
        scope.close_scope();
    }
    // The body's flag alone is enough, because a non-static definition has already made the uses
    // of its name non-static.
    return finish(b, std::move(node), b->type, b->is_static);
}

// Checks the type and returns the same value. Constancy is left to the consumer: quantifiers merge
// the flag into their own, while `veliq_rule_gather` refuses a non-static condition.
VeliqParseValue* veliq_rule_such_that(VeliqParseValue* condition, const VeliqLocation& at)
{
    Value c(condition);
    if (!is_boolean(*c))
        return fail(at, "Type mismatch in 's.t.': the condition must be a Boolean expression");
    return c.release();
}

// Checks the threshold number once for both threshold forms, which use it without further tests,
// and returns the same value.
VeliqParseValue* veliq_rule_threshold_bracket(VeliqParseValue* k, const VeliqLocation& at)
{
    Value v(k);
    if (!v->type.is_scalar(VELIQ_TYPE_NUMERICAL))
        return fail(at, "Type mismatch in 'threshold[*]': the threshold must be numerical");
    if (!v->is_static)
        return fail(at, kConstantExpected);
    return v.release();
}
