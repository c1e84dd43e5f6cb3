/*
 * Stores gates, inline or on the heap, and reduces them to a canonical form. normalise dispatches
 * on operation and operand count to the set_ and normalise_ methods, which strip constants,
 * duplicates and complementary pairs, order what is left and overwrite the gate. Each returns a
 * sign to be XORed with the new gate, and callers combine these signs on the way back. The header
 * alone tells which union member is live, so every change of storage must keep the two in step.
 * AND is expressed through OR by De Morgan, so the OR reductions serve both.
 */
#include "boolean/gate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/runtime.h"

namespace {

// Inline counts stop at 4, so 7 in the low three bits cannot be mistaken for a count.
constexpr uint32_t kHeap = 7;

// An OR of three operands gives 4 * 8 + 3 = 35; shifting right by 3 recovers the 4, masking with 7
// the 3.
uint32_t make_header(GateOp op, uint32_t k)
{
    return static_cast<uint32_t>(op) * 8 + k;
}

bool sign_of(Literal l)
{
    return l.is_negated();
}

}  // namespace

Gate::Gate(GateOp op, LiteralVector& operands)
{
    uint32_t n = operands.size();
    if (n < 5) {
        header_ = make_header(op, n);
        for (uint32_t i = 0; i < n; ++i)
            inline_[i] = operands[i];
        return;
    }
    // The capacity is read after the reservation, which may change it, and before release_storage
    // hands the array over. From here the gate owns the array and frees it with free.
    header_ = make_header(op, kHeap);
    if (op != GATE_XOR)
        operands.reserve_exact(n + 1);
    heap_.capacity = operands.capacity();
    heap_.size = n;
    heap_.data = operands.release_storage();
}

Gate::Gate(GateOp op, std::initializer_list<Literal> operands)
{
    // The default member initialisers have already set the header to 0, so the move assignment
    // finds no heap array to free.
    LiteralVector vector(operands);
    *this = Gate(op, vector);
}

Gate Gate::copy_from_operands(GateOp op, const LiteralVector& operands)
{
    uint32_t n = operands.size();
    if (n < 5) {
        LiteralVector copy(operands);
        return Gate(op, copy);
    }
    // Asks for the spare literal up front, so the constructor's own reservation already finds the
    // room.
    LiteralVector copy(op == GATE_XOR ? n : n + 1);
    copy.append(operands);
    return Gate(op, copy);
}

// A heap copy gets its own array of the same capacity, so the room past the operands is kept, but
// only the literals in use are copied.
Gate::Gate(const Gate& other) : header_(other.header_)
{
    if (other.is_heap()) {
        heap_.size = other.heap_.size;
        heap_.capacity = other.heap_.capacity;
        heap_.data =
            static_cast<Literal*>(checked_malloc(size_t{heap_.capacity} * sizeof(Literal)));
        memcpy(heap_.data, other.heap_.data, size_t{heap_.size} * sizeof(Literal));
    } else {
        memcpy(inline_, other.inline_, sizeof inline_);
    }
}

Gate::Gate(Gate&& other) noexcept : header_(other.header_)
{
    if (other.is_heap())
        heap_ = other.heap_;
    else
        memcpy(inline_, other.inline_, sizeof inline_);
    // With the header 0 the source counts as inline and empty, so its destructor does not free the
    // array that now belongs to this gate.
    other.header_ = 0;
}

