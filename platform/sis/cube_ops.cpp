/*
 * Implements the bit-level cube algebra: each variable takes two bits, 01 for value 0, 10 for
 * value 1, 11 for don't care and 00 for a contradiction. CubeGeometry supplies the masks that let
 * whole words be tested at once. Tautology and complement recurse by picking a variable with
 * binate_split and taking the cofactor for each of its values, which frees that variable and so
 * bounds the depth by the variable count. The clean-up passes mark sets in a keep vector and
 * compact the family only at the end, because indices and word pointers are in use until then.
 */
#include "sis/cube_ops.h"

#include <algorithm>
#include <bit>
#include <unordered_set>
#include <string_view>

namespace {
constexpr uint64_t kLowBits = 0x5555555555555555ULL;

// Open-addressing table of set indices of one family, for lookups by the
// words of a set (possibly seen through a mask).
class IndexTable {
public:
    explicit IndexTable(int count)
    {
        // A power of two lets find wrap with a mask. At least twice count slots means empty ones
        // remain while no more than count indices are stored, which is what ends a failed probe;
        // count 10 gives 32 slots.
        size_t capacity = 16;
        while (capacity < 2 * static_cast<size_t>(count))
            capacity *= 2;
        slots_.assign(capacity, -1);
    }
    // The slot holding an index for which `same` holds, else the empty slot
    // where such an index goes.
    template <typename Same>
    int& find(uint64_t hash, Same same)
    {
        const size_t mask = slots_.size() - 1;
        for (size_t k = hash & mask;; k = (k + 1) & mask) {
            int& slot = slots_[k];
            if (slot < 0 || same(slot))
                return slot;
        }
    }

private:
    std::vector<int> slots_;
};

uint64_t mix_word(uint64_t h, uint64_t x)
{
    h ^= x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 29);
}

// Hash of the words of c with the bits of `raised` set in word `word`.
uint64_t words_hash(const uint64_t* c, int w, int word, uint64_t raised)
{
    // Passing word -1 with raised 0 hashes the words unchanged, since no k equals -1.
    uint64_t h = 0;
    for (int k = 0; k < w; ++k)
        h = mix_word(h, k == word ? c[k] | raised : c[k]);
    return h;
}

// Must raise the same bits as words_hash, so that sets it calls equal also hash alike and land on
// the same probe path.
bool same_raised(const uint64_t* a, const uint64_t* b, int w, int word, uint64_t raised)
{
    for (int k = 0; k < w; ++k)
        if ((k == word ? a[k] | raised : a[k]) != (k == word ? b[k] | raised : b[k]))
            return false;
    return true;
}

}  // namespace

// w rounds up: 33 variables need 2 words, and the second has only its lowest two bits in full. A
// negative count becomes 0, and with no words is_full holds for any set.
CubeGeometry::CubeGeometry(int variables) : n(variables < 0 ? 0 : variables), w((n + 31) / 32)
{
    full.assign(w, 0);
    low.assign(w, 0);
    for (int v = 0; v < n; ++v) {
        full[v / 32] |= uint64_t{3} << (2 * (v % 32));
        low[v / 32] |= uint64_t{1} << (2 * (v % 32));
    }
}

bool CubeGeometry::is_full(const uint64_t* c) const
{
    for (int k = 0; k < w; ++k)
        if ((c[k] & full[k]) != full[k])
            return false;
    return true;
}

bool CubeGeometry::is_empty(const uint64_t* c) const
{
    for (int k = 0; k < w; ++k) {
        // Folds each pair onto its low bit, which ends up set if the variable allows some value.
        // The mask with low removes bits shifted in from the neighbouring pair.
        uint64_t t = (c[k] | (c[k] >> 1)) & low[k];
        if (t != low[k])
            return true;
    }
    return false;
}

bool CubeGeometry::equal(const uint64_t* a, const uint64_t* b) const
{
    // Bits beyond the last variable are ignored here, unlike in the comparisons that use cube_key.
    for (int k = 0; k < w; ++k)
        if ((a[k] & full[k]) != (b[k] & full[k]))
            return false;
    return true;
}

