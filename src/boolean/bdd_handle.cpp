/*
 * Turns raw node numbers of the BDD package into reference-holding handles and builds the Boolean
 * operations on them. An operation passes its operands' numbers to the C function and wraps the
 * result at once, so a new node is referenced before another package call can collect it. Walks
 * over a function use bare numbers, which stay valid because the caller's handle keeps the root
 * and everything below it alive. The variable and constant factories start the manager on demand,
 * and support collection keeps its marks in static arrays shared by successive walks.
 */
#include "boolean/bdd_handle.h"

#include <bdd.h>
// The C interface only, not the package's C++ wrappers.
#undef bdd_init
#undef bdd_ithvar
#undef bdd_nithvar

#include <algorithm>
#include <unordered_map>

#include "boolean/bdd_internal.h"
#include "boolean/bdd_manager.h"
#include "boolean/bdd_operations.h"

namespace kxbdd {
namespace {

// The package numbers its two terminals 0 and 1, so a test for greater than kOne picks out inner
// nodes and rejects both the constants and the empty handle's -1.
constexpr int kZero = 0;
constexpr int kOne = 1;

// A null or invalid result never reaches a caller: the error hook has ended
// the process before; anything else negative is an internal error.
BddHandle checked(int node)
{
    if (node < 0)
        report_bdd_error();
    return BddHandle(node);
}

}  // namespace

bool node_is_complemented(int node)
{
    // The high edge is the branch for a variable at 1, so this path ends at the value for all
    // ones. x0 reaches 1 and gives false; NOT x0 reaches 0 and gives true. An empty handle's -1
    // skips the loop and gives false.
    while (node > kOne)
        node = ::bdd_high(node);
    return node == kZero;
}

BddHandle::BddHandle(int node) : node_(node)
{
    if (node_ > kOne && bdd_manager_running())
        ::bdd_addref(node_);
}

BddHandle::BddHandle(const BddHandle& other) : BddHandle(other.node_) {}

BddHandle::BddHandle(BddHandle&& other) noexcept : node_(other.node_)
{
    // The reference travels with the number, so the count is untouched; at -1 the source's
    // destructor releases nothing.
    other.node_ = -1;
}

BddHandle& BddHandle::operator=(const BddHandle& other)
{
    if (this == &other)
        return *this;
    if (other.node_ > kOne && bdd_manager_running())
        ::bdd_addref(other.node_);
    if (node_ > kOne && bdd_manager_running())
        ::bdd_delref(node_);
    node_ = other.node_;
    return *this;
}

BddHandle& BddHandle::operator=(BddHandle&& other) noexcept
{
    if (this == &other)
        return *this;
    if (node_ > kOne && bdd_manager_running())
        ::bdd_delref(node_);
    node_ = other.node_;
    other.node_ = -1;
    return *this;
}

BddHandle::~BddHandle()
{
    if (node_ > kOne && bdd_manager_running())
        ::bdd_delref(node_);
}

BddHandle BddHandle::variable(unsigned index)
{
    global_bdd_manager();
    if (index > kBddMaxVariableIndex)
        report_bdd_error();
    // bdd_setvarnum takes a total and bdd_extvarnum an increment: index 5 with 3 variables present
    // needs 6 and adds 3. The range check has to come first, as it keeps the + 1 from overflowing.
    int needed = static_cast<int>(index) + 1;
    int have = ::bdd_varnum();
    if (have == 0)
        ::bdd_setvarnum(needed);
    else if (needed > have)
        ::bdd_extvarnum(needed - have);
    return checked(::bdd_ithvar(static_cast<int>(index)));
}

BddHandle BddHandle::constant(bool value)
{
    global_bdd_manager();
    return BddHandle(value ? kOne : kZero);
}

bool BddHandle::is_complemented() const
{
    return node_is_complemented(node_);
}

BddHandle BddHandle::regular() const
{
    return is_complemented() ? bdd_not(*this) : *this;
}

BddHandle BddHandle::then_child() const
{
    if (node_ <= kOne)
        report_invalid_bdd_argument();
    // r keeps a freshly made negation alive while its child is read. The high child needs no
    // normalising: the all-ones path of r runs through it, so it ends at 1 as well.
    BddHandle r = regular();
    return BddHandle(::bdd_high(r.node_));
}

BddHandle BddHandle::else_child() const
{
    if (node_ <= kOne)
        report_invalid_bdd_argument();
    BddHandle r = regular();
    // The low child lies off the all-ones path and may be complemented. For ite(x0, 1, NOT x1) it
    // is NOT x1, so x1 is returned and else_is_complemented gives true.
    BddHandle e(::bdd_low(r.node_));
    return e.regular();
}

bool BddHandle::else_is_complemented() const
{
    if (node_ <= kOne)
        report_invalid_bdd_argument();
    BddHandle r = regular();
    return node_is_complemented(::bdd_low(r.node_));
}

unsigned BddHandle::top_index() const
{
    if (node_ <= kOne)
        return kBddConstantIndex;
    return static_cast<unsigned>(::bdd_var(node_));
}

unsigned BddHandle::top_level() const
{
    if (node_ <= kOne)
        return kBddConstantIndex;
    return static_cast<unsigned>(::bdd_var2level(::bdd_var(node_)));
}

namespace {

// The package's own support cube leaks its scratch buffer when the variable
// count grows, so the support is collected here. Nodes and variables are
// marked with the number of the walk, so the marks need no clearing.
class SupportWalk {
public:
    SupportWalk()
    {
        // Zero marks entries not yet visited, so it cannot be a walk number. When the counter
        // wraps, both arrays are cleared, since old marks could otherwise match new numbers.
        if (++walk_ == 0) {
            std::fill(node_marks_.begin(), node_marks_.end(), 0u);
            std::fill(variable_marks_.begin(), variable_marks_.end(), 0u);
            walk_ = 1;
        }
        // Node numbers lie below the allocated table size. The walk makes no nodes, so arrays
        // sized here suffice until it ends.
        node_marks_.resize(std::max(node_marks_.size(), static_cast<size_t>(::bdd_getallocnum())),
                           0u);
        variable_marks_.resize(
            std::max(variable_marks_.size(), static_cast<size_t>(::bdd_varnum())), 0u);
    }

