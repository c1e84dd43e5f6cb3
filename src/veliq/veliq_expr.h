#pragma once
// The VELIQ expression tree. One value type, VeliqExpr, holds every node of a
// predicate from parsing to encoding: values (Booleans, numbers, strings,
// references to model records, variables) and operators share it, so that
// evaluation can replace an operator by the value it denotes in place.
//
// A VeliqExpr is a tagged union of 77 kinds. The kind numbers are binding:
// every per-kind table of the subsystem is indexed by them. Value kinds
// (0 to 8) keep their payload in the node; every other kind owns exactly one
// heap box (see the node structs below). The tree is strict: a node has one
// parent; copying copies the whole subtree; destroying frees it. Copy,
// destruction and printing work without recursion, so arbitrarily deep
// trees (long left-deep chains of binary operators) are safe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "veliq/veliq_scope.h"

enum VeliqExprKind : uint32_t {
    // values
    VELIQ_BOOL = 0,
    VELIQ_NUMBER = 1,
    VELIQ_STRING = 2,
    VELIQ_CONDITION = 3,
    VELIQ_EVENT = 4,
    VELIQ_PLACE = 5,
    VELIQ_TRANSITION = 6,
    VELIQ_SIGNAL = 7,
    VELIQ_VARIABLE = 8,
    // unary: message string
    VELIQ_FAIL = 9,
    // counted: configuration atoms; count = number of marks - 1
    VELIQ_STATE = 10,
    VELIQ_ENABLED = 11,
    VELIQ_NEXT = 12,
    // unary prefix operators
    VELIQ_CONDITION_AT = 13,
    VELIQ_EVENT_AT = 14,
    VELIQ_PLACE_AT = 15,
    VELIQ_TRANSITION_AT = 16,
    VELIQ_SIGNAL_AT = 17,
    VELIQ_PLACES_MATCHING = 18,
    VELIQ_TRANSITIONS_MATCHING = 19,
    VELIQ_SIGNALS_MATCHING = 20,
    VELIQ_NUMBER_OF = 21,
    VELIQ_NAME_OF = 22,
    VELIQ_TO_STRING = 23,
    VELIQ_LENGTH = 24,
    VELIQ_DOWNCLOSE = 25,
    VELIQ_TRIGGERS = 26,
    VELIQ_IS_INIT = 27,
    VELIQ_IS_CUTOFF = 28,
    VELIQ_IS_INPUT = 29,
    VELIQ_IS_OUTPUT = 30,
    VELIQ_IS_INTERNAL = 31,
    VELIQ_IS_DUMMY = 32,
    VELIQ_IS_LOCAL = 33,
    VELIQ_IS_PLUS = 34,
    VELIQ_IS_MINUS = 35,
    VELIQ_NOT = 36,
    VELIQ_NEGATE = 37,
    VELIQ_PRESET = 38,
    VELIQ_POSTSET = 39,
    VELIQ_CONDITIONS_OF = 40,
    VELIQ_EVENTS_OF = 41,
    VELIQ_PLACES_OF = 42,
    VELIQ_TRANSITIONS_OF = 43,
    VELIQ_SIGNALS_OF = 44,
    VELIQ_CARD = 45,
    // binary
    VELIQ_IMPLIES = 46,
    VELIQ_IFF = 47,
    VELIQ_ADD = 48,
    VELIQ_SUB = 49,
    VELIQ_MUL = 50,
    VELIQ_DIV = 51,
    VELIQ_MOD = 52,
    VELIQ_EQ = 53,
    VELIQ_NE = 54,
    VELIQ_LT = 55,
    VELIQ_LE = 56,
    VELIQ_GT = 57,
    VELIQ_GE = 58,
    VELIQ_CONCAT = 59,
    VELIQ_UNION = 60,
    VELIQ_INTERSECTION = 61,
    VELIQ_DIFFERENCE = 62,
    VELIQ_IN = 63,
    // ternary
    VELIQ_SUBSTRING = 64,
    VELIQ_IF = 65,
    // lists
    VELIQ_AND = 66,
    VELIQ_OR = 67,
    VELIQ_XOR = 68,
    VELIQ_THRESHOLD_LIST = 69,
    VELIQ_LIST = 70,
    // binders
    VELIQ_FORALL = 71,
    VELIQ_EXISTS = 72,
    VELIQ_XORSUM = 73,
    VELIQ_THRESHOLD = 74,
    VELIQ_GATHER = 75,
    VELIQ_LET = 76,
};

