/*
 * Compares, counts, hashes, negates and evaluates expression trees by visiting the variant at each
 * node and recursing through the children. Products and sums are handled alike except where their
 * meaning differs, and constants and literals end the recursion. Nothing is simplified or
 * reordered, so equality and hashing work on the form of a tree, not on the function it computes.
 */
#include "logic/logic_expr.h"
#include "logic/expr_visit.h"

#include "logic/hash_combine.h"

namespace {

// Folds the children's hashes from last to first; an empty list yields the bare seed.
uint32_t children_hash(const std::vector<LogicExpr>& children)
{
    uint32_t h = kLogicHashSeed;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        h = hash_combine(h, expr_hash(*it));
    return h;
}

std::vector<LogicExpr> negated_children(const std::vector<LogicExpr>& children)
{
    std::vector<LogicExpr> out;
    out.reserve(children.size());
    for (const LogicExpr& child : children)
        out.push_back(expr_negate(child));
    return out;
}

}  // namespace

// Order matters: a b and b a are different. Comparing the vectors calls LogicExpr::operator== on
// each pair, so the check goes down the whole tree.
bool operator==(const ExprAnd& a, const ExprAnd& b)
{
    return a.children == b.children;
}

bool operator==(const ExprOr& a, const ExprOr& b)
{
    return a.children == b.children;
}

bool operator==(const ExprLiteral& a, const ExprLiteral& b)
{
    return a.name == b.name && a.negated == b.negated;
}

// The variant compares the alternative first, so a product never equals a sum, even with the same
// children.
bool LogicExpr::operator==(const LogicExpr& other) const
{
    return value_ == other.value_;
}

// Counts occurrences, not distinct names: a (a + b) gives 3.
unsigned expr_literal_count(const LogicExpr& e)
{
    auto sum = [](const std::vector<LogicExpr>& children) {
        unsigned n = 0;
        for (const LogicExpr& child : children)
            n += expr_literal_count(child);
        return n;
    };
    return std::visit(ExprVisit{[&](const ExprAnd& a) { return sum(a.children); },
                                [&](const ExprOr& o) { return sum(o.children); },
                                [](bool) { return 0u; }, [](const ExprLiteral&) { return 1u; }},
                      e.value());
}

uint32_t expr_hash(const LogicExpr& e)
{
    // Products and sums alter the children's hash with different constants, so that the same
    // children under the other operator normally hash differently.
    return std::visit(
        ExprVisit{
            [](const ExprAnd& a) { return (children_hash(a.children) - 493758272u) ^ 0x050c5d1fu; },
            [](const ExprOr& o) { return (children_hash(o.children) - 1571720292u) ^ 0x040c5b8cu; },
            [](bool value) {
                unsigned char byte = value ? 1 : 0;
                return fnv1a_hash(&byte, 1);
            },
            [](const ExprLiteral& l) {
                unsigned char byte = l.negated ? 1 : 0;
                uint32_t n = fnv1a_hash(l.name.data(), l.name.size());
                return hash_combine(n, fnv1a_hash(&byte, 1));
            }},
        e.value());
}

// De Morgan's laws applied recursively: a (b + c') becomes a' + b' c. The literal count stays the
// same, and an empty product (true) turns into an empty sum (false).
LogicExpr expr_negate(const LogicExpr& e)
{
    return std::visit(
        ExprVisit{[](const ExprAnd& a) { return LogicExpr::make_or(negated_children(a.children)); },
                  [](const ExprOr& o) { return LogicExpr::make_and(negated_children(o.children)); },
                  [](bool value) { return LogicExpr(!value); },
                  [](const ExprLiteral& l) { return LogicExpr::make_literal(l.name, !l.negated); }},
        e.value());
}

// Stops at the first child that decides the result; an empty product is true and an empty sum
// false. A missing name makes at() throw, but only if evaluation reaches that literal.
bool expr_evaluate(const LogicExpr& e, const std::unordered_map<std::string, bool>& values)
{
    return std::visit(
        ExprVisit{[&](const ExprAnd& a) {
                      for (const LogicExpr& child : a.children)
                          if (!expr_evaluate(child, values))
                              return false;
                      return true;
                  },
                  [&](const ExprOr& o) {
                      for (const LogicExpr& child : o.children)
                          if (expr_evaluate(child, values))
                              return true;
                      return false;
                  },
                  [](bool value) { return value; },
                  [&](const ExprLiteral& l) { return values.at(l.name) != l.negated; }},
        e.value());
}
