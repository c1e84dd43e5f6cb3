#pragma once
// Boolean expressions: products, sums, constants and literals. Every
// operation dispatches on the alternative, one handler each.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

class LogicExpr;

enum ExprTag : uint8_t { EXPR_AND = 0, EXPR_OR = 1, EXPR_CONST = 2, EXPR_LITERAL = 3 };

struct ExprAnd {
    std::vector<LogicExpr> children;
};

struct ExprOr {
    std::vector<LogicExpr> children;
};

struct ExprLiteral {
    std::string name;
    bool negated = false;
};

class LogicExpr {
public:
    using Variant = std::variant<ExprAnd, ExprOr, bool, ExprLiteral>;

    // The constant false.
    LogicExpr() : value_(false) {}
    explicit LogicExpr(bool value) : value_(value) {}
    explicit LogicExpr(ExprLiteral literal) : value_(std::move(literal)) {}
    explicit LogicExpr(ExprAnd product) : value_(std::move(product)) {}
    explicit LogicExpr(ExprOr sum) : value_(std::move(sum)) {}

    static LogicExpr make_and(std::vector<LogicExpr> children)
    {
        return LogicExpr(ExprAnd{std::move(children)});
    }
    static LogicExpr make_or(std::vector<LogicExpr> children)
    {
        return LogicExpr(ExprOr{std::move(children)});
    }
    static LogicExpr make_literal(std::string name, bool negated = false)
    {
        return LogicExpr(ExprLiteral{std::move(name), negated});
    }

    ExprTag tag() const { return static_cast<ExprTag>(value_.index()); }
    const Variant& value() const { return value_; }

    bool operator==(const LogicExpr& other) const;

private:
    Variant value_;
};

bool operator==(const ExprAnd& a, const ExprAnd& b);
bool operator==(const ExprOr& a, const ExprOr& b);
bool operator==(const ExprLiteral& a, const ExprLiteral& b);

// Literals of the expression (0 for constants).
unsigned expr_literal_count(const LogicExpr& e);
uint32_t expr_hash(const LogicExpr& e);
// The negation, pushed down to the literals; children keep their order.
LogicExpr expr_negate(const LogicExpr& e);
// Every literal's name must be in the map.
bool expr_evaluate(const LogicExpr& e, const std::unordered_map<std::string, bool>& values);

// "a (b + c')": products joined by blanks, sums by " + ", sums inside a
// product parenthesised.
std::string expr_to_equation(const LogicExpr& e);
// "a & (b | ~c)": constants 1'b1 and 1'b0; a name that is not a plain
// identifier is written escaped ("\name ").
std::string expr_to_verilog(const LogicExpr& e);
// A name as a Verilog identifier: itself when plain, else escaped.
std::string verilog_identifier(const std::string& name);