inline constexpr uint32_t kVeliqKindCount = 77;
// Upper bound of a substring whose end was not written.
inline constexpr int32_t VELIQ_OPEN_END = 2147483647;

// The storage class of a kind: what the node holds.
enum VeliqNodeClass : uint8_t {
    VELIQ_CLASS_BOOL,              // 0
    VELIQ_CLASS_NUMBER,            // 1
    VELIQ_CLASS_TEXT,              // 2 and 8: a byte string
    VELIQ_CLASS_REF,               // 3 to 7: a model record
    VELIQ_CLASS_UNARY,             // 9, 13 to 45
    VELIQ_CLASS_COUNTED,           // 10 to 12
    VELIQ_CLASS_BINARY,            // 46 to 63
    VELIQ_CLASS_TERNARY,           // 64, 65, 76
    VELIQ_CLASS_LIST,              // 66, 67, 68, 70
    VELIQ_CLASS_THRESHOLD_LIST,    // 69
    VELIQ_CLASS_BINDER,            // 71, 72, 73, 75
    VELIQ_CLASS_THRESHOLD_BINDER,  // 74
};

constexpr VeliqNodeClass veliq_node_class(VeliqExprKind kind)
{
    switch (kind) {
        case VELIQ_BOOL:
            return VELIQ_CLASS_BOOL;
        case VELIQ_NUMBER:
            return VELIQ_CLASS_NUMBER;
        case VELIQ_STRING:
        case VELIQ_VARIABLE:
            return VELIQ_CLASS_TEXT;
        case VELIQ_CONDITION:
        case VELIQ_EVENT:
        case VELIQ_PLACE:
        case VELIQ_TRANSITION:
        case VELIQ_SIGNAL:
            return VELIQ_CLASS_REF;
        case VELIQ_STATE:
        case VELIQ_ENABLED:
        case VELIQ_NEXT:
            return VELIQ_CLASS_COUNTED;
        case VELIQ_SUBSTRING:
        case VELIQ_IF:
        case VELIQ_LET:
            return VELIQ_CLASS_TERNARY;
        case VELIQ_AND:
        case VELIQ_OR:
        case VELIQ_XOR:
        case VELIQ_LIST:
            return VELIQ_CLASS_LIST;
        case VELIQ_THRESHOLD_LIST:
            return VELIQ_CLASS_THRESHOLD_LIST;
        case VELIQ_FORALL:
        case VELIQ_EXISTS:
        case VELIQ_XORSUM:
        case VELIQ_GATHER:
            return VELIQ_CLASS_BINDER;
        case VELIQ_THRESHOLD:
            return VELIQ_CLASS_THRESHOLD_BINDER;
        default:
            return kind >= VELIQ_IMPLIES ? VELIQ_CLASS_BINARY : VELIQ_CLASS_UNARY;
    }
}

constexpr bool veliq_has_box(VeliqExprKind kind)
{
    return kind >= VELIQ_FAIL;
}

// A reference to a record of the loaded model (condition, event, place,
// transition or signal, of any model kind). The record belongs to the model;
// its index (and, for places, transitions and signals, its name) is kept
// here so that printing and ordering need not know the record type.
struct VeliqNodeRef {
    const void* record = nullptr;
    uint32_t index = 0;
    const std::string* name = nullptr;
};

struct VeliqUnaryNode;
struct VeliqCountedNode;
struct VeliqBinaryNode;
struct VeliqTernaryNode;
struct VeliqListNode;
struct VeliqThresholdListNode;
struct VeliqBinderNode;
struct VeliqThresholdBinderNode;

class VeliqExpr {
public:
    // The Boolean false.
    VeliqExpr() noexcept : kind_(VELIQ_BOOL) { u_.boolean = false; }
    VeliqExpr(const VeliqExpr& other);
    VeliqExpr(VeliqExpr&& other) noexcept;
    // Both assignments are safe when `other` lies inside this node's subtree.
    VeliqExpr& operator=(const VeliqExpr& other);
    VeliqExpr& operator=(VeliqExpr&& other) noexcept;
    ~VeliqExpr();

