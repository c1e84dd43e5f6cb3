// Quantification, single-variable composition and the Boolean difference.
// Each is one recursion: terminal cases, a per-call cache, the cofactors by
// the top variable, the recursive calls, the new node.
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

// Quantifies the levels marked in `quantified`; the last marked level bounds
// the recursion.
class Abstraction {
public:
    Abstraction(const BddHandle& cube, bool universal) : universal_(universal)
    {
        require(cube);
        if (!node_is_cube(cube.node()))
            report_invalid_bdd_argument();
        // A cube is one chain of nodes: each has a zero child and goes on
        // through the other.
        for (int node = cube.node(); node > 1;) {
            unsigned level = node_level(node);
            if (level >= quantified_.size())
                quantified_.resize(level + 1, 0);
            quantified_[level] = 1;
            node = node_low(node) == 0 ? node_high(node) : node_low(node);
        }
    }

    BddHandle run(const BddHandle& f)
    {
        unsigned level = node_level(f.node());
        if (f.is_constant() || level >= quantified_.size())
            return f;
        auto found = cache_.find(f.node());
        if (found != cache_.end())
            return found->second;
        BddHandle high = run(BddHandle(node_high(f.node())));
        BddHandle low = run(BddHandle(node_low(f.node())));
        BddHandle result;
        if (quantified_[level])
            result = universal_ ? bdd_and(high, low) : bdd_or(high, low);
        else
            result = make_bdd_node(level, high, low);
        cache_.emplace(f.node(), result);
        return result;
    }

private:
    bool universal_;
    std::vector<char> quantified_;
    std::unordered_map<int, BddHandle> cache_;
};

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

class Implication {
public:
    bool run(const BddHandle& f, const BddHandle& g)
    {
        if (f.is_zero() || g.is_one() || f == g)
            return true;
        if (f.is_one() || g.is_zero())
            return false;
        uint64_t key = node_pair_key(f.node(), g.node());
        auto found = cache_.find(key);
        if (found != cache_.end())
            return found->second;
        unsigned level = std::min(node_level(f.node()), node_level(g.node()));
        bool result = run(top_cofactor(f, level, true), top_cofactor(g, level, true)) &&
                      run(top_cofactor(f, level, false), top_cofactor(g, level, false));
        cache_.emplace(key, result);
        return result;
    }

private:
    std::unordered_map<uint64_t, bool> cache_;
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

}  // namespace

BddHandle bdd_exist_abstract(const BddHandle& f, const BddHandle& cube)
{
    require(f);
    return Abstraction(cube, false).run(f);
}

BddHandle bdd_univ_abstract(const BddHandle& f, const BddHandle& cube)
{
    require(f);
    return Abstraction(cube, true).run(f);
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
    return Implication().run(f, g);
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
