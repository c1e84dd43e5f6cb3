/*
 * Answers questions about BDDs, chiefly by walking the manager's nodes from the root towards the
 * constants 0 and 1. Minterm counts and cofactor signatures share one recursive fraction, memoised
 * per node in a cache that lives for a single call. The test for a common model under
 * quantification walks two BDDs in step and remembers the pairs that failed. The hash and the
 * canonical order rest on variable indices and function values, not on node numbers, and both
 * finish by evaluating functions at chosen assignments.
 */
#include <bdd.h>
// The C interface only, not the package's C++ wrappers.
#undef bdd_init
#undef bdd_ithvar
#undef bdd_nithvar

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/bdd_internal.h"
#include "boolean/bdd_manager.h"
#include "boolean/bdd_operations.h"
#include "runtime/fnv_hash.h"

namespace kxbdd {
namespace {

constexpr uint32_t kHashSeed = 12345;

// Fraction of all assignments at which the node is 1.
double minterm_fraction(int node, std::unordered_map<int, double>& cache)
{
    if (node == 0)
        return 0.0;
    if (node == 1)
        return 1.0;
    auto found = cache.find(node);
    if (found != cache.end())
        return found->second;
    double low = minterm_fraction(::bdd_low(node), cache);
    double high = minterm_fraction(::bdd_high(node), cache);
    // The variable is 0 in half of the assignments and 1 in the other half. Levels skipped by an
    // edge do not change a fraction, so they need no correction. For x0 AND x1 the x1 node gives
    // 0.5 and the root 0.5 * 0 + 0.5 * 0.5 = 0.25.
    double fraction = 0.5 * low + 0.5 * high;
    cache.emplace(node, fraction);
    return fraction;
}

// Whether (exists quantified. f) and g has a model: f's quantified
// variables may take other values than g's. Pairs known to have none are
// kept in an open-addressed table; a model ends the walk.
class ExistMeets {
public:
    // With a witness, the walk's model goes there: per variable on its way
    // f's value (g's where only g decides), 2 elsewhere.
    ExistMeets(std::vector<bool> quantified, BddCube* witness)
        : quantified_(std::move(quantified)), apart_(1024, kNoPair), witness_(witness)
    {
        // The witness is reset before the walk, so it holds 2 everywhere when no model is found.
        if (witness_)
            witness_->assign(static_cast<size_t>(::bdd_varnum()), 2);
    }