    VeliqExprKind kind() const { return kind_; }
    VeliqNodeClass node_class() const { return veliq_node_class(kind_); }

    // Value payloads (meaningful only for the matching kind).
    bool boolean() const { return u_.boolean; }
    int32_t number() const { return u_.number; }
    // VELIQ_STRING: the bytes; VELIQ_VARIABLE: the identifier.
    const std::string& text() const { return u_.text; }
    const VeliqNodeRef& ref() const { return u_.ref; }
    // The model record of a reference kind, as the caller's record type.
    template <class Record>
    const Record* record() const
    {
        return static_cast<const Record*>(u_.ref.record);
    }

    // Checked access by class: the box when the node is of that class, else
    // null.
    VeliqUnaryNode* unary() { return box_if<VeliqUnaryNode>(VELIQ_CLASS_UNARY); }
    VeliqCountedNode* counted() { return box_if<VeliqCountedNode>(VELIQ_CLASS_COUNTED); }
    VeliqBinaryNode* binary() { return box_if<VeliqBinaryNode>(VELIQ_CLASS_BINARY); }
    VeliqTernaryNode* ternary() { return box_if<VeliqTernaryNode>(VELIQ_CLASS_TERNARY); }
    VeliqListNode* list() { return box_if<VeliqListNode>(VELIQ_CLASS_LIST); }
    VeliqThresholdListNode* threshold_list()
    {
        return box_if<VeliqThresholdListNode>(VELIQ_CLASS_THRESHOLD_LIST);
    }
    VeliqBinderNode* binder() { return box_if<VeliqBinderNode>(VELIQ_CLASS_BINDER); }
    VeliqThresholdBinderNode* threshold_binder()
    {
        return box_if<VeliqThresholdBinderNode>(VELIQ_CLASS_THRESHOLD_BINDER);
    }
    const VeliqUnaryNode* unary() const { return const_cast<VeliqExpr*>(this)->unary(); }
    const VeliqCountedNode* counted() const { return const_cast<VeliqExpr*>(this)->counted(); }
    const VeliqBinaryNode* binary() const { return const_cast<VeliqExpr*>(this)->binary(); }
    const VeliqTernaryNode* ternary() const { return const_cast<VeliqExpr*>(this)->ternary(); }
    const VeliqListNode* list() const { return const_cast<VeliqExpr*>(this)->list(); }
    const VeliqThresholdListNode* threshold_list() const
    {
        return const_cast<VeliqExpr*>(this)->threshold_list();
    }
    const VeliqBinderNode* binder() const { return const_cast<VeliqExpr*>(this)->binder(); }
    const VeliqThresholdBinderNode* threshold_binder() const
    {
        return const_cast<VeliqExpr*>(this)->threshold_binder();
    }

    // Checked access by kind: the payload (value kinds) or the box (all other
    // kinds) when the node is of kind K, else null.
    template <VeliqExprKind K>
    auto* get_if();
    template <VeliqExprKind K>
    const auto* get_if() const
    {
        return const_cast<VeliqExpr*>(this)->template get_if<K>();
    }

    // Child slots in member order (nothing for value kinds). The pointers stay
    // valid until the node or one of its lists is changed.
    void children(std::vector<VeliqExpr*>& out);
    void children(std::vector<const VeliqExpr*>& out) const;

    // Construction of value kinds (see also the make_veliq_* factories).
    static VeliqExpr make_bool(bool value);
    static VeliqExpr make_number(int32_t value);
    static VeliqExpr make_text(VeliqExprKind kind, std::string text);
    static VeliqExpr make_ref(VeliqExprKind kind, const void* record, uint32_t index,
                              const std::string* name);
    // Takes ownership of `box`, a new box of the class of `kind`.
    static VeliqExpr make_boxed(VeliqExprKind kind, void* box);

private:
    template <class Box>
    Box* box_if(VeliqNodeClass c)
    {
        return node_class() == c ? static_cast<Box*>(u_.box) : nullptr;
    }
    // Frees the payload; the node is left without one (kind unchanged).
    void release() noexcept;
    // Moves every child that owns a box into `pending`.
    void take_boxed_children(std::vector<VeliqExpr>& pending) noexcept;
    void steal(VeliqExpr& other) noexcept;

