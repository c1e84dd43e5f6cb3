// Evaluators of negation, unary minus, the binary operators, substring, the
// conditional and the n-ary Boolean operators.
#include <cstdint>
#include <utility>

#include "veliq/veliq_expand_internal.h"
#include "veliq/veliq_passes.h"
#include "veliq/veliq_printer.h"

namespace {

bool is_bool(const VeliqExpr& e)
{
    return e.kind() == VELIQ_BOOL;
}

VeliqExpr make_not(VeliqExpr x)
{
    return make_veliq_unary(VELIQ_NOT, std::move(x));
}

// Two's-complement arithmetic modulo 2^32.
int32_t wrap(uint32_t v)
{
    return static_cast<int32_t>(v);
}

// a is a subset of b (both sorted sets).
bool is_subset(const std::vector<VeliqExpr>& a, const std::vector<VeliqExpr>& b)
{
    // A single forward merge: j only advances, so both inputs must ascend by veliq_value_less. For
    // {2,5} in {1,2,5}, j skips 1, then matches 2 and 5.
    size_t j = 0;
    for (const VeliqExpr& x : a) {
        while (j < b.size() && veliq_value_less(b[j], x))
            ++j;
        if (j == b.size() || veliq_value_less(x, b[j]))
            return false;
        ++j;
    }
    return true;
}

// Two lists compare as sets, so their order is partial: neither of {1} and {2,3} is <= the other.
// Other operands should share one kind, because veliq_value_less is false both ways across kinds,
// which reads as equal here.
bool compare(VeliqExprKind op, const VeliqExpr& a, const VeliqExpr& b)
{
    if (a.kind() == VELIQ_LIST && b.kind() == VELIQ_LIST) {
        const std::vector<VeliqExpr>& x = a.list()->operands;
        const std::vector<VeliqExpr>& y = b.list()->operands;
        // Equal sizes plus inclusion means equality only while the sets hold no duplicates.
        bool equal = x.size() == y.size() && is_subset(x, y);
        switch (op) {
            case VELIQ_EQ:
                return equal;
            case VELIQ_NE:
                return !equal;
            case VELIQ_LT:
                return x.size() < y.size() && is_subset(x, y);
            case VELIQ_LE:
                return is_subset(x, y);
            case VELIQ_GT:
                return y.size() < x.size() && is_subset(y, x);
            default:
                return is_subset(y, x);
        }
    }
    bool less = veliq_value_less(a, b);
    bool greater = veliq_value_less(b, a);
    switch (op) {
        case VELIQ_EQ:
            return !less && !greater;
        case VELIQ_NE:
            return less || greater;
        case VELIQ_LT:
            return less;
        case VELIQ_LE:
            return !greater;
        case VELIQ_GT:
            return greater;
        default:
            return !less;
    }
}

void evaluate_arithmetic(VeliqExpr& e)
{
    // Both operands must already be number literals. Sums, differences and products use uint32_t
    // because signed overflow is undefined in C++: 2147483647 + 1 gives -2147483648.
    int32_t a = e.binary()->lhs.number();
    int32_t b = e.binary()->rhs.number();
    uint32_t ua = static_cast<uint32_t>(a);
    uint32_t ub = static_cast<uint32_t>(b);
    int32_t r = 0;
    switch (e.kind()) {
        case VELIQ_ADD:
            r = wrap(ua + ub);
            break;
        case VELIQ_SUB:
            r = wrap(ua - ub);
            break;
        case VELIQ_MUL:
            r = wrap(ua * ub);
            break;
        default:
            if (b == 0) {
                e = make_veliq_fail("Division by 0: " + veliq_expr_to_string(e));
                return;
            }
            // In C++ both / and % are undefined for the most negative number and -1, so this
            // divisor is kept away from them; the remainder is 0 for any dividend.
            if (b == -1) {
                // The most negative number divided by -1 wraps to itself.
                r = e.kind() == VELIQ_DIV ? wrap(0u - ua) : 0;
            } else {
                r = e.kind() == VELIQ_DIV ? a / b : a % b;
            }
    }
    e = make_veliq_number(r);
}

void evaluate_set_operator(VeliqExpr& e)
{
    // a and b refer to storage owned by e, so the result is gathered in out and e is replaced
    // last.
    std::vector<VeliqExpr>& a = e.binary()->lhs.list()->operands;
    std::vector<VeliqExpr>& b = e.binary()->rhs.list()->operands;
    std::vector<VeliqExpr> out;
    if (e.kind() == VELIQ_UNION) {
        out = std::move(a);
        for (VeliqExpr& x : b)
            out.push_back(std::move(x));
        // Appending b loses the sort order and can repeat elements; the merges and set_contains
        // rely on veliq_make_set to bring back the set form.
        veliq_make_set(out);
    } else {
        // One merge serves both operators: with a = {1,2,3} and b = {2,4}, intersection keeps {2}
        // and difference keeps {1,3}. Elements leave in a's order, so out needs no sorting.
        bool keep_common = e.kind() == VELIQ_INTERSECTION;
        size_t j = 0;
        for (VeliqExpr& x : a) {
            while (j < b.size() && veliq_value_less(b[j], x))
                ++j;
            bool common = j < b.size() && !veliq_value_less(x, b[j]);
            if (common == keep_common)
                out.push_back(std::move(x));
        }
    }
    e = make_veliq_list(std::move(out));
}

bool set_contains(const std::vector<VeliqExpr>& set, const VeliqExpr& x)
{
    // Lower-bound search, valid only on a sorted set. For 4 in {2,4,6}: mid 1 sets hi = 1, mid 0
    // sets lo = 1, and set[1] is not greater than 4, so it is found.
    size_t lo = 0, hi = set.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (veliq_value_less(set[mid], x))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < set.size() && !veliq_value_less(x, set[lo]);
}

void evaluate_substring(VeliqExpr& e)
{
    VeliqTernaryNode* t = e.ternary();
    const std::string& s = t->first.text();
    int64_t m = t->second.number();
    int64_t n = t->third.number();
    int64_t length = static_cast<int64_t>(s.size());
    std::string out;
    // Both ends are zero-based and inclusive. Ranges that miss the string give an empty result and
    // the rest are clipped: on "hello", -2 to 1 gives "he" and 3 to 9 gives "lo".
    if (!(n < 0 || m > n || s.empty() || m >= length)) {
        if (m < 0)
            m = 0;
        if (n > length - 1)
            n = length - 1;
        out = s.substr(static_cast<size_t>(m), static_cast<size_t>(n - m + 1));
    }
    e = make_veliq_string(std::move(out));
}

void evaluate_if(VeliqExpr& e)
{
    VeliqTernaryNode* t = e.ternary();
    if (is_bool(t->first)) {
        // A decided condition drops the other branch, so a fail there has no effect.
        VeliqExpr chosen = std::move(t->first.boolean() ? t->second : t->third);
        e = std::move(chosen);
        return;
    }
    // With the condition undecided, a fail in either branch takes over the whole conditional; if
    // both fail, the one in the second slot is passed on.
    if (t->second.kind() == VELIQ_FAIL) {
        e = veliq_non_static_fail(t->second);
        return;
    }
    if (t->third.kind() == VELIQ_FAIL) {
        e = veliq_non_static_fail(t->third);
        return;
    }
    // All three parts leave the node before e is assigned, since that assignment frees the node t
    // points to.
    VeliqExpr c = std::move(t->first);
    VeliqExpr a = std::move(t->second);
    VeliqExpr b = std::move(t->third);
    if (is_bool(a) && is_bool(b)) {
        if (a.boolean() == b.boolean())
            e = std::move(a);
        else
            e = a.boolean() ? std::move(c) : make_not(std::move(c));
    } else if (is_bool(a)) {
        // A literal branch turns the conditional into a connective: "if c then true else b" is c
        // or b, and "if c then false else b" is (not c) and b. The next case mirrors this for a
        // literal else branch.
        e = a.boolean() ? make_veliq_or_pair(std::move(c), std::move(b))
                        : make_veliq_and_pair(make_not(std::move(c)), std::move(b));
    } else if (is_bool(b)) {
        e = b.boolean() ? make_veliq_or_pair(make_not(std::move(c)), std::move(a))
                        : make_veliq_and_pair(std::move(c), std::move(a));
    } else {
        e = make_veliq_if(std::move(c), std::move(a), std::move(b));
    }
}

void evaluate_and_or(VeliqEnvironment& env, VeliqExpr& e)
{
    bool deciding = e.kind() == VELIQ_OR;
    std::vector<VeliqExpr> kept;
    for (size_t i = 0; i < e.list()->operands.size(); ++i) {
        // Operand 0 must arrive already expanded. Later ones are expanded only when reached, so
        // nothing after a deciding operand or a fail is evaluated.
        if (i > 0)
            env.expand(e.list()->operands[i]);
        VeliqExpr x = std::move(e.list()->operands[i]);
        if (is_bool(x)) {
            if (x.boolean() == deciding) {
                e = make_veliq_bool(deciding);
                return;
            }
            continue;
        }
        // With no undecided operand before it, a fail becomes the result itself. Otherwise the
        // earlier operand could still settle the result, so the fail goes through
        // veliq_non_static_fail.
        if (x.kind() == VELIQ_FAIL) {
            if (kept.empty())
                e = std::move(x);
            else
                e = veliq_non_static_fail(x);
            return;
        }
        kept.push_back(std::move(x));
    }
    if (kept.empty())
        e = make_veliq_bool(!deciding);
    else if (kept.size() == 1)
        e = std::move(kept[0]);
    else
        e.list()->operands = std::move(kept);
}

void evaluate_xor(VeliqExpr& e)
{
    std::vector<VeliqExpr> kept;
    bool odd = false;
    for (VeliqExpr& x : e.list()->operands) {
        if (is_bool(x))
            odd ^= x.boolean();
        else
            kept.push_back(std::move(x));
    }
    if (kept.empty()) {
        e = make_veliq_bool(odd);
        return;
    }
    // An odd number of true literals is folded into the first survivor: true xor p xor q becomes
    // (not p) xor q.
    if (odd)
        kept[0] = make_not(std::move(kept[0]));
    if (kept.size() == 1)
        e = std::move(kept[0]);
    else
        e.list()->operands = std::move(kept);
}

void evaluate_threshold_list(VeliqExpr& e)
{
    VeliqThresholdListNode* t = e.threshold_list();
    // At least k operands must hold. Each true literal lowers k and false ones vanish, so 2 of
    // [true, p, false, q] becomes 1 of [p, q], an or.
    int64_t k = t->k.number();
    std::vector<VeliqExpr> kept;
    for (VeliqExpr& x : t->operands) {
        if (is_bool(x))
            k -= x.boolean();
        else
            kept.push_back(std::move(x));
    }
    int64_t n = static_cast<int64_t>(kept.size());
    // The cases exclude each other except for k == 1 == n, which gives an or with one operand. The
    // last has 1 < k < n, and k has not risen above its int32_t start, so the cast is exact.
    if (k < 1)
        e = make_veliq_bool(true);
    else if (k > n)
        e = make_veliq_bool(false);
    else if (k == 1)
        e = make_veliq_list(VELIQ_OR, std::move(kept));
    else if (k == n)
        e = make_veliq_list(VELIQ_AND, std::move(kept));
    else
        e = make_veliq_threshold_list(make_veliq_number(static_cast<int32_t>(k)), std::move(kept));
}

}  // namespace

