#pragma once
// Reference-counted handles to the nodes of the one process-wide BDD manager.
//
// A handle denotes a Boolean function. The manager keeps no complement edges,
// but the layer shows the functions as a complement-edge package would: a
// function is "complemented" when its value with every variable at 1 is 0,
// its regular node is the function itself or its negation, whichever is not
// complemented, and node counts count subfunctions up to complement plus one
// constant.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kxbdd {

// Highest valid variable index; larger ones are invalid arguments.
constexpr unsigned kBddMaxVariableIndex = 65533;
// Index and level reported for a constant.
constexpr unsigned kBddConstantIndex = 65535;

class BddHandle {
public:
    // The empty handle.
    BddHandle() noexcept = default;
    // Takes a reference to a manager node (-1 is the empty handle).
    explicit BddHandle(int node);
    BddHandle(const BddHandle& other);
    BddHandle(BddHandle&& other) noexcept;
    // Takes the new reference first, then releases the old node.
    BddHandle& operator=(const BddHandle& other);
    // Releases the old node and takes over the source's; the source is left empty.
    BddHandle& operator=(BddHandle&& other) noexcept;
    ~BddHandle();

    // The projection function of a variable; the manager grows as needed.
    // An index above kBddMaxVariableIndex is fatal (report_bdd_error).
    static BddHandle variable(unsigned index);
    static BddHandle constant(bool value);

    bool is_empty() const { return node_ < 0; }
    bool is_constant() const { return node_ == 0 || node_ == 1; }
    bool is_one() const { return node_ == 1; }
    bool is_zero() const { return node_ == 0; }

    // Value with every variable at 1 is 0 (the constant zero included).
    bool is_complemented() const;
    // The function or its negation, whichever is not complemented.
    BddHandle regular() const;
    // Children of the regular node, both returned as regular nodes; the then
    // edge is never complemented, the else edge's mark is else_is_complemented.
    BddHandle then_child() const;
    BddHandle else_child() const;
    bool else_is_complemented() const;

    // Top variable and its level; kBddConstantIndex for a constant.
    unsigned top_index() const;
    unsigned top_level() const;

    // Support variables, indices ascending; empty for a constant.
    std::vector<unsigned> support_indices() const;
    std::vector<BddHandle> support_variables() const;

    // The manager node: equal for equal functions while both are alive.
    int node() const { return node_; }
    bool operator==(const BddHandle& other) const { return node_ == other.node_; }

private:
    int node_ = -1;
};

BddHandle bdd_not(const BddHandle& f);
BddHandle bdd_and(const BddHandle& f, const BddHandle& g);
BddHandle bdd_or(const BddHandle& f, const BddHandle& g);
BddHandle bdd_xor(const BddHandle& f, const BddHandle& g);
// f AND NOT g, without making NOT g.
BddHandle bdd_and_not(const BddHandle& f, const BddHandle& g);
BddHandle bdd_xnor(const BddHandle& f, const BddHandle& g);
// If f then g else h.
BddHandle bdd_ite(const BddHandle& f, const BddHandle& g, const BddHandle& h);
// f with the variables of the cube fixed to their polarity in it.
BddHandle bdd_cofactor(const BddHandle& f, const BddHandle& cube);
// Variable i of f replaced by vector[i], all at once; variables past the
// vector's end stay as they are.
BddHandle bdd_vector_compose(const BddHandle& f, const std::vector<BddHandle>& vector);

// One entry per manager variable: the minterm fraction of the positive
// cofactor of f by that variable; then the minterm fraction of f itself.
std::vector<double> bdd_cofactor_signature(const BddHandle& f);

// Value of f under an assignment indexed by variable (a missing entry is 0).
bool bdd_eval(const BddHandle& f, const std::vector<int>& assignment);

// Hash that depends only on the function.
uint32_t bdd_hash(const BddHandle& f);
// Strict total order on functions, independent of node numbering.
bool bdd_canonical_less(const BddHandle& f, const BddHandle& g);

// Hashes a handle by its node, for keys held as handles: two handles are
// one key when they share the node, and a held node never stands for
// another function.
struct BddNodeHash {
    size_t operator()(const BddHandle& f) const { return std::hash<int>()(f.node()); }
};

// Regular nodes of f plus the one constant (an empty handle counts 0).
unsigned bdd_node_count(const BddHandle& f);

// One handle for every regular node of f, the root first, sorted by ascending
// level, the constant one last; every node's children come after it.
std::vector<BddHandle> bdd_nodes(const BddHandle& f);

}  // namespace kxbdd
