// Equation and Verilog texts of expressions.
#include <algorithm>
#include <array>
#include <string_view>

#include "logic/logic_expr.h"
#include "logic/expr_visit.h"

namespace {

// The operators and constants of one output language. Literals have no entry here: text picks
// their form by checking which table it was given, so a further language needs a new branch there
// as well as a new table.
struct Syntax {
    // The separators carry their own blanks, because joined puts them between operands and adds
    // nothing. In the equation form the blank alone is the product sign.
    const char* product;
    const char* sum;
    const char* one;
    const char* zero;
};

// With this table the product of a and the sum of b and c is written a (b + c).
constexpr Syntax kEquation{" ", " + ", "1", "0"};
// The same product is written a & (b | c) here. The constants state a width of one bit, since an
// unsized 1 is at least 32 bits wide in Verilog.
constexpr Syntax kVerilog{" & ", " | ", "1'b1", "1'b0"};

// Declared ahead because text and joined call each other while they descend the expression.
std::string text(const LogicExpr& e, const Syntax& syntax);

// Writes the operands in the order of the list, without sorting or simplifying. An empty list
// yields an empty string, not the constant 1 or 0, so an AND or OR node needs at least one child
// to give a usable text.
std::string joined(const std::vector<LogicExpr>& children, const Syntax& syntax, bool product)
{
    std::string out;
    for (size_t k = 0; k < children.size(); ++k) {
        // The separator precedes each operand but the first, so a node with a single child shows
        // no operator.
        if (k > 0)
            out += product ? syntax.product : syntax.sum;
        // Product binds tighter than sum in both languages, so an OR directly below an AND needs
        // brackets, while an AND below an OR does not: a b + c already reads as (a b) + c. Nested
        // nodes of the same kind run together, which associativity allows. The tag alone decides,
        // so an OR with one child is bracketed too.
        bool bracket = product && children[k].tag() == EXPR_OR;
        if (bracket)
            out += '(';
        // The table must go down as the same object, because text compares its address. The
        // recursion is as deep as the expression.
        out += text(children[k], syntax);
        if (bracket)
            out += ')';
    }
    return out;
}

// AND and OR nodes go back through joined; constants and literals end the recursion. Negation
// belongs to literals alone, so neither ~ nor ' is applied to a bracketed group.
std::string text(const LogicExpr& e, const Syntax& syntax)
{
    // Identity is compared, not content: a copy of kVerilog would give Verilog operators around
    // literals in equation style.
    bool verilog = &syntax == &kVerilog;
    // std::visit requires one return type from all handlers, which is why the constants are
    // wrapped in std::string instead of being returned as character pointers.
    return std::visit(
        ExprVisit{[&](const ExprAnd& a) { return joined(a.children, syntax, true); },
                  [&](const ExprOr& o) { return joined(o.children, syntax, false); },
                  [&](bool value) { return std::string(value ? syntax.one : syntax.zero); },
                  [&](const ExprLiteral& l) {
                      // The mark follows the name, and the name is written unchanged: a negated
                      // x[0] becomes x[0]'.
                      if (!verilog)
                          return l.name + (l.negated ? "'" : "");
                      // The operator has to stand before the escape. After the backslash of an
                      // escaped identifier, ~ would become part of the name.
                      std::string name = l.negated ? "~" : "";
                      name += verilog_identifier(l.name);
                      return name;
                  }},
        e.value());
}

// Words that must be escaped when used as names. The order is not strictly alphabetical
// (pulsestyle_onevent stands before pulsestyle_ondetect), so a binary search would need a sorted
// list first. The size is written out: adding a word means raising it, and a size too large leaves
// empty entries, which match nothing because empty names are rejected before the search.
constexpr std::array<std::string_view, 124> kVerilogKeywords = {"always",
                                                                "and",
                                                                "assign",
                                                                "automatic",
                                                                "begin",
                                                                "buf",
                                                                "bufif0",
                                                                "bufif1",
                                                                "case",
                                                                "casex",
                                                                "casez",
                                                                "cell",
                                                                "cmos",
                                                                "config",
                                                                "deassign",
                                                                "default",
                                                                "defparam",
                                                                "design",
                                                                "disable",
                                                                "edge",
                                                                "else",
                                                                "end",
                                                                "endcase",
                                                                "endconfig",
                                                                "endfunction",
                                                                "endgenerate",
                                                                "endmodule",
                                                                "endprimitive",
                                                                "endspecify",
                                                                "endtable",
                                                                "endtask",
                                                                "event",
                                                                "for",
                                                                "force",
                                                                "forever",
                                                                "fork",
                                                                "function",
                                                                "generate",
                                                                "genvar",
                                                                "highz0",
                                                                "highz1",
                                                                "if",
                                                                "ifnone",
                                                                "incdir",
                                                                "include",
                                                                "initial",
                                                                "inout",
                                                                "input",
                                                                "instance",
                                                                "integer",
                                                                "join",
                                                                "large",
                                                                "liblist",
                                                                "library",
                                                                "localparam",
                                                                "macromodule",
                                                                "medium",
                                                                "module",
                                                                "nand",
                                                                "negedge",
                                                                "nmos",
                                                                "nor",
                                                                "noshowcancelled",
                                                                "not",
                                                                "notif0",
                                                                "notif1",
                                                                "or",
                                                                "output",
                                                                "parameter",
                                                                "pmos",
                                                                "posedge",
                                                                "primitive",
                                                                "pull0",
                                                                "pull1",
                                                                "pulldown",
                                                                "pullup",
                                                                "pulsestyle_onevent",
                                                                "pulsestyle_ondetect",
                                                                "rcmos",
                                                                "real",
                                                                "realtime",
                                                                "reg",
                                                                "release",
                                                                "repeat",
                                                                "rnmos",
                                                                "rpmos",
                                                                "rtran",
                                                                "rtranif0",
                                                                "rtranif1",
                                                                "scalared",
                                                                "showcancelled",
                                                                "signed",
                                                                "small",
                                                                "specify",
                                                                "specparam",
                                                                "strong0",
                                                                "strong1",
                                                                "supply0",
                                                                "supply1",
                                                                "table",
                                                                "task",
                                                                "time",
                                                                "tran",
                                                                "tranif0",
                                                                "tranif1",
                                                                "tri",
                                                                "tri0",
                                                                "tri1",
                                                                "triand",
                                                                "trior",
                                                                "trireg",
                                                                "unsigned",
                                                                "use",
                                                                "uwire",
                                                                "vectored",
                                                                "wait",
                                                                "wand",
                                                                "weak0",
                                                                "weak1",
                                                                "while",
                                                                "wire",
                                                                "wor",
                                                                "xnor",
                                                                "xor"};

// Whether the name can stand in Verilog as it is: a letter or underscore first, then letters,
// digits, underscores or $, and not a keyword. Thus n1$a passes, while 1n, $a, x[0] and wire do
// not.
bool is_plain_identifier(const std::string& name)
{
    if (name.empty())
        return false;
    // Explicit ranges keep the answer independent of the locale, which std::isalpha would consult.
    // Bytes outside ASCII are not letters here.
    auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The first character has a stricter rule than the rest: a digit or $ is accepted only from
    // the second position on.
    if (!letter(name[0]))
        return false;
    for (char c : name)
        if (!letter(c) && !digit(c) && c != '$')
            return false;
    // The comparison is case-sensitive, as Verilog is: wire is a keyword, but Wire is an ordinary
    // name.
    return std::find(kVerilogKeywords.begin(), kVerilogKeywords.end(), name) ==
           kVerilogKeywords.end();
}

}  // namespace

// Gives a name in a form Verilog accepts, escaping it just when needed. The result may end in a
// blank that belongs to the identifier, so callers must not trim it or compare it with the raw
// name.
std::string verilog_identifier(const std::string& name)
{
    if (is_plain_identifier(name))
        return name;
    // An escaped identifier ends at the first white space: printable
    // characters only.
    std::string out = "\\";
    // Blanks, control characters and bytes outside ASCII become underscores, one per byte: a b
    // gives a_b, and a character of two UTF-8 bytes gives two underscores. Where char is signed
    // such bytes are negative and fail the first test; where it is unsigned they fail the second.
    for (char c : name)
        out += (c > ' ' && c < 127) ? c : '_';
    // The blank ends the escaped identifier. Without it a following bracket, comma or semicolon
    // would be read as part of the name.
    return out + " ";
}

// Names are not checked or escaped in this form. The sum of the product of negated a and b with c
// gives a' b + c.
std::string expr_to_equation(const LogicExpr& e)
{
    return text(e, kEquation);
}

// The same sum gives ~a & b | c. Only the right-hand side is produced, with no assign and no
// semicolon.
std::string expr_to_verilog(const LogicExpr& e)
{
    return text(e, kVerilog);
}
