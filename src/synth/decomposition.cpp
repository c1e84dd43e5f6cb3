/*
 * Gives candidates and their sub-functions deep-copy and move semantics, and answers how far each
 * can be implemented. A sub-function owns its insertion, so copies clone it, while a candidate's
 * chosen pointer refers into its own sub-function vector and has to follow that vector. Triviality
 * feeds implementability, which in turn feeds the local and nice tests. Equality looks only at
 * what defines a candidate, so results of evaluation don't make two candidates differ.
 */
#include "synth/decomposition.h"

#include "logic/bdd_conversions.h"
#include "logic/gate_library.h"

double literal_area_estimate(const BddHandle& f, const GateLibraryCosts& costs)
{
    // One literal costs nothing, but from two on the offset is charged as well: n = 2 gives 2 *
    // area_per_literal + area_offset.
    unsigned n = bdd_literal_count(f);
    return n <= 1 ? 0.0 : n * costs.area_per_literal + costs.area_offset;
}

SubFunction::SubFunction(BddHandle f, bool monotonic_)
    : function(std::move(f)), monotonic(monotonic_)
{
}

// The insertion is held by unique_ptr, so it is cloned to give each copy its own; a null one stays
// null.
SubFunction::SubFunction(const SubFunction& other)
    : function(other.function),
      monotonic(other.monotonic),
      match(other.match),
      insertion(other.insertion ? other.insertion->clone() : nullptr),
      extra_acknowledgements(other.extra_acknowledgements)
{
}