Gate& Gate::operator=(const Gate& other)
{
    if (this != &other) {
        // The copy is complete before the move assignment releases the old operands.
        Gate copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Gate& Gate::operator=(Gate&& other) noexcept
{
    if (this != &other) {
        release();
        header_ = other.header_;
        if (other.is_heap())
            heap_ = other.heap_;
        else
            memcpy(inline_, other.inline_, sizeof inline_);
        other.header_ = 0;
    }
    return *this;
}

Gate::~Gate()
{
    release();
}

void Gate::release()
{
    if (is_heap())
        free(heap_.data);
    // Clearing the header makes a second release harmless: is_heap is then false and nothing is
    // freed twice.
    header_ = 0;
}

void Gate::take_operands(LiteralVector& out)
{
    if (is_heap()) {
        out.adopt_storage(heap_.data, heap_.size, heap_.capacity);
        // The array now belongs to out; resetting the header without a free keeps the destructor
        // away from it.
        header_ = 0;
        return;
    }
    uint32_t n = header_ & 7u;
    out.clear();
    out.reserve_total(n);
    out.append(inline_, n);
    header_ = 0;
}

// Does nothing on an inline gate. A heap gate cut to 4 operands or fewer must become inline, since
// a heap header stands for at least 5; for example, an XOR cut from 6 to 2 ends with header 2 * 8
// + 2 = 18.
void Gate::set_operand_count(uint32_t n)
{
    if (!is_heap())
        return;
    if (n > 4) {
        heap_.size = n;
        return;
    }
    // inline_ and heap_ share memory, so writing the first inline literal would destroy the data
    // pointer. The pointer and the operands are therefore saved in locals first.
    Literal* data = heap_.data;
    Literal kept[4];
    for (uint32_t i = 0; i < n; ++i)
        kept[i] = data[i];
    free(data);
    for (uint32_t i = 0; i < n; ++i)
        inline_[i] = kept[i];
    header_ = make_header(op(), n);
}

// Takes at most 4 literals, with no check. They must be copies, not references into the gate,
// because release frees the heap array before they are stored; callers meet this by passing
// literals by value.
void Gate::set_inline(GateOp op, std::initializer_list<Literal> operands)
{
    release();
    uint32_t n = 0;
    for (Literal l : operands)
        inline_[n++] = l;
    header_ = make_header(op, n);
}

// Both constants are stored as GATE_FALSE; true is that gate with the sign set.
bool Gate::set_constant(bool value)
{
    set_inline(GATE_FALSE, {});
    return value;
}

// The single-literal rule.
bool Gate::set_single(Literal x)
{
    if (x.is_constant())
        return set_constant(x == LIT_TRUE);
    // The negation moves into the sign: NOT x is stored as x and returns true.
    set_inline(GATE_LITERAL, {x.positive()});
    return sign_of(x);
}

// OR cannot pass a negation of one operand to its output, so literals keep their signs and the
// sign is true only for constant true or a single negated literal.
bool Gate::set_or2(Literal a, Literal b)
{
    if (a == LIT_TRUE || b == LIT_TRUE || literal_is_negation_of(a, b))
        return set_constant(true);
    if (a == LIT_FALSE)
        return set_single(b);
    if (b == LIT_FALSE || b == a)
        return set_single(a);
    // Ordering the operands gives OR(a, b) and OR(b, a) the same stored form.
    if (b < a)
        std::swap(a, b);
    set_inline(GATE_OR, {a, b});
    return false;
}

bool Gate::set_or3(Literal a, Literal b, Literal c)
{
    if (a == LIT_TRUE || b == LIT_TRUE || c == LIT_TRUE || literal_is_negation_of(a, b) ||
        literal_is_negation_of(a, c) || literal_is_negation_of(b, c))
        return set_constant(true);
    // An operand that is false or repeated adds nothing, so it is dropped and the smaller rule
    // decides the rest.
    if (a == LIT_FALSE || a == b || a == c)
        return set_or2(b, c);
    if (b == LIT_FALSE || b == c)
        return set_or2(a, c);
    if (c == LIT_FALSE)
        return set_or2(a, b);
    Literal s[3] = {a, b, c};
    std::sort(s, s + 3);
    set_inline(GATE_OR, {s[0], s[1], s[2]});
    return false;
}

// Tests all six pairs for a complement, then drops one redundant operand at a time: (x, y, x,
// FALSE) becomes (y, x, FALSE), then (y, x), and is stored as the ordered pair.
bool Gate::set_or4(Literal a, Literal b, Literal c, Literal d)
{
    if (a == LIT_TRUE || b == LIT_TRUE || c == LIT_TRUE || d == LIT_TRUE ||
        literal_is_negation_of(a, b) || literal_is_negation_of(a, c) ||
        literal_is_negation_of(a, d) || literal_is_negation_of(b, c) ||
        literal_is_negation_of(b, d) || literal_is_negation_of(c, d))
        return set_constant(true);
    if (a == LIT_FALSE || a == b || a == c || a == d)
        return set_or3(b, c, d);
    if (b == LIT_FALSE || b == c || b == d)
        return set_or3(a, c, d);
    if (c == LIT_FALSE || c == d)
        return set_or3(a, b, d);
    if (d == LIT_FALSE)
        return set_or3(a, b, c);
    Literal s[4] = {a, b, c, d};
    std::sort(s, s + 4);
    set_inline(GATE_OR, {s[0], s[1], s[2], s[3]});
    return false;
}

bool Gate::set_xor2(Literal a, Literal b)
{
    if (a.is_constant() && b.is_constant())
        return set_constant((a == LIT_TRUE) != (b == LIT_TRUE));
    // A true constant flips the result of the other operand. For TRUE XOR NOT x, set_single stores
    // x and returns true, and true != true gives sign false: the gate is plain x.
    if (a.is_constant())
        return set_single(b) != (a == LIT_TRUE);
    if (b.is_constant())
        return set_single(a) != (b == LIT_TRUE);
    if (a == b)
        return set_constant(false);
    if (literal_is_negation_of(a, b))
        return set_constant(true);
    // Each negated operand flips an XOR once, so two negations cancel and the operands can be
    // stored positive.
    bool sign = sign_of(a) != sign_of(b);
    Literal pa = a.positive(), pb = b.positive();
    if (pb < pa)
        std::swap(pa, pb);
    set_inline(GATE_XOR, {pa, pb});
    return sign;
}

bool Gate::set_xor3(Literal a, Literal b, Literal c)
{
    if (a.is_constant())
        return set_xor2(b, c) != (a == LIT_TRUE);
    if (b.is_constant())
        return set_xor2(a, c) != (b == LIT_TRUE);
    if (c.is_constant())
        return set_xor2(a, b) != (c == LIT_TRUE);
    // Equal operands cancel and leave the third; a complementary pair is constantly true and
    // leaves the third negated.
    if (a == b)
        return set_single(c);
    if (literal_is_negation_of(a, b))
        return set_single(c.negated());
    if (a == c)
        return set_single(b);
    if (literal_is_negation_of(a, c))
        return set_single(b.negated());
    if (b == c)
        return set_single(a);
    if (literal_is_negation_of(b, c))
        return set_single(a.negated());
    bool sign = (sign_of(a) ^ sign_of(b) ^ sign_of(c)) != 0;
    Literal s[3] = {a.positive(), b.positive(), c.positive()};
    std::sort(s, s + 3);
    set_inline(GATE_XOR, {s[0], s[1], s[2]});
    return sign;
}

bool Gate::set_xor4(Literal a, Literal b, Literal c, Literal d)
{
    if (a.is_constant())
        return set_xor3(b, c, d) != (a == LIT_TRUE);
    if (b.is_constant())
        return set_xor3(a, c, d) != (b == LIT_TRUE);
    if (c.is_constant())
        return set_xor3(a, b, d) != (c == LIT_TRUE);
    if (d.is_constant())
        return set_xor3(a, b, c) != (d == LIT_TRUE);
    // Pairs in the order (a,b) (a,c) (a,d) (b,c) (b,d) (c,d), each with the rest.
    const Literal x[4] = {a, b, c, d};
    // Each row holds the pair to compare, then the two remaining positions. After a match set_xor2
    // reduces the remaining two, so (a, b, b, a) cancels fully to false.
    static const int pairs[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2},
                                    {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}};
    for (const auto& p : pairs) {
        if (x[p[0]] == x[p[1]])
            return set_xor2(x[p[2]], x[p[3]]);
        if (literal_is_negation_of(x[p[0]], x[p[1]]))
            return !set_xor2(x[p[2]], x[p[3]]);
    }
    bool sign = (sign_of(a) ^ sign_of(b) ^ sign_of(c) ^ sign_of(d)) != 0;
    Literal s[4] = {a.positive(), b.positive(), c.positive(), d.positive()};
    std::sort(s, s + 4);
    set_inline(GATE_XOR, {s[0], s[1], s[2], s[3]});
    return sign;
}

// Expects a heap gate. Moves all signs into parity, sorts, and cancels equal neighbours in pairs.
// For x, NOT x, y, y, z the parity is true, both pairs vanish and z remains, so the result is z
// with sign true.
bool Gate::normalise_xor_many()
{
    Literal* x = heap_.data;
    uint32_t n = heap_.size;
    bool parity = false;
    for (uint32_t i = 0; i < n; ++i) {
        parity ^= sign_of(x[i]);
        x[i] = x[i].positive();
    }
    std::sort(x, x + n);
    // Relies on the literal order placing LIT_FALSE after all other positive literals; false
    // operands do not affect an XOR.
    while (n > 0 && x[n - 1] == LIT_FALSE)
        --n;
    if (n == 0)
        return set_constant(parity);
    if (n == 1)
        return set_single(x[0]) != parity;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n;) {
        // Removes two at a time, so a run of three equal literals leaves one and a run of four
        // leaves none.
        if (i + 1 < n && x[i] == x[i + 1]) {
            i += 2;
        } else {
            x[kept++] = x[i];
            ++i;
        }
    }
    if (kept == 0)
        return set_constant(parity);
    if (kept == 1)
        return set_single(x[0]) != parity;
    // May free the array x points to, so x must not be used afterwards.
    set_operand_count(kept);
    return parity;
}

