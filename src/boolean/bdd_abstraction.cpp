// Quantification and implication through the package's own operations and
// caches; single-variable composition, the Boolean difference and the care-set
// cofactors as one recursion each: terminal cases, a per-call cache, the
// cofactors by the top variable, the recursive calls, the new node.
#include <bdd.h>
// The C interface only, not the package's C++ wrappers.
#undef bdd_init
#undef bdd_ithvar
#undef bdd_nithvar

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "boolean/bdd_internal.h"
#include "boolean/bdd_manager.h"
#include "boolean/bdd_operations.h"

namespace kxbdd {
namespace {

void require(const BddHandle& f)
{
    if (f.is_empty())
        report_invalid_bdd_argument();
}

// The variables of a cube as the package's variable set (a conjunction of
// positive literals): the cube itself when it has no negative literal.
BddHandle variable_set(const BddHandle& cube)
{
    require(cube);
    if (!node_is_cube(cube.node()))
        report_invalid_bdd_argument();
    bool positive = true;
    for (int node = cube.node(); node > 1 && positive;) {
        positive = node_low(node) == 0;
        node = positive ? node_high(node) : node_low(node);
    }
    if (positive)
        return cube;
    BddHandle set = BddHandle::constant(true);
    std::vector<unsigned> indices = cube.support_indices();
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        set = bdd_and(BddHandle::variable(*it), set);
    return set;
}

BddHandle checked_result(int node)
{
    if (node < 0)
        report_bdd_error();
    return BddHandle(node);
}

class Compose {
public:
    Compose(const BddHandle& g, unsigned index) : g_(g)
    {
        level_ = node_level(BddHandle::variable(index).node());
    }

    BddHandle run(const BddHandle& f)
    {
        unsigned level = node_level(f.node());
        if (level > level_)
            return f;
        auto found = cache_.find(f.node());
        if (found != cache_.end())
            return found->second;
        BddHandle high(node_high(f.node()));
        BddHandle low(node_low(f.node()));
        BddHandle result;
        if (level == level_) {
            result = bdd_ite(g_, high, low);
        } else {
            BddHandle x = BddHandle::variable(static_cast<unsigned>(f.top_index()));
            result = bdd_ite(x, run(high), run(low));
        }
        cache_.emplace(f.node(), result);
        return result;
    }

private:
    BddHandle g_;
    unsigned level_ = 0;
    std::unordered_map<int, BddHandle> cache_;
};

class BooleanDiff {
public:
    explicit BooleanDiff(unsigned index) : level_(node_level(BddHandle::variable(index).node())) {}

    BddHandle run(const BddHandle& f)
    {
        unsigned level = node_level(f.node());
        if (level > level_)
            return BddHandle::constant(false);
        auto found = cache_.find(f.node());
        if (found != cache_.end())
            return found->second;
        BddHandle high(node_high(f.node()));
        BddHandle low(node_low(f.node()));
        BddHandle result =
            level == level_ ? bdd_xor(high, low) : make_bdd_node(level, run(high), run(low));
        cache_.emplace(f.node(), result);
        return result;
    }

private:
    unsigned level_;
    std::unordered_map<int, BddHandle> cache_;
};

// Generalised cofactor (constrain) and, with `restrict_` set, the restrict
// operator, which first drops the care-set variables above f's top.
class CareSetCofactor {
public:
    explicit CareSetCofactor(bool restrict_mode) : restrict_(restrict_mode) {}

    BddHandle run(const BddHandle& f, const BddHandle& c)
    {
        if (c.is_zero())
            return c;
        if (c.is_one() || f.is_constant())
            return f;
        if (f == c)
            return BddHandle::constant(true);
        uint64_t key = node_pair_key(f.node(), c.node());
        auto found = cache_.find(key);
        if (found != cache_.end())
            return found->second;
        unsigned lf = node_level(f.node());
        unsigned lc = node_level(c.node());
        BddHandle result;
        if (restrict_ && lc < lf) {
            result = run(f, bdd_or(BddHandle(node_high(c.node())), BddHandle(node_low(c.node()))));
        } else {
            unsigned level = std::min(lf, lc);
            BddHandle c1 = top_cofactor(c, level, true);
            BddHandle c0 = top_cofactor(c, level, false);
            BddHandle f1 = top_cofactor(f, level, true);
            BddHandle f0 = top_cofactor(f, level, false);
            if (c1.is_zero())
                result = run(f0, c0);
            else if (c0.is_zero())
                result = run(f1, c1);
            else
                result = make_bdd_node(level, run(f1, c1), run(f0, c0));
        }
        cache_.emplace(key, result);
        return result;
    }

private:
    bool restrict_;
    std::unordered_map<uint64_t, BddHandle> cache_;
};

// Whether f with the variable of one level quantified existentially
// implies g with it quantified universally: every cofactor of f by it
// implies every cofactor of g. A walk over node pairs that makes no node;
// only the pairs found to imply are kept, since any other ends the walk.
// The pairs below the level that imply may come from earlier walks.
class QuantifiedImplication {
public:
    QuantifiedImplication(unsigned level, NodePairSet& plain, NodePairSet& quantified)
        : level_(level), plain_(plain), quantified_(quantified)
    {
        quantified_.clear();
    }

