#include "veliq/veliq_normalise.h"

#include <utility>
#include <vector>

#include "veliq/veliq_scope.h"

namespace {

// Bindings: a value node of the tree to substitute, or null for a let
// variable that stays.
class Normaliser {
 public:
  void normalise(VeliqExpr& slot);

 private:
  void negate_into(VeliqExpr& slot);
  void normalise_let(VeliqExpr& slot);
  const VeliqExpr* bound_value(const VeliqExpr& variable) const {
    const VeliqExpr* const* v = scope_.innermost(variable.text());
    return v == nullptr ? nullptr : *v;
  }

  VeliqScope<const VeliqExpr*> scope_;
};

VeliqExpr make_not(VeliqExpr x) { return make_veliq_unary(VELIQ_NOT, std::move(x)); }

// Splices operands of the list's own kind into it.
void flatten(VeliqExpr& node) {
  VeliqExprKind kind = node.kind();
  std::vector<VeliqExpr>& ops = node.list()->operands;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].kind() != kind) continue;
    std::vector<VeliqExpr> inner = std::move(ops[i].list()->operands);
    if (inner.empty()) {
      ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
      continue;
    }
    VeliqExpr last = std::move(inner.back());
    inner.pop_back();
    ops[i] = std::move(last);
    for (VeliqExpr& c : inner) ops.push_back(std::move(c));
  }
}

// The slot holds ~x: pushes the negation one level down.
void Normaliser::negate_into(VeliqExpr& slot) {
  VeliqExpr x = std::move(slot.unary()->operand);
  switch (x.kind()) {
    case VELIQ_NOT: {
      VeliqExpr y = std::move(x.unary()->operand);
      slot = std::move(y);
      if (slot.kind() == VELIQ_NOT) negate_into(slot);
      return;
    }
    case VELIQ_IF: {
      VeliqTernaryNode* t = x.ternary();
      slot = make_veliq_if(std::move(t->first), make_not(std::move(t->second)),
                           make_not(std::move(t->third)));
      return;
    }
    case VELIQ_AND:
    case VELIQ_OR: {
      std::vector<VeliqExpr> ops;
      for (VeliqExpr& o : x.list()->operands) ops.push_back(make_not(std::move(o)));
      slot = make_veliq_list(x.kind() == VELIQ_AND ? VELIQ_OR : VELIQ_AND, std::move(ops));
      return;
    }
    case VELIQ_XOR: {
      std::vector<VeliqExpr> ops = std::move(x.list()->operands);
      if (!ops.empty()) ops[0] = make_not(std::move(ops[0]));
      slot = make_veliq_list(VELIQ_XOR, std::move(ops));
      return;
    }
    case VELIQ_THRESHOLD_LIST: {
      VeliqThresholdListNode* t = x.threshold_list();
      int64_t n = static_cast<int64_t>(t->operands.size());
      int64_t k = n - t->k.number() + 1;
      std::vector<VeliqExpr> ops;
      for (VeliqExpr& o : t->operands) ops.push_back(make_not(std::move(o)));
      slot = make_veliq_threshold_list(make_veliq_number(static_cast<int32_t>(k)), std::move(ops));
      return;
    }
    case VELIQ_LET: {
      VeliqTernaryNode* t = x.ternary();
      slot = make_veliq_let(std::move(t->first), std::move(t->second), make_not(std::move(t->third)));
      return;
    }
    default:
      slot.unary()->operand = std::move(x);
      return;
  }
}

// Whether a let in `e` binds `name` again.
bool rebinds(const VeliqExpr& e, const std::string& name) {
  std::vector<const VeliqExpr*> stack{&e};
  std::vector<const VeliqExpr*> children;
  while (!stack.empty()) {
    const VeliqExpr* x = stack.back();
    stack.pop_back();
    if (x->kind() == VELIQ_LET && x->ternary()->first.text() == name) return true;
    children.clear();
    x->children(children);
    stack.insert(stack.end(), children.begin(), children.end());
  }
  return false;
}

// The variable that a variable or negated variable names.
const VeliqExpr* named_variable(const VeliqExpr& value) {
  const VeliqExpr* v = value.kind() == VELIQ_NOT ? &value.unary()->operand : &value;
  return v->kind() == VELIQ_VARIABLE ? v : nullptr;
}

void Normaliser::normalise_let(VeliqExpr& slot) {
  VeliqTernaryNode* t = slot.ternary();
  normalise(t->second);
  const std::string name = t->first.text();
  scope_.open_scope();
  // A copy of the value would be captured by an inner let of its variable.
  const VeliqExpr* named = named_variable(t->second);
  bool captured = named != nullptr && rebinds(t->third, named->text());
  if ((t->second.kind() == VELIQ_VARIABLE || t->second.kind() == VELIQ_NOT) && !captured) {
    scope_.declare(name, &t->second);
    normalise(t->third);
    VeliqExpr body = std::move(t->third);
    scope_.close_scope();
    slot = std::move(body);
    return;
  }
  scope_.declare(name, nullptr);
  normalise(t->third);
  scope_.close_scope();
  if (t->third.kind() == VELIQ_VARIABLE) {
    VeliqExpr value = std::move(t->second);
    slot = std::move(value);
  } else if (t->third.kind() == VELIQ_NOT) {
    VeliqExpr value = make_not(std::move(t->second));
    slot = std::move(value);
    normalise(slot);
  }
}

void Normaliser::normalise(VeliqExpr& slot) {
  switch (slot.kind()) {
    case VELIQ_VARIABLE: {
      if (const VeliqExpr* v = bound_value(slot)) slot = VeliqExpr(*v);
      return;
    }
    case VELIQ_NOT: {
      VeliqExpr& x = slot.unary()->operand;
      if (x.kind() == VELIQ_VARIABLE)
        if (const VeliqExpr* v = bound_value(x)) x = VeliqExpr(*v);
      negate_into(slot);
      if (slot.kind() != VELIQ_NOT) normalise(slot);
      return;
    }
    case VELIQ_IF: {
      VeliqTernaryNode* t = slot.ternary();
      normalise(t->first);
      normalise(t->second);
      normalise(t->third);
      return;
    }
    case VELIQ_AND:
    case VELIQ_OR:
    case VELIQ_LIST:
      for (VeliqExpr& o : slot.list()->operands) normalise(o);
      flatten(slot);
      return;
    case VELIQ_XOR: {
      for (VeliqExpr& o : slot.list()->operands) normalise(o);
      flatten(slot);
      std::vector<VeliqExpr>& ops = slot.list()->operands;
      size_t m = 0;
      for (const VeliqExpr& o : ops) m += o.kind() == VELIQ_NOT;
      if (m < 2) return;
      m -= m % 2;
      for (size_t i = 0; i < ops.size() && m > 0; ++i) {
        if (ops[i].kind() != VELIQ_NOT) continue;
        VeliqExpr inner = std::move(ops[i].unary()->operand);
        ops[i] = std::move(inner);
        --m;
      }
      return;
    }
    case VELIQ_THRESHOLD_LIST:
      for (VeliqExpr& o : slot.threshold_list()->operands) normalise(o);
      return;
    case VELIQ_LET:
      normalise_let(slot);
      return;
    default:
      return;
  }
}

}  // namespace

void normalise_veliq_predicate(VeliqExpr& root) {
  if (root.kind() == VELIQ_FAIL || root.kind() == VELIQ_BOOL) return;
  Normaliser normaliser;
  normaliser.normalise(root);
}