// Expects a heap gate, so n is at least 5 and x[n - 1] exists. Relies on the sort placing LIT_TRUE
// last, LIT_FALSE just before it, and a literal next to its negation.
bool Gate::normalise_or_many()
{
    Literal* x = heap_.data;
    uint32_t n = heap_.size;
    std::sort(x, x + n);
    if (x[n - 1] == LIT_TRUE)
        return set_constant(true);
    while (n > 0 && x[n - 1] == LIT_FALSE)
        --n;
    if (n == 0)
        return set_constant(false);
    if (n == 1)
        return set_single(x[0]);
    // Duplicates need not be removed first: in x, x, NOT x the last x still touches its negation.
    for (uint32_t i = 1; i < n; ++i)
        if (literal_is_negation_of(x[i - 1], x[i]))
            return set_constant(true);
    // For y, FALSE, x, y, FALSE the steps above leave x, y, y, and this keeps two operands, which
    // then move inline.
    uint32_t kept = static_cast<uint32_t>(std::unique(x, x + n) - x);
    if (kept == 1)
        return set_single(x[0]);
    set_operand_count(kept);
    return false;
}

bool Gate::normalise_majority()
{
    // Copied to locals because the set_ methods overwrite inline_.
    Literal a = inline_[0], b = inline_[1], c = inline_[2];
    // One true operand means one more is enough, hence OR; one false operand means both others are
    // needed, hence AND.
    if (a == LIT_TRUE)
        return set_or2(b, c);
    if (a == LIT_FALSE)
        return set_and2(b, c);
    if (b == LIT_TRUE)
        return set_or2(a, c);
    if (b == LIT_FALSE)
        return set_and2(a, c);
    if (c == LIT_TRUE)
        return set_or2(a, b);
    if (c == LIT_FALSE)
        return set_and2(a, b);
    // Two equal operands already form the majority; two complementary ones cancel out and let the
    // third decide.
    if (a == b)
        return set_single(a);
    if (literal_is_negation_of(a, b))
        return set_single(c);
    if (a == c)
        return set_single(a);
    if (literal_is_negation_of(a, c))
        return set_single(b);
    if (b == c)
        return set_single(b);
    if (literal_is_negation_of(b, c))
        return set_single(a);
    // Negating all three inputs negates a majority. Flipping when two or more are negated leaves
    // at most one negation: (NOT a, NOT b, c) becomes (a, b, NOT c) with sign true.
    int negated = sign_of(a) + sign_of(b) + sign_of(c);
    bool sign = negated >= 2;
    Literal s[3] = {a, b, c};
    if (sign)
        for (Literal& l : s)
            l = l.negated();
    std::sort(s, s + 3);
    set_inline(GATE_MAJORITY, {s[0], s[1], s[2]});
    return sign;
}

