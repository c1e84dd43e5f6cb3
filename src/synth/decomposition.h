/*
 * Defines the record that carries a candidate from construction through evaluation to the choice
 * of what to insert. Constructors fill in the gate, the expressions and one sub-function for each
 * function given; matches, insertions, costs and the chosen sub-function start out empty and are
 * filled in later. Both structs are copied and moved freely between sets and vectors, which is why
 * their copy and move operations are spelled out.
 */
#pragma once
// Decomposition candidates of -T: one library gate (or latch, or collapsed
// expression) over sub-functions, one per gate pin.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/gate_matching.h"
#include "logic/logic_expr.h"
#include "model/stg_net.h"
#include "synth/subfunction_insertion.h"

// UNINITIALISED also marks an empty slot, a moved-from candidate and a signal for which no
// decomposition was found.
enum DecompositionKind : uint32_t { UNINITIALISED = 0, BOOL = 1, MONOT = 2, COLLAPSED = 3 };

// Literal estimate of a function: 0 for at most one literal.
double literal_area_estimate(const BddHandle& f, const GateLibraryCosts& costs);

struct SubFunction {
    BddHandle function;
    bool monotonic = false;
    GateMatch match;
    // Owned and possibly null; copying a sub-function clones it.
    std::unique_ptr<SubfunctionInsertion> insertion;
    uint32_t extra_acknowledgements = 0;

    SubFunction(BddHandle f, bool monotonic_);
    SubFunction(const SubFunction& other);
    SubFunction& operator=(const SubFunction& other);
    // Being noexcept, the move is what std::vector uses when it reallocates; otherwise it would
    // copy, cloning each insertion.
    SubFunction(SubFunction&&) noexcept = default;
    SubFunction& operator=(SubFunction&&) noexcept = default;

    bool is_trivial() const;
    bool is_implementable() const;
    double area(const GateLibrary& library) const;
};

struct Decomposition {
    DecompositionKind kind = UNINITIALISED;
    const Signal* signal = nullptr;
    LogicExpr expression{ExprAnd{}};  // empty product by default
    LogicExpr reset_expression{ExprAnd{}};
    uint32_t literal_count = 0;
    std::optional<GateId> gate;  // none for COLLAPSED
    BddHandle collapsed_function;
    bool inverted = false;
    std::vector<SubFunction> subfunctions;
    // Not owned: null, or an element of this object's own subfunctions. Growing that vector while
    // this is set can leave it dangling.
    SubFunction* chosen = nullptr;
    bool useful = false;
    bool directly_implementable = false;
    // Negative until a cost has been set.
    double total_cost = -1.0;

    Decomposition() = default;
    // BOOL or MONOT.
    Decomposition(DecompositionKind kind_, const Signal* signal_, uint32_t literals, bool inverted_,
                  const std::vector<BddHandle>& functions, LogicExpr expression_,
                  LogicExpr reset_expression_, std::optional<GateId> gate_);
    // COLLAPSED.
    Decomposition(const Signal* signal_, uint32_t literals, BddHandle collapsed,
                  const std::vector<BddHandle>& functions, LogicExpr expression_);
    Decomposition(const Decomposition& other);
    Decomposition& operator=(const Decomposition& other);
    Decomposition(Decomposition&& other) noexcept;
    Decomposition& operator=(Decomposition&& other) noexcept;

    void reset();

    bool is_directly_implementable() const { return directly_implementable; }
    bool is_local() const;
    bool is_nice() const;
    // Evaluation fields, matches and insertions are not compared.
    bool operator==(const Decomposition& other) const;
};

bool cost_less(const Decomposition& a, const Decomposition& b);