    // Recurses on the low child and loops on the high one, so the recursion is no deeper than the
    // number of variables. Indices come out in visiting order and callers sort them. Further calls
    // on one object skip what earlier calls marked, which gives a union without duplicates.
    void collect(int node, std::vector<unsigned>& indices)
    {
        while (node > kOne) {
            uint32_t& mark = node_marks_[static_cast<size_t>(node)];
            if (mark == walk_)
                return;
            mark = walk_;
            unsigned index = static_cast<unsigned>(::bdd_var(node));
            if (variable_marks_[index] != walk_) {
                variable_marks_[index] = walk_;
                indices.push_back(index);
            }
            collect(::bdd_low(node), indices);
            node = ::bdd_high(node);
        }
    }

private:
    static inline uint32_t walk_ = 0;
    static inline std::vector<uint32_t> node_marks_;
    static inline std::vector<uint32_t> variable_marks_;
};

}  // namespace

std::vector<unsigned> BddHandle::support_indices() const
{
    std::vector<unsigned> indices;
    if (node_ <= kOne)
        return indices;
    SupportWalk().collect(node_, indices);
    std::sort(indices.begin(), indices.end());
    return indices;
}

std::vector<BddHandle> BddHandle::support_variables() const
{
    std::vector<BddHandle> variables;
    for (unsigned index : support_indices())
        variables.push_back(variable(index));
    return variables;
}

std::vector<unsigned> bdd_vector_support_indices(const std::vector<BddHandle>& functions)
{
    std::vector<unsigned> indices;
    for (const BddHandle& f : functions)
        if (f.is_empty())
            report_invalid_bdd_argument();
    if (!bdd_manager_running())
        return indices;
    SupportWalk walk;
    for (const BddHandle& f : functions)
        walk.collect(f.node(), indices);
    std::sort(indices.begin(), indices.end());
    return indices;
}

BddHandle bdd_vector_support(const std::vector<BddHandle>& functions)
{
    std::vector<unsigned> indices = bdd_vector_support_indices(functions);
    BddHandle cube = BddHandle::constant(true);
    // Going from the highest index down lets each AND put its variable on top of the finished cube
    // while levels follow indices. Indices 0 and 2 give x2, then x0 AND x2; an empty list leaves
    // the constant one.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        cube = bdd_and(BddHandle::variable(*it), cube);
    return cube;
}

unsigned bdd_vector_support_size(const std::vector<BddHandle>& functions)
{
    return static_cast<unsigned>(bdd_vector_support_indices(functions).size());
}

BddHandle bdd_not(const BddHandle& f)
{
    return checked(::bdd_not(f.node()));
}

BddHandle bdd_and(const BddHandle& f, const BddHandle& g)
{
    return checked(::bdd_and(f.node(), g.node()));
}

BddHandle bdd_or(const BddHandle& f, const BddHandle& g)
{
    return checked(::bdd_or(f.node(), g.node()));
}

BddHandle bdd_xor(const BddHandle& f, const BddHandle& g)
{
    return checked(::bdd_xor(f.node(), g.node()));
}

BddHandle bdd_and_not(const BddHandle& f, const BddHandle& g)
{
    return checked(::bdd_apply(f.node(), g.node(), bddop_diff));
}

BddHandle bdd_xnor(const BddHandle& f, const BddHandle& g)
{
    return checked(::bdd_biimp(f.node(), g.node()));
}

BddHandle bdd_ite(const BddHandle& f, const BddHandle& g, const BddHandle& h)
{
    return checked(::bdd_ite(f.node(), g.node(), h.node()));
}

bool node_is_cube(int node)
{
    if (node == kZero)
        return false;
    // In a cube each node has one child at zero, and the walk follows the other. x0 AND NOT x1
    // goes high, then low, and ends at 1. x0 OR x1 stops at its root, whose children are x1 and
    // the constant one.
    while (node > kOne) {
        int low = ::bdd_low(node);
        int high = ::bdd_high(node);
        if (low == kZero)
            node = high;
        else if (high == kZero)
            node = low;
        else
            return false;
    }
    return node == kOne;
}

unsigned node_level(int node)
{
    if (node <= kOne)
        return kBddConstantIndex;
    return static_cast<unsigned>(::bdd_var2level(::bdd_var(node)));
}

int node_low(int node)
{
    return ::bdd_low(node);
}

int node_high(int node)
{
    return ::bdd_high(node);
}

unsigned level_variable(unsigned level)
{
    return static_cast<unsigned>(::bdd_level2var(static_cast<int>(level)));
}

BddHandle make_bdd_node(unsigned level, const BddHandle& high, const BddHandle& low)
{
    if (high == low)
        return high;
    BddHandle x(::bdd_ithvar(::bdd_level2var(static_cast<int>(level))));
    return bdd_ite(x, high, low);
}

BddHandle top_cofactor(const BddHandle& f, unsigned level, bool value)
{
    // Right only for a level at or above the top of f: a variable deeper inside f would be left
    // unfixed. Isop::run therefore passes the smaller level of its two bounds.
    if (node_level(f.node()) != level)
        return f;
    return BddHandle(value ? ::bdd_high(f.node()) : ::bdd_low(f.node()));
}

BddHandle bdd_cofactor(const BddHandle& f, const BddHandle& cube)
{
    if (cube.is_empty() || !node_is_cube(cube.node()))
        report_invalid_bdd_argument();
    return checked(::bdd_restrict(f.node(), cube.node()));
}

namespace {

// The package's own vector composition writes outside its caches, so the
// composition is done here: each node becomes ITE(vector[var], then', else').
// A node below every substituted variable, or over an unsubstituted one with
// both children unchanged, is its own image.
class VectorCompose {
public:
    explicit VectorCompose(const std::vector<BddHandle>& vector) : vector_(vector)
    {
        // Variables the manager does not have yet occur in no node.
        const size_t count = std::min(vector_.size(), static_cast<size_t>(::bdd_varnum()));
        for (size_t var = 0; var < count; ++var) {
            // An entry that is the variable's own projection replaces nothing. With {x0, x2, x2}
            // only variable 1 is marked, and deepest_ becomes its level. With no replacement
            // deepest_ stays -1 and compose returns its argument at once.
            if (vector_[var].node() == ::bdd_ithvar(static_cast<int>(var)))
                continue;
            if (substituted_.size() <= var)
                substituted_.resize(var + 1, 0);
            substituted_[var] = 1;
            int level = ::bdd_var2level(static_cast<int>(var));
            deepest_ = std::max(deepest_, level);
        }
    }