void CubeGeometry::conflicts(const uint64_t* a, const uint64_t* b, uint64_t* out) const
{
    for (int k = 0; k < w; ++k) {
        uint64_t x = a[k] & b[k];
        // A variable is marked when the AND of its two pairs is 00, as for 01 against 10.
        out[k] = ~(x | (x >> 1)) & low[k];
    }
}

void CubeGeometry::specified(const uint64_t* c, uint64_t* out) const
{
    for (int k = 0; k < w; ++k)
        out[k] = ~(c[k] & (c[k] >> 1)) & low[k];
}

int CubeGeometry::literal_count(const uint64_t* c) const
{
    int count = 0;
    for (int k = 0; k < w; ++k)
        count += std::popcount(~(c[k] & (c[k] >> 1)) & low[k]);
    return count;
}

int CubeGeometry::value(const uint64_t* c, int var) const
{
    return static_cast<int>((c[var / 32] >> (2 * (var % 32))) & 3);
}

void CubeGeometry::set_value(uint64_t* c, int var, int code) const
{
    uint64_t& x = c[var / 32];
    int shift = 2 * (var % 32);
    x = (x & ~(uint64_t{3} << shift)) | (static_cast<uint64_t>(code & 3) << shift);
}

int popcount_words(const uint64_t* m, int w)
{
    int count = 0;
    for (int k = 0; k < w; ++k)
        count += std::popcount(m[k]);
    return count;
}

FamilyPtr cover_cofactor_by(const SetFamily& cover, const uint64_t* p, const CubeGeometry& g)
{
    auto out = std::make_unique<SetFamily>(cover.parts(), cover.count());
    std::vector<uint64_t> c(g.w);
    for (int i = 0; i < cover.count(); ++i) {
        const uint64_t* x = cover.words(i);
        if (!g.intersects(x, p))
            continue;
        // Inside p the cube keeps its bits and outside p it is raised. For p = 10 in a variable, a
        // cube with 10 becomes 11 there, and one with 01 was skipped above. The mask keeps the
        // bits past the last variable clear.
        for (int k = 0; k < g.w; ++k)
            c[k] = (x[k] | ~p[k]) & g.full[k];
        out->add_words(c.data());
    }
    return out;
}

