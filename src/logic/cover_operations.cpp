/*
 * Runs covers through the logic kit's complement and espresso routines. The kit operations share
 * one path: check the widths, set the kit's cube size, convert the covers to set families, run the
 * routine and convert the result back. The cube size is state held by the kit, so it is set again
 * in each operation before a family is built. Re-indexing works on the cubes directly and does not
 * need the kit.
 */
#include "logic/cover_operations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "logic/cover_families.h"
#include "logic/cube_text.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "sis/sis_cube_list.h"
#include "sis/espresso.h"
#include "sis/lifecycle.h"

namespace {

void dump(const char* heading, const CubeList& cover)
{
    print_verbose(6, [&] { return heading + cover_to_string(cover); });
}

}  // namespace

CubeList cover_complement(const CubeList& cover)
{
    require_uniform_width(cover);
    dump("\nCover to be complemented:\n", cover);
    define_cube_size(static_cast<int>(cover.variable_count));
    FamilyPtr f = cover_to_espresso(cover);
    FamilyPtr r = complement(cube1list(*f));
    sf_free(f);
    CubeList result = espresso_to_cover(*r);
    sf_free(r);
    dump("\nComplemented cover:\n", result);
    return result;
}

CubeList unate_cover_complement(const CubeList& cover)
{
    require_uniform_width(cover);
    dump("\nCover before complement:\n", cover);
    define_cube_size(static_cast<int>(cover.variable_count));
    FamilyPtr f = cover_to_espresso(cover);
    CubeListPtr t = cube1list(*f);
    // The counts supply the per-variable statistics that map_cover_to_unate works from, so they
    // have to be taken first. A null result marks a cover that has some variable in both phases.
    massive_count(*t);
    FamilyPtr a = map_cover_to_unate(*t);
    free_cubelist(t);
    sf_free(f);
    CubeList result;
    if (!a) {
        // Binate after all: the general complement is still a complement.
        FamilyPtr g = cover_to_espresso(cover);
        FamilyPtr r = complement(cube1list(*g));
        sf_free(g);
        result = espresso_to_cover(*r);
    } else {
        // unate_compl takes over the matrix, which leaves only its result to release here.
        FamilyPtr primes = unate_compl(std::move(a));
        FamilyPtr r = map_unate_to_cover(*primes);
        sf_free(primes);
        result = espresso_to_cover(*r);
        sf_free(r);
    }
    dump("\nCover after complement:\n", result);
    return result;
}

CubeList cover_minimise(const CubeList& on, const CubeList& off)
{
    require_uniform_width(on);
    require_uniform_width(off);
    dump("\nMinimisation ON-set:\n", on);
    dump("\nOFF-set:\n", off);
    uint32_t n = on.variable_count;
    // With both covers empty this test wins and the result is the empty cover. The two early
    // returns also precede the comparison of variable counts, so that comparison applies only when
    // both sides have cubes.
    if (on.cubes.empty())
        return CubeList(n);
    if (off.cubes.empty())
        return CubeList(n, true);
    if (off.variable_count != n)
        internal_error("ON and OFF covers over different variables");
    define_cube_size(static_cast<int>(n));
    FamilyPtr f = cover_to_espresso(on);
    FamilyPtr r = cover_to_espresso(off);
    // Everything outside ON and OFF is don't care.
    FamilyPtr care = sf_join(*f, *r);
    // f is handed over here, so the join, which still reads it, must be made before this call.
    FamilyPtr minimised = espresso_with_care(std::move(f), *care, *r);
    sf_free(care);
    CubeList result = espresso_to_cover(*minimised);
    sf_free(minimised);
    sf_free(r);
    std::sort(result.cubes.begin(), result.cubes.end(), cube_less);
    dump("\nMinimisation result:\n", result);
    return result;
}

CubeList cover_select_variables(CubeList&& cover, const std::vector<int>& indices)
{
    require_uniform_width(cover);
    uint32_t n = cover.variable_count;
    // A longer list is accepted; entries past the first n are neither checked nor used.
    if (indices.size() < n)
        internal_error("cover_select_variables needs an index per variable");
    for (uint32_t j = 0; j < n; ++j)
        if (indices[j] < 0 || static_cast<uint32_t>(indices[j]) >= n)
            internal_error("cover_select_variables index out of range");
    CubeList result = std::move(cover);
    TernaryVector scratch(n);
    for (TernaryVector& cube : result.cubes) {
        // The new cube is built apart from the old one, since a position may be read after its
        // turn to be written: indices {2, 0, 1} turn 01- into -01. An index may repeat, which
        // copies one position to several.
        for (uint32_t j = 0; j < n; ++j)
            scratch.set(j, cube.get(static_cast<uint32_t>(indices[j])));
        // The old cube becomes the next scratch; its leftover values do no harm because the next
        // pass writes every position.
        std::swap(scratch, cube);
    }
    return result;
}