bool Gate::normalise_ite()
{
    Literal c = inline_[0], e = inline_[1], t = inline_[2];
    if (c == LIT_FALSE)
        return set_single(e);
    if (c == LIT_TRUE)
        return set_single(t);
    // When e equals c it is read only while c is false, so it acts as constant false. The next
    // three tests use the same substitution.
    if (e == LIT_FALSE || e == c)
        return set_and2(c, t);
    if (e == LIT_TRUE || literal_is_negation_of(e, c))
        return set_or2(c.negated(), t);
    if (t == LIT_FALSE || literal_is_negation_of(t, c))
        return set_and2(c.negated(), e);
    if (t == LIT_TRUE || t == c)
        return set_or2(c, e);
    if (e == t)
        return set_single(e);
    // With t the negation of e, a true c selects NOT e and a false c selects e, which is c XOR e.
    if (literal_is_negation_of(e, t))
        return set_xor2(c, e);
    // Negating the condition is the same as swapping the branches, so c ends up positive.
    if (c.is_negated()) {
        c = c.positive();
        std::swap(e, t);
    }
    bool sign = false;
    // Negating both branches negates the result, so e also becomes positive while t may stay
    // negated: (c, NOT e, t) becomes (c, e, NOT t) with sign true.
    if (e.is_negated()) {
        e = e.negated();
        t = t.negated();
        sign = true;
    }
    set_inline(GATE_ITE, {c, e, t});
    return sign;
}