    VeliqExprKind kind_;
    union Payload {
        Payload() {}
        ~Payload() {}
        bool boolean;
        int32_t number;
        std::string text;
        VeliqNodeRef ref;
        void* box;
    } u_;
};

// Kinds 9 and 13 to 45. For VELIQ_FAIL the operand is the message string.
struct VeliqUnaryNode {
    VeliqExpr operand;
};

// Kinds 10 to 12.
struct VeliqCountedNode {
    uint32_t count = 0;  // number of marks minus one: the configuration
    VeliqExpr operand;
};

// Kinds 46 to 63.
struct VeliqBinaryNode {
    VeliqExpr lhs;
    VeliqExpr rhs;
};

// VELIQ_SUBSTRING: string, from, to (absent bounds are 0 and VELIQ_OPEN_END).
// VELIQ_IF: condition, then, else.
// VELIQ_LET: variable (a VELIQ_VARIABLE), value, body.
struct VeliqTernaryNode {
    VeliqExpr first;
    VeliqExpr second;
    VeliqExpr third;
};

// VELIQ_AND, VELIQ_OR, VELIQ_XOR (Boolean operands) and VELIQ_LIST (a set,
// kept sorted by veliq_value_less and free of duplicates once expanded).
struct VeliqListNode {
    std::vector<VeliqExpr> operands;
};

// VELIQ_THRESHOLD_LIST: at least k of the Boolean operands hold.
struct VeliqThresholdListNode {
    VeliqExpr k;
    std::vector<VeliqExpr> operands;
};

// VELIQ_FORALL, VELIQ_EXISTS, VELIQ_XORSUM, VELIQ_GATHER. `variable` is a
// VELIQ_VARIABLE; an absent such-that condition is VELIQ_BOOL true.
struct VeliqBinderNode {
    VeliqExpr variable;
    VeliqExpr domain;
    VeliqExpr condition;
    VeliqExpr body;
};

// VELIQ_THRESHOLD; an absent k is VELIQ_NUMBER 2.
struct VeliqThresholdBinderNode {
    VeliqExpr k;
    VeliqExpr variable;
    VeliqExpr domain;
    VeliqExpr condition;
    VeliqExpr body;
};

