// Two-level minimiser: expand every cube to a prime against the OFF set,
// then drop the cubes that the others and the don't-care set cover.

#include "sis/espresso.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "sis/cube_ops.h"

int recompute_onset = 1;
int unwrap_onset = 1;
int single_expand = 0;
int skip_make_sparse = 0;

namespace {

// Raises cube c (in place) variable by variable while it stays disjoint
// from every cube of R. Among the variables that may be raised it takes the
// one fewest OFF cubes conflict in, so later raises stay possible.
void expand_cube(uint64_t* c, const SetFamily& r, const CubeGeometry& g)
{
    const int w = g.w;
    // Conflict masks of the OFF cubes that do not meet c yet.
    std::vector<uint64_t> masks;
    masks.reserve(static_cast<size_t>(r.count()) * w);
    std::vector<uint64_t> m(w);
    for (int i = 0; i < r.count(); ++i) {
        g.conflicts(c, r.words(i), m.data());
        if (popcount_words(m.data(), w) > 0)
            masks.insert(masks.end(), m.begin(), m.end());
    }
    const size_t count = masks.size() / (w ? w : 1);
    std::vector<uint64_t> spec(w), blocked(w);
    std::vector<int> uses(g.n);
    for (;;) {
        g.specified(c, spec.data());
        std::fill(blocked.begin(), blocked.end(), 0);
        std::fill(uses.begin(), uses.end(), 0);
        for (size_t i = 0; i < count; ++i) {
            const uint64_t* x = masks.data() + i * w;
            int bits = popcount_words(x, w);
            for (int k = 0; k < w; ++k) {
                if (bits == 1)
                    blocked[k] |= x[k];
                uint64_t y = x[k];
                while (y) {
                    int b = std::countr_zero(y);
                    y &= y - 1;
                    ++uses[32 * k + b / 2];
                }
            }
        }
        int best = -1;
        for (int k = 0; k < w; ++k) {
            uint64_t free_vars = spec[k] & ~blocked[k];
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
        uint64_t bit = ~(uint64_t{1} << (2 * (best % 32)));
        for (size_t i = 0; i < count; ++i)
            masks[i * w + best / 32] &= bit;
    }
}

}  // namespace

FamilyPtr espresso(FamilyPtr f, const SetFamily& d, const SetFamily& r)
{
    if (!f || f->parts() != d.parts() || f->parts() != r.parts())
        return nullptr;
    const CubeGeometry g(f->variables());
    const int w = g.w;
    drop_duplicates(*f);

    // Expand: largest cubes first; a cube inside an earlier prime is dropped.
    std::vector<int> order(f->count());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return g.literal_count(f->words(a)) < g.literal_count(f->words(b));
    });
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
        expand_cube(c.data(), r, g);
        primes->add_words(c.data());
    }
    f.reset();

    // Irredundant: smallest primes are tried first; a prime goes when the
    // remaining primes and the don't-care set cover it.
    const int count = primes->count();
    std::vector<int> by_size(count);
    std::iota(by_size.begin(), by_size.end(), 0);
    std::stable_sort(by_size.begin(), by_size.end(), [&](int a, int b) {
        return g.literal_count(primes->words(a)) > g.literal_count(primes->words(b));
    });
    std::vector<bool> keep(count, true);
    for (int idx : by_size) {
        const uint64_t* p = primes->words(idx);
        SetFamily rest(primes->parts());
        for (int j = 0; j < count; ++j)
            if (j != idx && keep[j] && g.intersects(primes->words(j), p))
                rest.add_words(primes->words(j));
        for (int j = 0; j < d.count(); ++j)
            if (g.intersects(d.words(j), p))
                rest.add_words(d.words(j));
        if (cover_contains_cube(rest, p))
            keep[idx] = false;
    }
    primes->keep_if(keep);
    return primes;
}