// Follows the majority rules with NOT b as the middle operand: a false b counts as a true input
// and gives an OR, while b equal to c means a complementary pair and leaves a.
bool Gate::normalise_compare_step()
{
    Literal a = inline_[0], b = inline_[1], c = inline_[2];
    if (b == LIT_FALSE)
        return set_or2(a, c);
    if (b == LIT_TRUE)
        return set_and2(a, c);
    if (c == LIT_FALSE)
        return set_and2(a, b.negated());
    if (c == LIT_TRUE)
        return set_or2(a, b.negated());
    if (b == c)
        return set_single(a);
    if (literal_is_negation_of(b, c))
        return set_single(c);
    if (a == LIT_FALSE)
        return set_and2(b.negated(), c);
    if (a == LIT_TRUE)
        return set_or2(b.negated(), c);
    if (a == b || a == c)
        return set_single(c);
    if (literal_is_negation_of(a, b))
        return set_single(a);
    if (literal_is_negation_of(a, c))
        return set_single(b.negated());
    // Exchanging the two inputs NOT b and c keeps the majority: the new b is NOT c and the new c
    // is NOT b. This picks one of the two equivalent forms; no negation moves to the sign.
    if (b > c) {
        Literal old_b = b;
        b = c.negated();
        c = old_b.negated();
    }
    set_inline(GATE_COMPARE_STEP, {a, b, c});
    return false;
}

bool Gate::normalise()
{
    GateOp o = op();
    uint32_t n = operand_count();
    const Literal* x = operands();
    // An empty OR or XOR is false and an empty AND is true; other operations without operands are
    // left as they are.
    if (n == 0) {
        if (o == GATE_FALSE || o == GATE_XOR || o == GATE_OR)
            return set_constant(false);
        if (o == GATE_AND)
            return set_constant(true);
        return false;
    }
    if (n == 1 && (o == GATE_LITERAL || o == GATE_XOR || o == GATE_AND || o == GATE_OR))
        return set_single(x[0]);
    switch (o) {
        case GATE_XOR:
            if (n == 2)
                return set_xor2(x[0], x[1]);
            if (n == 3)
                return set_xor3(x[0], x[1], x[2]);
            if (n == 4)
                return set_xor4(x[0], x[1], x[2], x[3]);
            return normalise_xor_many();
        case GATE_OR:
            if (n == 2)
                return set_or2(x[0], x[1]);
            if (n == 3)
                return set_or3(x[0], x[1], x[2]);
            if (n == 4)
                return set_or4(x[0], x[1], x[2], x[3]);
            return normalise_or_many();
        case GATE_AND:
            if (n == 2)
                return !set_or2(x[0].negated(), x[1].negated());
            if (n == 3)
                return !set_or3(x[0].negated(), x[1].negated(), x[2].negated());
            if (n == 4)
                return !set_or4(x[0].negated(), x[1].negated(), x[2].negated(), x[3].negated());
            // Applies De Morgan in place: the negated operands become a heap OR in the same array,
            // and the nested call takes the OR branch, so it recurses only once. Its sign is
            // inverted because AND is the negation of that OR.
            for (uint32_t i = 0; i < n; ++i)
                heap_.data[i] = heap_.data[i].negated();
            header_ = make_header(GATE_OR, kHeap);
            return !normalise();
        case GATE_MAJORITY:
            // The three-operand operations are reduced only with exactly three inline operands;
            // with another count the gate stays unchanged and the sign is false.
            return n == 3 && !is_heap() ? normalise_majority() : false;
        case GATE_ITE:
            return n == 3 && !is_heap() ? normalise_ite() : false;
        case GATE_COMPARE_STEP:
            return n == 3 && !is_heap() ? normalise_compare_step() : false;
        default:
            return false;
    }
}