SubFunction& SubFunction::operator=(const SubFunction& other)
{
    if (this != &other) {
        // The copy is finished before anything is overwritten, so an exception while cloning
        // leaves this object unchanged.
        SubFunction copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool SubFunction::is_trivial() const
{
    if (function.is_constant())
        return true;
    // A single literal has constants for both children, in either phase. For x AND y one child is
    // y, which is not constant, so the function is not trivial.
    BddHandle r = function.regular();
    return r.then_child().is_constant() && r.else_child().is_constant();
}

bool SubFunction::is_implementable() const
{
    // A matched gate is enough only for a monotonic sub-function; any other non-trivial one needs
    // an insertion with an expected implementation.
    return is_trivial() || (monotonic && match.gate) ||
           (insertion && insertion->expected_implementation);
}

double SubFunction::area(const GateLibrary& library) const
{
    if (function.is_constant())
        return 0.0;
    // A matched gate gives the actual cost and takes precedence; the literal estimate is only the
    // fallback.
    if (match.gate)
        return match_cost(match, library);
    return literal_area_estimate(function, library.costs());
}

Decomposition::Decomposition(DecompositionKind kind_, const Signal* signal_, uint32_t literals,
                             bool inverted_, const std::vector<BddHandle>& functions,
                             LogicExpr expression_, LogicExpr reset_expression_,
                             std::optional<GateId> gate_)
    : kind(kind_),
      signal(signal_),
      expression(std::move(expression_)),
      reset_expression(std::move(reset_expression_)),
      literal_count(literals),
      gate(gate_),
      inverted(inverted_)
{
    // Sub-functions of a MONOT candidate are marked monotonic, which lets is_implementable()
    // accept them on a gate match alone.
    for (const BddHandle& f : functions)
        subfunctions.emplace_back(f, kind == MONOT);
}

Decomposition::Decomposition(const Signal* signal_, uint32_t literals, BddHandle collapsed,
                             const std::vector<BddHandle>& functions, LogicExpr expression_)
    : kind(COLLAPSED),
      signal(signal_),
      expression(std::move(expression_)),
      reset_expression(ExprAnd{}),
      literal_count(literals),
      collapsed_function(std::move(collapsed))
{
    for (const BddHandle& f : functions)
        subfunctions.emplace_back(f, false);
}

Decomposition::Decomposition(const Decomposition& other)
    : kind(other.kind),
      signal(other.signal),
      expression(other.expression),
      reset_expression(other.reset_expression),
      literal_count(other.literal_count),
      gate(other.gate),
      collapsed_function(other.collapsed_function),
      inverted(other.inverted),
      subfunctions(other.subfunctions),
      useful(other.useful),
      directly_implementable(other.directly_implementable),
      total_cost(other.total_cost)
{
    // Copying the pointer itself would leave it aimed at the other object's vector. Its offset is
    // used instead: a pointer to the third element gives 2, and so &subfunctions[2] here. This
    // requires chosen to be null or to point into the same object's vector.
    if (other.chosen)
        chosen = &subfunctions[static_cast<size_t>(other.chosen - other.subfunctions.data())];
}

Decomposition& Decomposition::operator=(const Decomposition& other)
{
    if (this != &other) {
        Decomposition copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Moving the vector hands over its buffer without moving the elements, so chosen can be taken over
// as it is.
Decomposition::Decomposition(Decomposition&& other) noexcept
    : kind(other.kind),
      signal(other.signal),
      expression(std::move(other.expression)),
      reset_expression(std::move(other.reset_expression)),
      literal_count(other.literal_count),
      gate(other.gate),
      collapsed_function(std::move(other.collapsed_function)),
      inverted(other.inverted),
      subfunctions(std::move(other.subfunctions)),
      chosen(other.chosen),
      useful(other.useful),
      directly_implementable(other.directly_implementable),
      total_cost(other.total_cost)
{
    // Without this the source would keep a chosen pointer into a buffer it no longer owns. It ends
    // up UNINITIALISED, like a default-constructed candidate.
    other.reset();
}

Decomposition& Decomposition::operator=(Decomposition&& other) noexcept
{
    if (this != &other) {
        kind = other.kind;
        signal = other.signal;
        expression = std::move(other.expression);
        reset_expression = std::move(other.reset_expression);
        literal_count = other.literal_count;
        gate = other.gate;
        collapsed_function = std::move(other.collapsed_function);
        inverted = other.inverted;
        // With the default allocator, assignment also takes over the buffer, so the pointer
        // assigned next stays valid.
        subfunctions = std::move(other.subfunctions);
        chosen = other.chosen;
        useful = other.useful;
        directly_implementable = other.directly_implementable;
        total_cost = other.total_cost;
        other.reset();
    }
    return *this;
}

// Restores the values of a default-constructed candidate; the two must be kept alike when a field
// is added.
void Decomposition::reset()
{
    kind = UNINITIALISED;
    signal = nullptr;
    expression = LogicExpr(ExprAnd{});
    reset_expression = LogicExpr(ExprAnd{});
    literal_count = 0;
    gate.reset();
    collapsed_function = BddHandle();
    inverted = false;
    subfunctions.clear();
    chosen = nullptr;
    useful = false;
    directly_implementable = false;
    total_cost = -1.0;
}

bool Decomposition::is_local() const
{
    if (directly_implementable)
        return true;
    const SubFunction* c = chosen;
    if (!c || c->extra_acknowledgements)
        return false;
    // A trivial sub-function with neither a gate nor an insertion is implementable and still not
    // local. An insertion counts here even without an expected implementation.
    return (c->is_implementable() && c->match.gate) || c->insertion != nullptr;
}

bool Decomposition::is_nice() const
{
    for (const SubFunction& s : subfunctions) {
        if (!s.is_implementable())
            return false;
        // Extra acknowledgements rule out only a sub-function without an insertion, which must
        // also have a matched gate. A candidate with no sub-functions passes.
        if (!s.insertion && (s.extra_acknowledgements || !s.match.gate))
            return false;
    }
    return true;
}

bool Decomposition::operator==(const Decomposition& other) const
{
    // Signals are compared by index, with kNoIndex standing for null, so two candidates without a
    // signal can be equal.
    auto index_of = [](const Signal* s) { return s ? s->index : kNoIndex; };
    if (kind != other.kind || index_of(signal) != index_of(other.signal) ||
        !(expression == other.expression) || !(reset_expression == other.reset_expression) ||
        literal_count != other.literal_count || !(collapsed_function == other.collapsed_function) ||
        gate != other.gate || inverted != other.inverted ||
        subfunctions.size() != other.subfunctions.size())
        return false;
    // Compared pin by pin: the same functions in another order make a different candidate.
    for (size_t i = 0; i < subfunctions.size(); ++i)
        if (!(subfunctions[i].function == other.subfunctions[i].function))
            return false;
    return true;
}

bool cost_less(const Decomposition& a, const Decomposition& b)
{
    return a.total_cost < b.total_cost;
}
