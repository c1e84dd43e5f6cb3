#pragma once
// Static types of VELIQ expressions and the parse-time scope of
// identifiers. Types exist only while a predicate is parsed; the tree handed
// on keeps the nodes alone.
#include <cstdint>
#include <string>

#include "veliq/veliq_expr.h"
#include "veliq/veliq_scope.h"

enum VeliqBaseType : uint32_t {
    VELIQ_TYPE_FAIL = 0,
    VELIQ_TYPE_CONDITION = 1,
    VELIQ_TYPE_EVENT = 2,
    VELIQ_TYPE_PLACE = 3,
    VELIQ_TYPE_TRANSITION = 4,
    VELIQ_TYPE_SIGNAL = 5,
    VELIQ_TYPE_NUMERICAL = 6,
    VELIQ_TYPE_STRING = 7,
    VELIQ_TYPE_BOOLEAN = 8,
};

// A scalar of `base` (set_depth 0), a set of such scalars (1), or sets
// nested set_depth deep.
struct VeliqType {
    VeliqBaseType base = VELIQ_TYPE_FAIL;
    uint32_t set_depth = 0;

    static VeliqType scalar(VeliqBaseType b) { return VeliqType{b, 0}; }
    static VeliqType make(VeliqBaseType b, uint32_t depth) { return VeliqType{b, depth}; }
    bool is_scalar(VeliqBaseType b) const { return base == b && set_depth == 0; }
    bool is_set() const { return set_depth > 0; }
    // Only for sets.
    VeliqType element_type() const { return VeliqType{base, set_depth - 1}; }
    VeliqType set_of() const { return VeliqType{base, set_depth + 1}; }

    friend bool operator==(const VeliqType& a, const VeliqType& b)
    {
        return a.base == b.base && a.set_depth == b.set_depth;
    }
};

// The semantic value of an expression during the parse: the tree, its type
// and whether it is independent of the configuration.
struct VeliqParseValue {
    VeliqExpr expr;
    VeliqType type;
    bool is_static = true;
};

// What an identifier is declared as.
struct VeliqDeclaration {
    VeliqType type;
    bool is_static = true;
};

using VeliqTypeScope = VeliqScope<VeliqDeclaration>;

// Declares the eleven predefined set names (CONDITIONS ... LOCAL) in the
// table's current scope, in their fixed order.
void declare_veliq_predefined_names(VeliqTypeScope& scope);
