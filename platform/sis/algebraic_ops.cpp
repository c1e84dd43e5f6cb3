/*
 * Treats a cover as a sum of products and a cube as a set of literals, and multiplies and divides
 * covers on that reading. Weak division divides f by each cube of the divisor, keeps the quotient
 * cubes common to all those results, then multiplies back to see which cubes of f are left over.
 * Cubes are matched by their raw words, so the covers must have the same part count.
 */
#include <string>
#include <string_view>
#include <unordered_set>

#include "sis/cube_ops.h"

void cover_common_cube(const SetFamily& cover, uint64_t* out)
{
    CubeGeometry g(cover.variables());
    if (cover.empty()) {
        for (int k = 0; k < g.w; ++k)
            out[k] = g.full[k];
        return;
    }
    // The OR below keeps a literal only if every cube has it, so out must start at zero. With the
    // value-1 bit written first, ab is 10 10 11 and ac is 10 11 10; their OR, 10 11 11, is a.
    for (int k = 0; k < g.w; ++k)
        out[k] = 0;
    for (int i = 0; i < cover.count(); ++i)
        for (int k = 0; k < g.w; ++k)
            out[k] |= cover.words(i)[k];
}

FamilyPtr cover_divide_by_cube(const SetFamily& cover, const uint64_t* c)
{
    CubeGeometry g(cover.variables());
    std::vector<uint64_t> care(g.w), x(g.w);
    g.specified(c, care.data());
    auto out = std::make_unique<SetFamily>(cover.parts(), cover.count());
    for (int i = 0; i < cover.count(); ++i) {
        const uint64_t* f = cover.words(i);
        if (!CubeGeometry::contains(c, f, g.w))
            continue;
        // care marks the low bit of each variable c specifies; with its left shift it sets both
        // bits, which frees the variable. Dividing abc by ab leaves c.
        for (int k = 0; k < g.w; ++k)
            x[k] = f[k] | care[k] | (care[k] << 1);
        out->add_words(x.data());
    }
    return out;
}

void cover_weak_divide(const SetFamily& f, const SetFamily& d, FamilyPtr* q, FamilyPtr* r)
{
    CubeGeometry g(f.variables());
    auto quotient = std::make_unique<SetFamily>(f.parts());
    // An empty divisor or a different part count leaves the quotient empty, so r then receives
    // every cube of f.
    if (d.count() > 0 && d.parts() == f.parts()) {
        // Intersect the quotients by each cube of d, keeping the first's order.
        FamilyPtr first = cover_divide_by_cube(f, d.words(0));
        std::vector<bool> keep(first->count(), true);
        for (int j = 1; j < d.count(); ++j) {
            FamilyPtr next = cover_divide_by_cube(f, d.words(j));
            // The views point into next, so the set must not outlive this pass.
            std::unordered_set<std::string_view> in_next;
            for (int i = 0; i < next->count(); ++i)
                in_next.insert(cube_key(next->words(i), g.w));
            for (int i = 0; i < first->count(); ++i)
                keep[i] = keep[i] && in_next.count(cube_key(first->words(i), g.w));
        }
        std::unordered_set<std::string_view> seen;
        for (int i = 0; i < first->count(); ++i)
            if (keep[i] && seen.insert(cube_key(first->words(i), g.w)).second)
                quotient->add_words(first->words(i));
    }
    if (r) {
        FamilyPtr product =
            cover_product(*quotient, d.parts() == f.parts() ? d : SetFamily(f.parts()));
        // For f = ac + bc + e and d = a + b, the quotient is c, the product ac + bc, and the
        // remainder e.
        std::unordered_set<std::string_view> in_product;
        for (int i = 0; i < product->count(); ++i)
            in_product.insert(cube_key(product->words(i), g.w));
        auto rest = std::make_unique<SetFamily>(f.parts());
        for (int i = 0; i < f.count(); ++i)
            if (!in_product.count(cube_key(f.words(i), g.w)))
                rest->add_words(f.words(i));
        *r = std::move(rest);
    }
    if (q)
        *q = std::move(quotient);
}

FamilyPtr cover_product(const SetFamily& a, const SetFamily& b)
{
    CubeGeometry g(a.variables());
    auto out = std::make_unique<SetFamily>(a.parts(), a.count() * b.count());
    if (a.parts() != b.parts())
        return out;
    std::vector<uint64_t> x(g.w);
    for (int i = 0; i < a.count(); ++i)
        for (int j = 0; j < b.count(); ++j) {
            for (int k = 0; k < g.w; ++k)
                x[k] = a.words(i)[k] & b.words(j)[k];
            // A literal times its opposite gives 00 in that variable, so the product holds no
            // minterm.
            if (!g.is_empty(x.data()))
                out->add_words(x.data());
        }
    drop_duplicates(*out);
    return out;
}