// Rewrites e in place and expects evaluated operands, apart from the later ones of and and or. The
// value cases read literals without checking kinds, so callers must keep undecided or failed
// operands out of them. Kinds without a case stay unchanged.
void veliq_evaluate_operator(VeliqEnvironment& env, VeliqExpr& e)
{
    VeliqExprKind kind = e.kind();
    switch (kind) {
        case VELIQ_NOT: {
            const VeliqExpr& x = e.unary()->operand;
            if (is_bool(x))
                e = make_veliq_bool(!x.boolean());
            return;
        }
        case VELIQ_NEGATE:
            e = make_veliq_number(wrap(0u - static_cast<uint32_t>(e.unary()->operand.number())));
            return;
        case VELIQ_IMPLIES:
        case VELIQ_IFF: {
            // "a implies b" becomes (not a) or b, and "a iff b" becomes (not a) xor b. The new
            // negation goes to evaluate_node before it is placed in the pair, and then the pair
            // does.
            VeliqExpr a = make_not(std::move(e.binary()->lhs));
            env.evaluate_node(a);
            VeliqExpr b = std::move(e.binary()->rhs);
            e = kind == VELIQ_IMPLIES ? make_veliq_or_pair(std::move(a), std::move(b))
                                      : make_veliq_xor_pair(std::move(a), std::move(b));
            env.evaluate_node(e);
            return;
        }
        case VELIQ_ADD:
        case VELIQ_SUB:
        case VELIQ_MUL:
        case VELIQ_DIV:
        case VELIQ_MOD:
            evaluate_arithmetic(e);
            return;
        case VELIQ_EQ:
        case VELIQ_NE:
        case VELIQ_LT:
        case VELIQ_LE:
        case VELIQ_GT:
        case VELIQ_GE:
            e = make_veliq_bool(compare(kind, e.binary()->lhs, e.binary()->rhs));
            return;
        case VELIQ_CONCAT:
            e = make_veliq_string(e.binary()->lhs.text() + e.binary()->rhs.text());
            return;
        case VELIQ_UNION:
        case VELIQ_INTERSECTION:
        case VELIQ_DIFFERENCE:
            evaluate_set_operator(e);
            return;
        case VELIQ_IN:
            e = make_veliq_bool(set_contains(e.binary()->rhs.list()->operands, e.binary()->lhs));
            return;
        case VELIQ_SUBSTRING:
            evaluate_substring(e);
            return;
        case VELIQ_IF:
            evaluate_if(e);
            return;
        case VELIQ_AND:
        case VELIQ_OR:
            evaluate_and_or(env, e);
            return;
        case VELIQ_XOR:
            evaluate_xor(e);
            return;
        case VELIQ_THRESHOLD_LIST:
            evaluate_threshold_list(e);
            return;
        default:
            return;
    }
}