    // Descends both BDDs together, branching on whichever top variable comes first in the order.
    // The walk stops at the first pair that has a model.
    bool meets(int f, int g)
    {
        if (f == 0 || g == 0)
            return false;
        // One side is the constant one and the other is not zero, so a path of the other to the
        // constant one completes the model. When both are one, nothing is left to fill.
        if (f == 1 || g == 1) {
            if (witness_)
                fill_witness(f == 1 ? g : f);
            return true;
        }
        const uint64_t key = node_pair_key(f, g);
        if (known_apart(key))
            return false;
        const int vf = ::bdd_var(f);
        const int vg = ::bdd_var(g);
        const int lf = ::bdd_var2level(vf);
        const int lg = ::bdd_var2level(vg);
        // The pairs of branches to try, by the values of f and g.
        int pairs[4][2];
        int count = 0;
        auto branch = [](int node, int value) {
            return value ? ::bdd_high(node) : ::bdd_low(node);
        };
        // When one function alone tests the variable, the other stays at its node, and
        // quantification makes no difference. The column of the function that stays is left unset
        // and is not read below.
        if (lf < lg) {
            pairs[0][0] = 0, pairs[1][0] = 1, count = 2;
        } else if (lg < lf) {
            pairs[0][1] = 0, pairs[1][1] = 1, count = 2;
        } else {
            pairs[0][0] = pairs[0][1] = 0, pairs[1][0] = pairs[1][1] = 1, count = 2;
            // A quantified variable may differ between the two models, so the mixed pairs (0, 1)
            // and (1, 0) are tried after the equal ones.
            if (static_cast<size_t>(vf) < quantified_.size() && quantified_[vf]) {
                pairs[2][0] = 0, pairs[2][1] = 1, pairs[3][0] = 1, pairs[3][1] = 0, count = 4;
            }
        }
        for (int k = 0; k < count; ++k) {
            const int nf = lf <= lg ? branch(f, pairs[k][0]) : f;
            const int ng = lg <= lf ? branch(g, pairs[k][1]) : g;
            if (meets(nf, ng)) {
                // Values are written while the successful recursion unwinds, so failed branches
                // leave no trace. If both functions test the variable, f's value is stored, even
                // where g took the other one.
                if (witness_)
                    (*witness_)[static_cast<size_t>(lf <= lg ? vf : vg)] =
                        static_cast<uint8_t>(lf <= lg ? pairs[k][0] : pairs[k][1]);
                return true;
            }
        }
        // Recorded once every branch pair has failed. A success needs no entry because it ends the
        // whole walk.
        insert_apart(key);
        return false;
    }

private:
    // A path of the node to the constant one.
    void fill_witness(int node)
    {
        while (node > 1) {
            const int low = ::bdd_low(node);
            // In a reduced BDD a node other than zero has a path to one, so if the else child is
            // zero the then child is not.
            const uint8_t value = low == 0 ? 1 : 0;
            (*witness_)[static_cast<size_t>(::bdd_var(node))] = value;
            node = value ? ::bdd_high(node) : low;
        }
    }

    // No pair of two non-constant nodes has this key.
    static constexpr uint64_t kNoPair = 0;

    size_t slot(uint64_t key) const
    {
        // The mask works because the table starts at 1024 slots and doubles, keeping its size a
        // power of two.
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (apart_.size() - 1);
    }
    bool known_apart(uint64_t key) const
    {
        // The probe ends because insert_apart keeps at least half of the slots free.
        for (size_t i = slot(key);; i = (i + 1) & (apart_.size() - 1)) {
            if (apart_[i] == key)
                return true;
            if (apart_[i] == kNoPair)
                return false;
        }
    }
    void insert_apart(uint64_t key)
    {
        // The table doubles before it would become more than half full: with 1024 slots, the 513th
        // key triggers it. The count restarts at 0 because reinserting the old keys counts them
        // again.
        if (2 * (count_ + 1) > apart_.size()) {
            std::vector<uint64_t> old(2 * apart_.size(), kNoPair);
            old.swap(apart_);
            count_ = 0;
            for (uint64_t k : old)
                if (k != kNoPair)
                    insert_apart(k);
        }
        size_t i = slot(key);
        while (apart_[i] != kNoPair)
            i = (i + 1) & (apart_.size() - 1);
        apart_[i] = key;
        ++count_;
    }