namespace {

// Variable to split on: the most binate one, else -1 (the cover is unate).
// Counts are filled per variable.
int binate_split(const SetFamily& cover, const CubeGeometry& g, bool* any_specified, int* most_used)
{
    // A variable counts as binate when some cubes need it 0 and others need it 1. Splitting on the
    // one with the most literals simplifies the most cubes; ties go to the lowest index.
    std::vector<int> zeros(g.n, 0), ones(g.n, 0);
    for (int i = 0; i < cover.count(); ++i) {
        const uint64_t* c = cover.words(i);
        for (int k = 0; k < g.w; ++k) {
            uint64_t care = ~(c[k] & (c[k] >> 1)) & g.low[k];
            while (care) {
                int bit = std::countr_zero(care);
                care &= care - 1;
                int v = 32 * k + bit / 2;
                // care holds low bits only, so bit is the value-0 position: set there means code
                // 01.
                if ((c[k] >> bit) & 1)
                    ++zeros[v];
                else
                    ++ones[v];
            }
        }
    }
    int best = -1, best_count = -1, used = -1, used_count = 0;
    for (int v = 0; v < g.n; ++v) {
        int total = zeros[v] + ones[v];
        if (total > used_count) {
            used_count = total;
            used = v;
        }
        if (zeros[v] > 0 && ones[v] > 0 && total > best_count) {
            best_count = total;
            best = v;
        }
    }
    *any_specified = used >= 0;
    *most_used = used;
    return best;
}

bool has_full(const SetFamily& cover, const CubeGeometry& g)
{
    for (int i = 0; i < cover.count(); ++i)
        if (g.is_full(cover.words(i)))
            return true;
    return false;
}

FamilyPtr cofactor_var(const SetFamily& cover, const CubeGeometry& g, int var, int code)
{
    std::vector<uint64_t> p(g.full);
    g.set_value(p.data(), var, code);
    return cover_cofactor_by(cover, p.data(), g);
}

bool tautology_rec(const SetFamily& cover, const CubeGeometry& g)
{
    if (cover.empty())
        return false;
    if (has_full(cover, g))
        return true;
    bool any = false;
    int used = -1;
    int v = binate_split(cover, g, &any, &used);
    // In a unate cover, setting each used variable against its literals gives a minterm that every
    // cube with a literal misses. So without a full cube the cover cannot be a tautology.
    if (v < 0)
        return false;  // unate without the full cube
    FamilyPtr c0 = cofactor_var(cover, g, v, SIS_VALUE_0);
    if (!tautology_rec(*c0, g))
        return false;
    // Frees the first half before the second recursion, so both are not held at once.
    c0.reset();
    FamilyPtr c1 = cofactor_var(cover, g, v, SIS_VALUE_1);
    return tautology_rec(*c1, g);
}

FamilyPtr complement_rec(const SetFamily& cover, const CubeGeometry& g)
{
    auto out = std::make_unique<SetFamily>(cover.parts());
    if (cover.empty()) {
        out->add_words(g.full.data());
        return out;
    }
    if (has_full(cover, g))
        return out;
    // De Morgan on a single cube: each literal gives one cube holding just its opposite, as code ^
    // 3 swaps 01 and 10. The complement of ab' is a' + b.
    if (cover.count() == 1) {
        const uint64_t* c = cover.words(0);
        std::vector<uint64_t> x(g.w);
        for (int v = 0; v < g.n; ++v) {
            int code = g.value(c, v);
            if (code == SIS_VALUE_DC)
                continue;
            x = g.full;
            g.set_value(x.data(), v, code ^ 3);
            out->add_words(x.data());
        }
        return out;
    }
    bool any = false;
    int used = -1;
    int v = binate_split(cover, g, &any, &used);
    // A unate cover still has to be split. used is valid here because the cover has a cube and
    // none is full, so some variable is specified.
    if (v < 0)
        v = used;
    // Both halves come back with v as don't care, which is why equal cubes can be matched directly
    // and why a cube found on one side only must be given that side's value below.
    FamilyPtr r0 = complement_rec(*cofactor_var(cover, g, v, SIS_VALUE_0), g);
    FamilyPtr r1 = complement_rec(*cofactor_var(cover, g, v, SIS_VALUE_1), g);
    // Cubes found on both sides lose the split variable.
    std::unordered_set<std::string_view> in_one;
    for (int i = 0; i < r1->count(); ++i)
        in_one.insert(cube_key(r1->words(i), g.w));
    // These views point into r0, as those of in_one point into r1, so both families must stay
    // unchanged until the loops end.
    std::unordered_set<std::string_view> merged;
    std::vector<uint64_t> x(g.w);
    for (int i = 0; i < r0->count(); ++i) {
        const uint64_t* c = r0->words(i);
        x.assign(c, c + g.w);
        if (in_one.count(cube_key(c, g.w))) {
            merged.insert(cube_key(c, g.w));
        } else {
            g.set_value(x.data(), v, SIS_VALUE_0);
        }
        out->add_words(x.data());
    }
    for (int i = 0; i < r1->count(); ++i) {
        const uint64_t* c = r1->words(i);
        if (merged.count(cube_key(c, g.w)))
            continue;
        x.assign(c, c + g.w);
        g.set_value(x.data(), v, SIS_VALUE_1);
        out->add_words(x.data());
    }
    return out;
}

}  // namespace

bool cover_tautology(const SetFamily& cover)
{
    CubeGeometry g(cover.variables());
    return tautology_rec(cover, g);
}

bool cover_contains_cube(const SetFamily& cover, const uint64_t* c)
{
    // c lies in the cover exactly when the cover restricted to c holds everything, which turns the
    // question into a tautology check.
    CubeGeometry g(cover.variables());
    FamilyPtr cof = cover_cofactor_by(cover, c, g);
    return tautology_rec(*cof, g);
}