    BddHandle compose(int node)
    {
        if (node <= kOne || ::bdd_var2level(::bdd_var(node)) > deepest_)
            return BddHandle(node);
        auto found = cache_.find(node);
        if (found != cache_.end())
            return found->second;
        // Child images are combined below and not composed again, which makes the substitution
        // simultaneous. With {x1, x0}, x0 AND x1 has the high image x0 and becomes ite(x1, x0, 0),
        // the same function.
        BddHandle low = compose(::bdd_low(node));
        BddHandle high = compose(::bdd_high(node));
        size_t var = static_cast<size_t>(::bdd_var(node));
        BddHandle result;
        // A child's image may have gained a variable that sits above this one, so changed nodes
        // are rebuilt with ite even when their own variable stays.
        if (var < substituted_.size() && substituted_[var])
            result = bdd_ite(vector_[var], high, low);
        else if (low.node() == ::bdd_low(node) && high.node() == ::bdd_high(node))
            result = BddHandle(node);
        else
            result = bdd_ite(BddHandle::variable(static_cast<unsigned>(var)), high, low);
        cache_.emplace(node, result);
        return result;
    }

private:
    const std::vector<BddHandle>& vector_;
    std::vector<char> substituted_;
    int deepest_ = -1;
    // Keyed by nodes of the source function, which the caller's handle keeps alive; the stored
    // handles do the same for the images.
    std::unordered_map<int, BddHandle> cache_;
};

}  // namespace

BddHandle bdd_vector_compose(const BddHandle& f, const std::vector<BddHandle>& vector)
{
    if (f.is_empty())
        report_invalid_bdd_argument();
    for (const BddHandle& g : vector)
        if (g.is_empty())
            report_invalid_bdd_argument();
    return VectorCompose(vector).compose(f.node());
}

}  // namespace kxbdd
