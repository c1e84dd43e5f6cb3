// The unate-complement path: a cover unate in every variable is mapped onto
// sets of variables, whose minimal hitting sets are the prime implicants of
// the complement.

#include <algorithm>
#include <bit>

#include "sis/sis_cube_list.h"
#include "sis/cube_ops.h"

namespace {
// Phase of each variable in the last mapped cover: SIS_VALUE_0, SIS_VALUE_1,
// or SIS_VALUE_DC when the variable does not occur.
std::vector<int> g_unate_phase;

bool subset_of(const uint64_t* a, const uint64_t* b, int w)  // a within b
{
    for (int k = 0; k < w; ++k)
        if (a[k] & ~b[k])
            return false;
    return true;
}
}  // namespace

void massive_count(SisCubeList& list)
{
    int n = list.parts / 2;
    list.zeros.assign(n, 0);
    list.ones.assign(n, 0);
    for (const SisSet& c : list.cubes)
        for (int v = 0; v < n; ++v) {
            int code = c.value(v);
            if (code == SIS_VALUE_0)
                ++list.zeros[v];
            else if (code == SIS_VALUE_1)
                ++list.ones[v];
        }
    list.counted = true;
}

FamilyPtr map_cover_to_unate(const SisCubeList& list)
{
    int n = list.parts / 2;
    SisCubeList counted;
    const SisCubeList* src = &list;
    if (!list.counted) {
        counted = list;
        massive_count(counted);
        src = &counted;
    }
    g_unate_phase.assign(n, SIS_VALUE_DC);
    for (int v = 0; v < n; ++v) {
        if (src->zeros[v] > 0 && src->ones[v] > 0)
            return nullptr;
        if (src->zeros[v] > 0)
            g_unate_phase[v] = SIS_VALUE_0;
        else if (src->ones[v] > 0)
            g_unate_phase[v] = SIS_VALUE_1;
    }
    auto a = std::make_unique<SetFamily>(n, static_cast<int>(list.cubes.size()));
    SisSet s(n);
    for (const SisSet& c : list.cubes) {
        s.clear();
        bool empty = false;
        for (int v = 0; v < n; ++v) {
            int code = c.value(v);
            if (code == SIS_VALUE_EMPTY)
                empty = true;
            else if (code != SIS_VALUE_DC)
                s.insert(v);
        }
        if (!empty)
            a->add(s);
    }
    return a;
}

FamilyPtr unate_compl(FamilyPtr a)
{
    if (!a)
        return nullptr;
    int n = a->parts();
    int w = a->word_count();
    // Sets sorted by size: small sets constrain the most and are hit first.
    std::vector<int> order(a->count());
    for (int i = 0; i < a->count(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return popcount_words(a->words(x), w) < popcount_words(a->words(y), w);
    });
    // Berge's method: the minimal hitting sets of the sets so far, extended
    // by each new set and pruned of non-minimal members.
    std::vector<std::vector<uint64_t>> hits{std::vector<uint64_t>(w, 0)};
    for (int idx : order) {
        const uint64_t* s = a->words(idx);
        std::vector<std::vector<uint64_t>> kept, grown;
        for (const auto& h : hits) {
            bool meets = false;
            for (int k = 0; k < w && !meets; ++k)
                meets = (h[k] & s[k]) != 0;
            if (meets) {
                kept.push_back(h);
                continue;
            }
            for (int k = 0; k < w; ++k) {
                uint64_t bits = s[k];
                while (bits) {
                    int b = std::countr_zero(bits);
                    bits &= bits - 1;
                    std::vector<uint64_t> x = h;
                    x[k] |= uint64_t{1} << b;
                    grown.push_back(std::move(x));
                }
            }
        }
        // A grown set is minimal unless it holds a kept set or another grown one.
        std::vector<std::vector<uint64_t>> next = kept;
        std::sort(grown.begin(), grown.end());
        grown.erase(std::unique(grown.begin(), grown.end()), grown.end());
        for (size_t i = 0; i < grown.size(); ++i) {
            bool minimal = true;
            for (const auto& k : kept)
                if (subset_of(k.data(), grown[i].data(), w)) {
                    minimal = false;
                    break;
                }
            for (size_t j = 0; j < grown.size() && minimal; ++j)
                if (j != i && subset_of(grown[j].data(), grown[i].data(), w))
                    minimal = false;
            if (minimal)
                next.push_back(grown[i]);
        }
        hits = std::move(next);
        if (hits.empty())
            break;  // an empty set cannot be hit
    }
    auto out = std::make_unique<SetFamily>(n, static_cast<int>(hits.size()));
    for (const auto& h : hits)
        out->add_words(h.data());
    return out;
}

FamilyPtr map_unate_to_cover(const SetFamily& a)
{
    int n = a.parts();
    auto r = std::make_unique<SetFamily>(2 * n, a.count());
    SisSet c(2 * n);
    for (int i = 0; i < a.count(); ++i) {
        c.fill();
        for (int v = 0; v < n; ++v) {
            if (!a.contains(i, v))
                continue;
            int phase =
                v < static_cast<int>(g_unate_phase.size()) ? g_unate_phase[v] : SIS_VALUE_DC;
            // The complement of a literal of the cover; a variable the cover
            // never names cannot be chosen, but stays safe as value 0.
            c.set_value(v, phase == SIS_VALUE_1
                               ? SIS_VALUE_0
                               : (phase == SIS_VALUE_0 ? SIS_VALUE_1 : SIS_VALUE_0));
        }
        r->add(c);
    }
    return r;
}