FamilyPtr cover_complement_of(const SetFamily& cover)
{
    CubeGeometry g(cover.variables());
    // With empty cubes left out, each pair the recursion meets is 0, 1 or don't care, since a
    // cofactor keeps only cubes that meet p.
    SetFamily clean(cover.parts(), cover.count());
    for (int i = 0; i < cover.count(); ++i)
        if (!g.is_empty(cover.words(i)))
            clean.add_words(cover.words(i));
    return complement_rec(clean, g);
}

void drop_duplicates(SetFamily& cover)
{
    CubeGeometry g(cover.variables());
    IndexTable seen(cover.count());
    // Starts all false, so empty sets, which the loop skips, are removed along with the
    // duplicates.
    std::vector<bool> keep(cover.count());
    for (int i = 0; i < cover.count(); ++i) {
        const uint64_t* c = cover.words(i);
        if (g.is_empty(c))
            continue;
        int& slot = seen.find(words_hash(c, g.w, -1, 0),
                              [&](int j) { return same_raised(cover.words(j), c, g.w, -1, 0); });
        if (slot < 0) {
            slot = i;
            keep[i] = true;
        }
    }
    cover.keep_if(keep);
}

void drop_contained(SetFamily& cover)
{
    int w = cover.word_count();
    int count = cover.count();
    std::vector<bool> keep(count, true);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count && keep[i]; ++j) {
            // Skipping dropped sets loses nothing: whatever contained set j also contains anything
            // inside j.
            if (i == j || !keep[j])
                continue;
            if (CubeGeometry::contains(cover.words(j), cover.words(i), w)) {
                bool equal = CubeGeometry::contains(cover.words(i), cover.words(j), w);
                // For equal sets only the later one goes; without the index test both would be
                // dropped.
                if (!equal || j < i)
                    keep[i] = false;
            }
        }
    }
    cover.keep_if(keep);
}

void merge_adjacent(SetFamily& cover)
{
    CubeGeometry g(cover.variables());
    // Removes exact copies first, so that they do not compete for the single waiting place per
    // value.
    drop_duplicates(cover);
    // Merges build on each other across variables: ab, a'b, ab' and a'b' become b and b' at the
    // first variable and the full cube at the second.
    for (int v = 0; v < g.n; ++v) {
        const int word = v / 32;
        const uint64_t both = uint64_t{3} << (2 * (v % 32));
        // Cubes grouped by their words with v raised; per group the first
        // cube of each value of v that still waits for a partner, and a
        // 0-cube meets a waiting 1-cube (or the reverse).
        IndexTable groups(cover.count());
        std::vector<int> waiting[2];
        waiting[0].assign(cover.count(), -1);
        waiting[1].assign(cover.count(), -1);
        std::vector<bool> keep(cover.count(), true);
        for (int i = 0; i < cover.count(); ++i) {
            int code = g.value(cover.words(i), v);
            if (code != SIS_VALUE_0 && code != SIS_VALUE_1)
                continue;
            const uint64_t* c = cover.words(i);
            int& slot = groups.find(words_hash(c, g.w, word, both), [&](int j) {
                return same_raised(cover.words(j), c, g.w, word, both);
            });
            if (slot < 0)
                slot = i;
            // The index of the group's first cube names the group. Raising v in a member changes
            // neither its hash nor its match, as both see v raised already.
            const int group = slot;
            const int side = code == SIS_VALUE_1;
            int& other = waiting[1 - side][group];
            if (other >= 0) {
                // The waiting cube absorbs this one by becoming don't care in v. It must be
                // written before other is cleared, because other is a reference to its waiting
                // entry.
                cover.words(other)[word] |= both;
                keep[i] = false;
                other = -1;
            } else if (waiting[side][group] < 0) {
                waiting[side][group] = i;
            }
        }
        cover.keep_if(keep);
    }
}