template <VeliqNodeClass C>
struct VeliqClassPayload;
template <>
struct VeliqClassPayload<VELIQ_CLASS_BOOL> {
    using type = bool;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_NUMBER> {
    using type = int32_t;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_TEXT> {
    using type = std::string;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_REF> {
    using type = VeliqNodeRef;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_UNARY> {
    using type = VeliqUnaryNode;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_COUNTED> {
    using type = VeliqCountedNode;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_BINARY> {
    using type = VeliqBinaryNode;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_TERNARY> {
    using type = VeliqTernaryNode;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_LIST> {
    using type = VeliqListNode;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_THRESHOLD_LIST> {
    using type = VeliqThresholdListNode;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_BINDER> {
    using type = VeliqBinderNode;
};
template <>
struct VeliqClassPayload<VELIQ_CLASS_THRESHOLD_BINDER> {
    using type = VeliqThresholdBinderNode;
};

template <VeliqExprKind K>
auto* VeliqExpr::get_if()
{
    constexpr VeliqNodeClass c = veliq_node_class(K);
    using Payload = typename VeliqClassPayload<c>::type;
    if (kind_ != K)
        return static_cast<Payload*>(nullptr);
    if constexpr (c == VELIQ_CLASS_BOOL)
        return &u_.boolean;
    else if constexpr (c == VELIQ_CLASS_NUMBER)
        return &u_.number;
    else if constexpr (c == VELIQ_CLASS_TEXT)
        return &u_.text;
    else if constexpr (c == VELIQ_CLASS_REF)
        return &u_.ref;
    else
        return static_cast<Payload*>(u_.box);
}

// Factories: each takes its members by value and returns the node.
VeliqExpr make_veliq_bool(bool value);
VeliqExpr make_veliq_number(int32_t value);
VeliqExpr make_veliq_string(std::string text);
VeliqExpr make_veliq_variable(std::string name);
// Kinds 9 and 13 to 45.
VeliqExpr make_veliq_unary(VeliqExprKind kind, VeliqExpr operand);
VeliqExpr make_veliq_fail(std::string message);
// Kinds 10 to 12.
VeliqExpr make_veliq_counted(VeliqExprKind kind, uint32_t count, VeliqExpr operand);
// Kinds 46 to 63.
VeliqExpr make_veliq_binary(VeliqExprKind kind, VeliqExpr lhs, VeliqExpr rhs);
VeliqExpr make_veliq_substring(VeliqExpr string, VeliqExpr from, VeliqExpr to);
VeliqExpr make_veliq_if(VeliqExpr condition, VeliqExpr then_branch, VeliqExpr else_branch);
VeliqExpr make_veliq_let(VeliqExpr variable, VeliqExpr value, VeliqExpr body);
// Kinds 66, 67, 68, 70.
VeliqExpr make_veliq_list(VeliqExprKind kind, std::vector<VeliqExpr> operands);
// A VELIQ_LIST (a set) of the values, in the given order.
VeliqExpr make_veliq_list(std::vector<VeliqExpr> values);
VeliqExpr make_veliq_threshold_list(VeliqExpr k, std::vector<VeliqExpr> operands);
// Kinds 71, 72, 73, 75.
VeliqExpr make_veliq_binder(VeliqExprKind kind, VeliqExpr variable, VeliqExpr domain,
                            VeliqExpr condition, VeliqExpr body);
VeliqExpr make_veliq_threshold_binder(VeliqExpr k, VeliqExpr variable, VeliqExpr domain,
                                      VeliqExpr condition, VeliqExpr body);
// Shorthands of the expansion.
VeliqExpr make_veliq_and_pair(VeliqExpr a, VeliqExpr b);
VeliqExpr make_veliq_or_pair(VeliqExpr a, VeliqExpr b);
VeliqExpr make_veliq_xor_pair(VeliqExpr a, VeliqExpr b);
VeliqExpr make_veliq_implies(VeliqExpr a, VeliqExpr b);

// References to model records; any record type with `index` (and `name`
// for places, transitions and signals) will do.
template <class Record>
VeliqExpr make_veliq_condition(const Record* condition)
{
    return VeliqExpr::make_ref(VELIQ_CONDITION, condition, condition->index, nullptr);
}
template <class Record>
VeliqExpr make_veliq_event(const Record* event)
{
    return VeliqExpr::make_ref(VELIQ_EVENT, event, event->index, nullptr);
}
template <class Record>
VeliqExpr make_veliq_place(const Record* place)
{
    return VeliqExpr::make_ref(VELIQ_PLACE, place, place->index, &place->name);
}
template <class Record>
VeliqExpr make_veliq_transition(const Record* transition)
{
    return VeliqExpr::make_ref(VELIQ_TRANSITION, transition, transition->index, &transition->name);
}
template <class Record>
VeliqExpr make_veliq_signal(const Record* signal)
{
    return VeliqExpr::make_ref(VELIQ_SIGNAL, signal, signal->index, &signal->name);
}

// The operand of kinds 9 to 45 (for 10 to 12 the one behind the count; for
// VELIQ_FAIL the message); null for every other kind.
VeliqExpr* veliq_unary_operand(VeliqExpr& node);
const VeliqExpr* veliq_unary_operand(const VeliqExpr& node);

// Structural equality of two trees (kinds, payloads, counts, members).
bool veliq_equal(const VeliqExpr& a, const VeliqExpr& b);

// Strict weak order on values of one kind, used to sort sets: false for
// different kinds and for kinds other than 0 to 7 and VELIQ_LIST.
bool veliq_value_less(const VeliqExpr& a, const VeliqExpr& b);

// Whether the identifier `name` occurs free in `e`.
bool veliq_occurs_free(const std::string& name, const VeliqExpr& e);

using VeliqStaticScope = VeliqScope<bool>;
// Whether `e` is independent of every configuration; variables take the
// innermost flag bound in `scope` (false when unbound). The scope is left as
// it was given.
bool veliq_is_static(VeliqStaticScope& scope, const VeliqExpr& e);
