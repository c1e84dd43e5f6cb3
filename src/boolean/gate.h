#pragma once
#include <cstdint>
#include <initializer_list>

#include "boolean/literal.h"
#include "boolean/literal_vector.h"

class SatFormula;

enum GateOp : uint32_t {
    GATE_FALSE = 0,
    GATE_LITERAL = 1,  // one operand, positive once normalised
    GATE_XOR = 2,
    GATE_AND = 3,
    GATE_OR = 4,
    GATE_MAJORITY = 6,      // (a, b, c): at least two true
    GATE_ITE = 8,           // (c, e, t): c ? t : e
    GATE_COMPARE_STEP = 9,  // (a, b, c): majority(a, NOT b, c)
};

// A Boolean operation over operand literals. The header word is op*8 + k:
// k is the operand count (0 to 4) for inline operands, 7 for a heap vector
// (5 operands or more). A heap gate other than XOR keeps room for one literal
// past its operands.
class Gate {
public:
    Gate() = default;
    // Fewer than 5 operands are copied inline (the vector is untouched); from
    // 5 on the gate takes over the vector's storage.
    Gate(GateOp op, LiteralVector& operands);
    Gate(GateOp op, std::initializer_list<Literal> operands);
    Gate(const Gate& other);
    Gate(Gate&& other) noexcept;
    Gate& operator=(const Gate& other);
    Gate& operator=(Gate&& other) noexcept;
    ~Gate();

    // Like the constructor, but the heap case copies into a new array.
    static Gate copy_from_operands(GateOp op, const LiteralVector& operands);

    uint32_t header() const { return header_; }
    GateOp op() const { return static_cast<GateOp>(header_ >> 3); }
    bool is_heap() const { return (header_ & 7u) == 7u; }
    uint32_t operand_count() const { return is_heap() ? heap_.size : header_ & 7u; }
    const Literal* operands() const { return is_heap() ? heap_.data : inline_; }
    Literal* operands() { return is_heap() ? heap_.data : inline_; }
    Literal operand(uint32_t i) const { return operands()[i]; }
    // Room of the operand array (4 inline).
    uint32_t operand_capacity() const { return is_heap() ? heap_.capacity : 4u; }

    // Moves the operands into out and leaves the gate GATE_FALSE.
    void take_operands(LiteralVector& out);
    // After compacting heap operands in place: keeps the first n.
    void set_operand_count(uint32_t n);

    // Rewrites the gate into its canonical form; returns the sign s with
    // (gate before) == (gate after) XOR s. A normalised gate is never an AND.
    bool normalise();

    // Replace the contents by the normalised OR or XOR; return the sign.
    bool set_or2(Literal a, Literal b);
    bool set_or3(Literal a, Literal b, Literal c);
    bool set_or4(Literal a, Literal b, Literal c, Literal d);
    bool set_xor2(Literal a, Literal b);
    bool set_xor3(Literal a, Literal b, Literal c);
    bool set_xor4(Literal a, Literal b, Literal c, Literal d);

    // Clause generation (with the CNF encoders).
    static Literal define_literal(const Gate& gate, SatFormula& formula, int32_t group,
                                  int32_t polarity);
    static void emit_definition_clauses(const Gate& gate, SatFormula& formula, int32_t group,
                                        Literal output, int32_t polarity);
    static void emit_xor_chain(const Gate& gate, SatFormula& formula, int32_t group, Literal output,
                               int32_t polarity);

private:
    struct HeapOperands {
        Literal* data;
        uint32_t size;
        uint32_t capacity;
    };

    void release();
    void set_inline(GateOp op, std::initializer_list<Literal> operands);
    bool set_constant(bool value);
    bool set_single(Literal x);
    bool set_and2(Literal a, Literal b) { return !set_or2(a.negated(), b.negated()); }
    bool normalise_xor_many();
    bool normalise_or_many();
    bool normalise_majority();
    bool normalise_ite();
    bool normalise_compare_step();

    uint32_t header_ = 0;
    union {
        Literal inline_[4] = {};
        HeapOperands heap_;
    };
};

static_assert(sizeof(Literal[4]) == 16);