    std::vector<bool> quantified_;
    std::vector<uint64_t> apart_;
    size_t count_ = 0;
    BddCube* witness_;
};

}  // namespace

bool bdd_exist_meets(const BddHandle& f, const BddHandle& cube, const BddHandle& g,
                     BddCube* witness)
{
    // Indexed by variable and only as long as the highest variable of the cube needs; meets treats
    // variables past the end as not quantified.
    std::vector<bool> quantified;
    for (const unsigned v : cube.support_indices()) {
        if (v >= quantified.size())
            quantified.resize(v + 1, false);
        quantified[v] = true;
    }
    return ExistMeets(std::move(quantified), witness).meets(f.node(), g.node());
}

// Entry i is the fraction of ones of f with variable i set to 1, and the extra last entry is the
// fraction of f itself. For x0 AND x1 among three variables the result is 0.5, 0.5, 0.25, 0.25.
std::vector<double> bdd_cofactor_signature(const BddHandle& f)
{
    if (f.is_empty())
        report_invalid_bdd_argument();
    unsigned count = bdd_variable_count();
    std::unordered_map<int, double> cache;
    double whole = minterm_fraction(f.node(), cache);
    // A variable outside the support leaves the cofactor equal to f.
    std::vector<double> signature(count + 1, whole);
    for (unsigned index : f.support_indices()) {
        BddHandle cofactor = bdd_cofactor(f, BddHandle::variable(index));
        signature[index] = minterm_fraction(cofactor.node(), cache);
    }
    return signature;
}

double bdd_count_minterm(const BddHandle& f, unsigned n)
{
    if (f.is_empty())
        report_invalid_bdd_argument();
    std::unordered_map<int, double> cache;
    // With a fraction of 0.25 and n = 3 the count is 2. An n below the support size can give a
    // count that is not whole.
    return std::ldexp(minterm_fraction(f.node(), cache), static_cast<int>(n));
}

bool bdd_eval(const BddHandle& f, const std::vector<int>& assignment)
{
    if (f.is_empty())
        report_invalid_bdd_argument();
    int node = f.node();
    while (node > 1) {
        size_t index = static_cast<size_t>(::bdd_var(node));
        // Variables past the end of the assignment read as 0.
        bool value = index < assignment.size() && assignment[index] != 0;
        node = value ? ::bdd_high(node) : ::bdd_low(node);
    }
    return node == 1;
}

// Mixes in the support, then the values of f at 16 assignments derived from the running hash.
// Equal functions get equal hashes, but different functions may collide.
uint32_t bdd_hash(const BddHandle& f)
{
    if (f.is_empty())
        return kHashSeed;
    uint32_t h = kHashSeed;
    std::vector<unsigned> support = f.support_indices();
    for (unsigned index : support) {
        h = hash_combine(h, fnv1a_word(index));
    }
    std::vector<int> assignment(bdd_variable_count(), 0);
    for (int round = 0; round < 16; ++round) {
        // The low four bits of h are repeated over the support: with low bits 0101, positions 0,
        // 2, 4 and 6 get 1. Variables outside the support stay 0, which cannot affect f.
        for (size_t j = 0; j < support.size(); ++j)
            assignment[support[j]] = static_cast<int>((h >> (j % 4)) & 1u);
        unsigned char b = bdd_eval(f, assignment) ? 1 : 0;
        h = hash_combine(h, fnv1a_hash(&b, 1));
    }
    return h;
}

// Orders by support size, then by the support indices, then by the value at the first assignment
// where the functions differ.
bool bdd_canonical_less(const BddHandle& f, const BddHandle& g)
{
    if (f == g)
        return false;
    std::vector<unsigned> sf = f.support_indices();
    std::vector<unsigned> sg = g.support_indices();
    if (sf.size() != sg.size())
        return sf.size() < sg.size();
    if (sf != sg)
        return sf < sg;
    // Two different constants remain here, and zero comes before one.
    if (sf.empty())
        return g.is_one();
    // The smallest assignment (earlier indices weigh more, 0 before 1) at
    // which f and g differ.
    BddHandle d = bdd_xor(f, g);
    std::vector<int> assignment(sf.back() + 1, 0);
    for (unsigned x : sf) {
        if (d.is_one())
            break;
        // d stays nonzero throughout: x is kept at 0 if a difference survives there, otherwise it
        // must be 1.
        BddHandle x0 = bdd_cofactor(d, bdd_not(BddHandle::variable(x)));
        if (x0.is_zero()) {
            assignment[x] = 1;
            d = bdd_cofactor(d, BddHandle::variable(x));
        } else {
            d = x0;
        }
    }
    // f and g differ at this assignment, so g being 1 means f is 0 and comes first. For x0 AND x1
    // against x0 OR x1 the assignment is x0 = 0, x1 = 1, and the AND is the lesser.
    return bdd_eval(g, assignment);
}

}  // namespace kxbdd
