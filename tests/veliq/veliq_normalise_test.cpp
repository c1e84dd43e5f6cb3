#include <gtest/gtest.h>

#include <map>
#include <string>

#include "veliq/veliq_normalise.h"
#include "veliq_test_support.h"

namespace {

// Value of a Boolean tree over the variables a to e, bit i of `bits`
// giving the i-th letter; lets bind their variable.
bool truth(const VeliqExpr& e, unsigned bits, std::map<std::string, bool>& lets) {
  switch (e.kind()) {
    case VELIQ_BOOL: return e.boolean();
    case VELIQ_VARIABLE: {
      auto it = lets.find(e.text());
      if (it != lets.end()) return it->second;
      return (bits >> (e.text()[0] - 'a')) & 1;
    }
    case VELIQ_NOT: return !truth(e.unary()->operand, bits, lets);
    case VELIQ_IF: {
      const VeliqTernaryNode* t = e.ternary();
      return truth(t->first, bits, lets) ? truth(t->second, bits, lets) : truth(t->third, bits, lets);
    }
    case VELIQ_IMPLIES: return !truth(e.binary()->lhs, bits, lets) || truth(e.binary()->rhs, bits, lets);
    case VELIQ_IFF: return truth(e.binary()->lhs, bits, lets) == truth(e.binary()->rhs, bits, lets);
    case VELIQ_AND:
    case VELIQ_OR:
    case VELIQ_XOR: {
      bool and_ = e.kind() == VELIQ_AND;
      bool v = and_;
      for (const VeliqExpr& o : e.list()->operands) {
        bool x = truth(o, bits, lets);
        v = e.kind() == VELIQ_XOR ? v != x : and_ ? v && x : v || x;
      }
      return v;
    }
    case VELIQ_THRESHOLD_LIST: {
      int32_t n = 0;
      for (const VeliqExpr& o : e.threshold_list()->operands) n += truth(o, bits, lets);
      return n >= e.threshold_list()->k.number();
    }
    case VELIQ_LET: {
      const VeliqTernaryNode* t = e.ternary();
      std::map<std::string, bool> inner = lets;
      inner[t->first.text()] = truth(t->second, bits, lets);
      return truth(t->third, bits, inner);
    }
    default:
      ADD_FAILURE() << "unexpected kind " << e.kind();
      return false;
  }
}

bool negation_only_on_leaves(const VeliqExpr& e) {
  if (e.kind() == VELIQ_NOT) {
    VeliqExprKind k = e.unary()->operand.kind();
    return k == VELIQ_VARIABLE || k == VELIQ_STATE || k == VELIQ_ENABLED || k == VELIQ_NEXT;
  }
  std::vector<const VeliqExpr*> children;
  e.children(children);
  for (const VeliqExpr* c : children)
    if (!negation_only_on_leaves(*c)) return false;
  return true;
}

// Each case: the normal form printed, the same truth table as the input on
// every assignment of a to e, and negations only on leaves.
TEST(VeliqNormalise, RewritesKeepTheTruthTable) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"~(a & ~b)", "~ a | b"},
      {"~~~a", "~ a"},
      {"~~a", "a"},
      {"~(c ? a : b)", "c ? ~ a : ~ b"},
      {"~threshold[2](a, b, c)", "threshold(~ a, ~ b, ~ c)"},
      {"~threshold[1](a, b, c)", "threshold[3](~ a, ~ b, ~ c)"},
      {"~a ^ ~b ^ c", "b ^ c ^ a"},
      {"~a ^ ~b ^ ~c", "b ^ ~ c ^ a"},
      {"~(a ^ b)", "~ a ^ b"},
      {"a & (b & c) & (d & e)", "b & e & a & c & d"},
      {"a ^ b ^ c", "b ^ c ^ a"},
      {"(a | b) | (c | d)", "b | d | a | c"},
      {"~(a | (b & ~c))", "~ a & (~ b | c)"},
      {"let x = ~a { x | b }", "~ a | b"},
      {"let x = a & b { x }", "a & b"},
      {"let x = a & b { ~x }", "~ a | ~ b"},
      {"let x = a & b { x | c }", "let x = a & b { x | c }"},
      {"let x = a { let y = x { ~y & c } }", "~ a & c"},
      {"let y = a & b { let x = y { ~x & c } }", "let y = a & b { ~ y & c }"},
      {"~let x = a & b { x | c }", "let x = a & b { ~ x & ~ c }"},
  };
  for (const Case& c : cases) {
    VeliqExpr original = veliq_parse_ok(c.text, true);
    VeliqExpr e = original;
    normalise_veliq_predicate(e);
    EXPECT_EQ(veliq_expr_to_string(e), c.expected) << c.text;
    EXPECT_TRUE(negation_only_on_leaves(e)) << c.text;
    for (unsigned bits = 0; bits < 32; ++bits) {
      std::map<std::string, bool> l1, l2;
      EXPECT_EQ(truth(original, bits, l1), truth(e, bits, l2)) << c.text << " at " << bits;
    }
  }
}

VeliqExpr var(const char* name) { return make_veliq_variable(name); }
VeliqExpr negated(const char* name) { return make_veliq_unary(VELIQ_NOT, var(name)); }

// Flat operand lists, as the expansion builds them.
TEST(VeliqNormalise, FlatListsFlattenAndCancelInOrder) {
  std::vector<VeliqExpr> ops;
  ops.push_back(var("a"));
  ops.push_back(make_veliq_and_pair(var("b"), var("c")));
  ops.push_back(make_veliq_and_pair(var("d"), var("e")));
  VeliqExpr e = make_veliq_list(VELIQ_AND, std::move(ops));
  normalise_veliq_predicate(e);
  EXPECT_EQ(veliq_expr_to_string(e), "a & c & e & b & d");
  std::vector<VeliqExpr> x1;
  x1.push_back(negated("a"));
  x1.push_back(negated("b"));
  x1.push_back(var("c"));
  VeliqExpr x = make_veliq_list(VELIQ_XOR, std::move(x1));
  normalise_veliq_predicate(x);
  EXPECT_EQ(veliq_expr_to_string(x), "a ^ b ^ c");
  std::vector<VeliqExpr> x2;
  for (const char* n : {"a", "b", "c"}) x2.push_back(negated(n));
  VeliqExpr y = make_veliq_list(VELIQ_XOR, std::move(x2));
  normalise_veliq_predicate(y);
  EXPECT_EQ(veliq_expr_to_string(y), "a ^ b ^ ~ c");
}

TEST(VeliqNormalise, FailsAndConstantsAreLeftAlone) {
  VeliqExpr f = make_veliq_fail("x");
  normalise_veliq_predicate(f);
  EXPECT_EQ(f.kind(), VELIQ_FAIL);
  VeliqExpr t = make_veliq_bool(true);
  normalise_veliq_predicate(t);
  EXPECT_TRUE(t.boolean());
}

}  // namespace
