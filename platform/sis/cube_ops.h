#pragma once
// Word-level operations on the sets of one family (kit internal). A set of
// n binary variables holds 2 bits per variable, 32 variables per word.

#include <cstdint>
#include <string_view>
#include <vector>

#include "sis/set_family.h"

// The words of a set as a hash key.
inline std::string_view cube_key(const uint64_t* c, int w)
{
    return {reinterpret_cast<const char*>(c), static_cast<size_t>(w) * sizeof(uint64_t)};
}

struct CubeGeometry {
    int n = 0;                   // binary variables
    int w = 0;                   // words per set
    std::vector<uint64_t> full;  // every valid part
    std::vector<uint64_t> low;   // the low part of every variable (value-0 bits)

    explicit CubeGeometry(int variables);

    bool is_full(const uint64_t* c) const;   // all don't care
    bool is_empty(const uint64_t* c) const;  // some variable 00
    bool intersects(const uint64_t* a, const uint64_t* b) const
    {
        for (int k = 0; k < w; ++k) {
            uint64_t x = a[k] & b[k];
            if (((x | (x >> 1)) & low[k]) != low[k])
                return false;
        }
        return true;
    }
    static bool contains(const uint64_t* a, const uint64_t* b, int w)  // a holds b
    {
        for (int k = 0; k < w; ++k)
            if (b[k] & ~a[k])
                return false;
        return true;
    }
    bool equal(const uint64_t* a, const uint64_t* b) const;
    // Low-bit mask of the variables where a and b are disjoint.
    void conflicts(const uint64_t* a, const uint64_t* b, uint64_t* out) const;
    // Low-bit mask of the specified (not don't-care) variables of c.
    void specified(const uint64_t* c, uint64_t* out) const;
    int literal_count(const uint64_t* c) const;
    int value(const uint64_t* c, int var) const;
    void set_value(uint64_t* c, int var, int code) const;
};

int popcount_words(const uint64_t* m, int w);

// Cofactor of the cover against cube p: the cubes meeting p, raised outside p.
FamilyPtr cover_cofactor_by(const SetFamily& cover, const uint64_t* p, const CubeGeometry& g);
// Does the cover hold every minterm?
bool cover_tautology(const SetFamily& cover);
// Does the cover hold every minterm of cube c?
bool cover_contains_cube(const SetFamily& cover, const uint64_t* c);
// Complement of the cover (a new family of the same part count).
FamilyPtr cover_complement_of(const SetFamily& cover);
// Drops duplicate and empty sets, keeping the first of each.
void drop_duplicates(SetFamily& cover);
// Drops sets contained in another set (the first of equal sets stays).
void drop_contained(SetFamily& cover);

// Algebraic operations on sums of products, cubes read as literal sets.
// Smallest cube holding every cube of the cover (their common literals);
// the full cube for an empty cover.
void cover_common_cube(const SetFamily& cover, uint64_t* out);
// Cubes holding every literal of c, with those literals removed.
FamilyPtr cover_divide_by_cube(const SetFamily& cover, const uint64_t* c);
// Weak division: q the largest cover with q·d within f, r = f minus q·d.
void cover_weak_divide(const SetFamily& f, const SetFamily& d, FamilyPtr* q, FamilyPtr* r);
// Product of two covers, contradictory and duplicate cubes dropped.
FamilyPtr cover_product(const SetFamily& a, const SetFamily& b);
// Merges pairs of cubes that differ only in the value of one variable into
// one cube, variable by variable; the cover's minterms stay the same.
void merge_adjacent(SetFamily& cover);