    bool run(int f, int g)
    {
        if (f == 0 || g == 1)
            return true;
        const unsigned lf = node_level(f);
        const unsigned lg = node_level(g);
        if (lf > level_ && lg > level_)
            return leq(f, g);
        if (lf == level_ || lg == level_) {
            const int f1 = lf == level_ ? node_high(f) : f;
            const int f0 = lf == level_ ? node_low(f) : f;
            const int g1 = lg == level_ ? node_high(g) : g;
            const int g0 = lg == level_ ? node_low(g) : g;
            return leq(f1, g0) && leq(f0, g1) && leq(f1, g1) && leq(f0, g0);
        }
        return split(f, g, quantified_, [this](int a, int b) { return run(a, b); });
    }

private:
    bool leq(int f, int g)
    {
        if (f == 0 || g == 1 || f == g)
            return true;
        if (f == 1 || g == 0)
            return false;
        return split(f, g, plain_, [this](int a, int b) { return leq(a, b); });
    }

    // Both pairs of cofactors by the upper top variable of the pair through
    // `step`; a pair found to imply is kept in `known`.
    template <typename Step>
    static bool split(int f, int g, NodePairSet& known, Step step)
    {
        const uint64_t key = node_pair_key(f, g);
        if (known.contains(key))
            return true;
        const unsigned lf = node_level(f);
        const unsigned lg = node_level(g);
        const unsigned level = std::min(lf, lg);
        const bool implies = step(lf == level ? node_high(f) : f, lg == level ? node_high(g) : g) &&
                             step(lf == level ? node_low(f) : f, lg == level ? node_low(g) : g);
        if (implies)
            known.insert(key);
        return implies;
    }

    unsigned level_;
    NodePairSet& plain_;
    NodePairSet& quantified_;
};

}  // namespace

BddHandle bdd_exist_abstract(const BddHandle& f, const BddHandle& cube)
{
    require(f);
    BddHandle set = variable_set(cube);
    return checked_result(::bdd_exist(f.node(), set.node()));
}

BddHandle bdd_and_exist_abstract(const BddHandle& f, const BddHandle& g, const BddHandle& cube)
{
    require(f);
    require(g);
    BddHandle set = variable_set(cube);
    return checked_result(::bdd_appex(f.node(), g.node(), bddop_and, set.node()));
}

BddHandle bdd_univ_abstract(const BddHandle& f, const BddHandle& cube)
{
    require(f);
    BddHandle set = variable_set(cube);
    return checked_result(::bdd_forall(f.node(), set.node()));
}

BddHandle bdd_compose(const BddHandle& f, const BddHandle& g, unsigned index)
{
    require(f);
    require(g);
    return Compose(g, index).run(f);
}

BddHandle bdd_boolean_diff(const BddHandle& f, unsigned index)
{
    require(f);
    return BooleanDiff(index).run(f);
}

bool bdd_leq(const BddHandle& f, const BddHandle& g)
{
    require(f);
    require(g);
    if (f.is_zero() || g.is_one() || f == g)
        return true;
    // f AND NOT g is zero; the result is compared at once, before any other
    // operation may collect it.
    int difference = ::bdd_apply(f.node(), g.node(), bddop_diff);
    if (difference < 0)
        report_bdd_error();
    return difference == 0;
}

bool NodePairSet::contains(uint64_t key) const
{
    if (slots_.empty())
        return false;
    const size_t mask = slots_.size() - 1;
    for (size_t i = slot_of(key, mask); slots_[i] != 0; i = (i + 1) & mask)
        if (slots_[i] == key)
            return true;
    return false;
}

void NodePairSet::insert(uint64_t key)
{
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<uint64_t> old(std::max<size_t>(64, 2 * slots_.size()), 0);
        old.swap(slots_);
        used_ = 0;
        for (uint64_t k : old)
            if (k != 0)
                insert(k);
    }
    const size_t mask = slots_.size() - 1;
    size_t i = slot_of(key, mask);
    for (; slots_[i] != 0; i = (i + 1) & mask)
        if (slots_[i] == key)
            return;
    slots_[i] = key;
    ++used_;
}

void NodePairSet::clear()
{
    if (used_ != 0)
        std::fill(slots_.begin(), slots_.end(), 0);
    used_ = 0;
}

size_t NodePairSet::slot_of(uint64_t key, size_t mask)
{
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 24) & mask;
}

ExistLeqUnivQuestions::ExistLeqUnivQuestions(const BddHandle& f, const BddHandle& g) : f_(f), g_(g)
{
    require(f);
    require(g);
}

bool ExistLeqUnivQuestions::holds(unsigned index)
{
    return QuantifiedImplication(node_level(BddHandle::variable(index).node()), plain_, quantified_)
        .run(f_.node(), g_.node());
}

bool bdd_exist_leq_univ(const BddHandle& f, const BddHandle& g, unsigned index)
{
    return ExistLeqUnivQuestions(f, g).holds(index);
}

BddHandle bdd_constrain(const BddHandle& f, const BddHandle& c)
{
    require(f);
    require(c);
    return CareSetCofactor(false).run(f, c);
}

BddHandle bdd_li_compaction(const BddHandle& f, const BddHandle& c)
{
    require(f);
    require(c);
    return CareSetCofactor(true).run(f, c);
}

}  // namespace kxbdd
