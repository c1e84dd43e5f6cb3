#pragma once
// The type rules of the VELIQ grammar: one function per group of rules,
// called from the parser's actions. Each checks the types and static flags
// of its operands in a fixed order, reports the first failing check as a
// syntax error at its location and returns null (or false), having destroyed
// every value it was given; on success it builds the node and returns the
// result record, reusing one operand record.
#include <cstdint>
#include <string>
#include <vector>

#include "veliq/veliq_expr.h"
#include "veliq/veliq_location.h"
#include "veliq/veliq_type.h"

// A binder `x in S` or `x = e`: the bound variable (a VELIQ_VARIABLE) and the
// domain or definition. A binding owns one open scope of the type table
// from its reduction until its quantifier or let is built or it is
// discarded.
struct VeliqBinding {
    VeliqExpr variable;
    VeliqExpr value;
};

// Binders in source order.
struct VeliqBindingList {
    std::vector<VeliqBinding*> items;
    ~VeliqBindingList();
};

// Destroy a binding or a list of them whose scopes are still open, closing
// the scopes last binder first.
void discard_veliq_binding(VeliqTypeScope& scope, VeliqBinding* binding);
void discard_veliq_bindings(VeliqTypeScope& scope, VeliqBindingList* bindings);

VeliqParseValue* new_veliq_value(VeliqExpr expr, VeliqType type, bool is_static);

// Rule 2: hands the predicate to `result`.
bool veliq_rule_answer(VeliqParseValue* value, const VeliqLocation& at, VeliqExpr* result);
// Rule 7.
VeliqParseValue* veliq_rule_identifier(const VeliqTypeScope& scope, std::string* name,
                                       const VeliqLocation& at);
// Rules 8 to 44: `kind` is the node kind built; `run` the number of marks of
// the configuration atoms (rules 9 to 11).
VeliqParseValue* veliq_rule_prefix(VeliqExprKind kind, uint32_t run, VeliqParseValue* operand,
                                   const VeliqLocation& at);
// Rules 45, 46 and 64 to 66 (kinds IMPLIES, IFF, AND, OR, XOR).
VeliqParseValue* veliq_rule_connective(VeliqExprKind kind, VeliqParseValue* lhs,
                                       const VeliqLocation& lhs_at, VeliqParseValue* rhs,
                                       const VeliqLocation& rhs_at);
// Rules 47 to 58: `kind` is ADD for '+', MUL for '*', DIFFERENCE for '\',
// else the node kind.
VeliqParseValue* veliq_rule_binary(VeliqExprKind kind, VeliqParseValue* lhs,
                                   const VeliqLocation& lhs_at, VeliqParseValue* rhs,
                                   const VeliqLocation& rhs_at, const VeliqLocation& whole);
// Rule 59.
VeliqParseValue* veliq_rule_in(VeliqParseValue* lhs, const VeliqLocation& lhs_at,
                               VeliqParseValue* rhs, const VeliqLocation& rhs_at,
                               const VeliqLocation& whole);
// Rules 60 to 62; an absent bound is null (with any location).
VeliqParseValue* veliq_rule_substring(VeliqParseValue* string, const VeliqLocation& string_at,
                                      VeliqParseValue* from, const VeliqLocation& from_at,
                                      VeliqParseValue* to, const VeliqLocation& to_at);
// Rule 63.
VeliqParseValue* veliq_rule_if(VeliqParseValue* condition, const VeliqLocation& condition_at,
                               VeliqParseValue* then_value, const VeliqLocation& then_at,
                               VeliqParseValue* else_value, const VeliqLocation& else_at,
                               const VeliqLocation& whole);
// Rule 67.
VeliqParseValue* veliq_rule_threshold_list(VeliqParseValue* k, VeliqParseValue* list,
                                           const VeliqLocation& list_at);
// Rules 76 and 77.
VeliqParseValue* veliq_rule_list_start(VeliqParseValue* element);
VeliqParseValue* veliq_rule_list_append(VeliqParseValue* list, const VeliqLocation& list_at,
                                        VeliqParseValue* element);
// Rules 78 and 81: open a scope and declare the variable.
VeliqBinding* veliq_rule_decl_in(VeliqTypeScope& scope, std::string* name, VeliqParseValue* domain,
                                 const VeliqLocation& domain_at);
VeliqBinding* veliq_rule_decl_eq(VeliqTypeScope& scope, std::string* name,
                                 VeliqParseValue* definition, const VeliqLocation& definition_at);
// Rules 69 to 71 (kinds FORALL, EXISTS, XORSUM).
VeliqParseValue* veliq_rule_quantifier(VeliqTypeScope& scope, VeliqExprKind kind,
                                       VeliqBindingList* bindings, VeliqParseValue* such_that,
                                       VeliqParseValue* body, const VeliqLocation& body_at);
// Rule 72.
VeliqParseValue* veliq_rule_threshold_binder(VeliqTypeScope& scope, VeliqParseValue* k,
                                             VeliqBinding* binding, VeliqParseValue* such_that,
                                             VeliqParseValue* body, const VeliqLocation& body_at);
// Rule 73.
VeliqParseValue* veliq_rule_gather(VeliqTypeScope& scope, VeliqBinding* binding,
                                   VeliqParseValue* such_that, const VeliqLocation& such_that_at,
                                   VeliqParseValue* body, const VeliqLocation& body_at);
// Rule 74.
VeliqParseValue* veliq_rule_let(VeliqTypeScope& scope, VeliqBindingList* bindings,
                                VeliqParseValue* body, const VeliqLocation& body_at);
// Rule 85.
VeliqParseValue* veliq_rule_such_that(VeliqParseValue* condition, const VeliqLocation& at);
// Rule 87.
VeliqParseValue* veliq_rule_threshold_bracket(VeliqParseValue* k, const VeliqLocation& at);
