// Two-level minimiser: expand every cube to a prime against the OFF set,
// then drop the cubes that the others and the don't-care set cover.

#include "sis/espresso.h"

#include <algorithm>
#include <bit>

#include "sis/cube_ops.h"

namespace {

bool single_bit(const uint64_t* x, int w)
{
    int nonzero = 0;
    for (int k = 0; k < w; ++k) {
        if (!x[k])
            continue;
        if (++nonzero > 1 || (x[k] & (x[k] - 1)))
            return false;
    }
    return nonzero == 1;
}

// Raises cube c (in place) variable by variable while it stays disjoint
// from every cube of R. An OFF cube's conflict mask is the set of c's
// variables it is disjoint in; a mask of one variable blocks raising it, and
// a mask that holds a blocked variable can never block another one, so it is
// dropped. Among the free variables the one fewest live masks name is
// raised first, which keeps later raises possible.
// W is the word count when known at compile time (0: read it from g).
template <int W>
void expand_cube(uint64_t* c, const SetFamily& r, const CubeGeometry& g)
{
    const int w = W ? W : g.w;
    if (w == 0)
        return;
    std::vector<uint64_t> blocked(w, 0), masks, m(w);
    auto conflict_mask = [&](const uint64_t* y) {
        for (int k = 0; k < w; ++k) {
            uint64_t x = c[k] & y[k];
            m[k] = ~(x | (x >> 1)) & g.low[k];
        }
    };
    auto meets_blocked = [&](const uint64_t* x) {
        for (int k = 0; k < w; ++k)
            if (x[k] & blocked[k])
                return true;
        return false;
    };
    // One pass: single-variable masks block at once; the others are kept
    // unless they name a variable blocked so far (pruned again below).
    for (int i = 0; i < r.count(); ++i) {
        conflict_mask(r.words(i));
        if (single_bit(m.data(), w)) {
            for (int k = 0; k < w; ++k)
                blocked[k] |= m[k];
            continue;
        }
        bool any = false;
        for (int k = 0; k < w; ++k)
            any = any || m[k];
        if (any && !meets_blocked(m.data()))
            masks.insert(masks.end(), m.begin(), m.end());
    }
    // Keeps the masks that do not name a blocked variable.
    auto prune = [&]() {
        size_t out = 0, count = masks.size() / w;
        for (size_t i = 0; i < count; ++i) {
            const uint64_t* x = masks.data() + i * w;
            if (meets_blocked(x))
                continue;
            if (out != i)
                std::copy(x, x + w, masks.data() + out * w);
            ++out;
        }
        masks.resize(out * w);
    };
    prune();
    std::vector<uint64_t> care(w);
    std::vector<int> uses(g.n);
    for (;;) {
        g.specified(c, care.data());
        size_t count = masks.size() / w;
        std::fill(uses.begin(), uses.end(), 0);
        for (size_t i = 0; i < count; ++i)
            for (int k = 0; k < w; ++k) {
                uint64_t y = masks[i * w + k];
                while (y) {
                    int b = std::countr_zero(y);
                    y &= y - 1;
                    ++uses[32 * k + b / 2];
                }
            }
        int best = -1;
        for (int k = 0; k < w; ++k) {
            uint64_t free_vars = care[k] & ~blocked[k];
            while (free_vars) {
                int b = std::countr_zero(free_vars);
                free_vars &= free_vars - 1;
                int v = 32 * k + b / 2;
                if (best < 0 || uses[v] < uses[best])
                    best = v;
            }
        }
        if (best < 0)
            return;
        g.set_value(c, best, SIS_VALUE_DC);
        const int word = best / 32;
        const uint64_t bit = uint64_t{1} << (2 * (best % 32));
        bool newly_blocked = false;
        for (size_t i = 0; i < count; ++i) {
            uint64_t* x = masks.data() + i * w;
            if (!(x[word] & bit))
                continue;
            x[word] &= ~bit;
            if (single_bit(x, w)) {
                for (int k = 0; k < w; ++k)
                    blocked[k] |= x[k];
                newly_blocked = true;
            }
        }
        if (newly_blocked)
            prune();
    }
}

// The positions of the family's cubes by literal count, fewest first (most
// first when `descending`), equal counts in family order.
std::vector<int> by_literal_count(const SetFamily& f, const CubeGeometry& g, bool descending)
{
    std::vector<int> count(f.count());
    std::vector<int> start(g.n + 2, 0);
    for (int i = 0; i < f.count(); ++i) {
        count[i] = descending ? g.n - g.literal_count(f.words(i)) : g.literal_count(f.words(i));
        ++start[count[i] + 1];
    }
    for (int c = 0; c <= g.n; ++c)
        start[c + 1] += start[c];
    std::vector<int> order(f.count());
    for (int i = 0; i < f.count(); ++i)
        order[start[count[i]]++] = i;
    return order;
}

// Expand: largest cubes first; a cube inside an earlier prime is dropped.
FamilyPtr expand_to_primes(FamilyPtr f, const SetFamily& r, const CubeGeometry& g)
{
    const int w = g.w;
    drop_duplicates(*f);
    // A smaller cover of the same OFF minterms makes every expansion cheaper.
    SetFamily off(r);
    merge_adjacent(off);

    const std::vector<int> order = by_literal_count(*f, g, false);
    auto primes = std::make_unique<SetFamily>(f->parts(), f->count());
    std::vector<uint64_t> c(w);
    for (int idx : order) {
        const uint64_t* x = f->words(idx);
        bool covered = false;
        for (int p = 0; p < primes->count() && !covered; ++p)
            covered = CubeGeometry::contains(primes->words(p), x, w);
        if (covered)
            continue;
        c.assign(x, x + w);
        if (w == 1)
            expand_cube<1>(c.data(), off, g);
        else
            expand_cube<0>(c.data(), off, g);
        primes->add_words(c.data());
    }
    return primes;
}

// Irredundant: smallest primes are tried first; a prime goes when
// `redundant` (the prime, the kept primes that meet it) says so.
template <typename Redundant>
void drop_redundant(SetFamily& primes, const CubeGeometry& g, Redundant redundant)
{
    const int count = primes.count();
    const std::vector<int> by_size = by_literal_count(primes, g, true);
    std::vector<bool> keep(count, true);
    for (int idx : by_size) {
        const uint64_t* p = primes.words(idx);
        SetFamily rest(primes.parts());
        for (int j = 0; j < count; ++j)
            if (j != idx && keep[j] && g.intersects(primes.words(j), p))
                rest.add_words(primes.words(j));
        if (redundant(p, rest))
            keep[idx] = false;
    }
    primes.keep_if(keep);
}

// Does the cover hold cube x? A minterm needs one cube that holds it.
bool holds(const SetFamily& cover, const uint64_t* x, const CubeGeometry& g)
{
    for (int i = 0; i < cover.count(); ++i)
        if (CubeGeometry::contains(cover.words(i), x, g.w))
            return true;
    if (g.literal_count(x) == g.n)
        return false;
    return cover_contains_cube(cover, x);
}

}  // namespace

FamilyPtr espresso(FamilyPtr f, const SetFamily& d, const SetFamily& r)
{
    if (!f || f->parts() != d.parts() || f->parts() != r.parts())
        return nullptr;
    const CubeGeometry g(f->variables());
    FamilyPtr primes = expand_to_primes(std::move(f), r, g);
    drop_redundant(*primes, g, [&](const uint64_t* p, SetFamily& rest) {
        for (int j = 0; j < d.count(); ++j)
            if (g.intersects(d.words(j), p))
                rest.add_words(d.words(j));
        return cover_contains_cube(rest, p);
    });
    return primes;
}

FamilyPtr espresso_with_care(FamilyPtr f, const SetFamily& care, const SetFamily& r)
{
    if (!f || f->parts() != care.parts() || f->parts() != r.parts())
        return nullptr;
    const CubeGeometry g(f->variables());
    FamilyPtr primes = expand_to_primes(std::move(f), r, g);
    // p lies in the others and the don't-care set exactly when every cared
    // minterm of p lies in the others.
    std::vector<uint64_t> x(g.w);
    drop_redundant(*primes, g, [&](const uint64_t* p, const SetFamily& rest) {
        for (int j = 0; j < care.count(); ++j) {
            const uint64_t* q = care.words(j);
            if (!g.intersects(q, p))
                continue;
            for (int k = 0; k < g.w; ++k)
                x[k] = q[k] & p[k];
            if (!holds(rest, x.data(), g))
                return false;
        }
        return true;
    });
    return primes;
}
