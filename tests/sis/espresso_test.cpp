/*
 * Tests the two-level minimiser and its adjacent cube merging against rules checked by brute
 * force. minimise derives the don't care set from ON and OFF and calls espresso, and
 * expect_minimal then examines the result minterm by minterm. espresso_with_care, which is given
 * ON and OFF joined instead of the don't cares, must return the same cubes in the same order.
 * merge_adjacent is compared with a slow version of its rule that works on the text of the cubes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "sis/cube_ops.h"
#include "sis_test_util.h"

namespace {

// Minimises ON against OFF with everything else don't care, as the callers do.
FamilyPtr minimise(const SetFamily& on, const SetFamily& off)
{
    // The first argument of espresso is handed over, while on is only borrowed. Joining it with an
    // empty family gives a separate family to pass.
    FamilyPtr f = sf_join(on, *sf_new(0, on.parts()));
    FamilyPtr joined = sf_join(on, off);
    // What neither ON nor OFF covers is don't care, so the complement of their union is the don't
    // care set.
    FamilyPtr d = complement(cube1list(*joined));
    sf_free(joined);
    return espresso(std::move(f), *d, off);
}

int literals(const SetFamily& f)
{
    int count = 0;
    for (int i = 0; i < f.count(); ++i)
        for (int v = 0; v < f.variables(); ++v)
            count += f.value(i, v) != SIS_VALUE_DC;
    return count;
}

// Result covers ON, misses OFF, every cube is prime against OFF and no cube
// can go without uncovering an ON minterm.
void expect_minimal(const SetFamily& on, const SetFamily& off, const SetFamily& res)
{
    std::vector<bool> ton = truth_of(on), toff = truth_of(off), tr = truth_of(res);
    // ON and OFF must not meet: a minterm in both would fail one of these two checks whatever the
    // result is.
    for (size_t m = 0; m < ton.size(); ++m) {
        if (ton[m]) {
            ASSERT_TRUE(tr[m]) << "ON minterm " << m << " lost";
        }
        if (toff[m]) {
            ASSERT_FALSE(tr[m]) << "OFF minterm " << m << " covered";
        }
    }
    for (int i = 0; i < res.count(); ++i) {
        for (int v = 0; v < res.variables(); ++v) {
            if (res.value(i, v) == SIS_VALUE_DC)
                continue;
            bool meets_off = false;
            // Looks for an OFF minterm inside the cube with v raised. Finding one proves that the
            // literal at v is needed.
            for (uint32_t m = 0; m < toff.size() && !meets_off; ++m) {
                if (!toff[m])
                    continue;
                bool inside = true;
                // Bit u of m is the value of variable u. Variable v is skipped, which has the same
                // effect as raising it.
                for (int u = 0; u < res.variables() && inside; ++u)
                    inside =
                        u == v || (res.value(i, u) & (((m >> u) & 1) ? SIS_VALUE_1 : SIS_VALUE_0));
                meets_off = inside;
            }
            EXPECT_TRUE(meets_off) << cube_text(res, i) << " can be raised at " << v;
        }
        // A cube earns its place by an ON minterm that no other cube holds. Sharing OFF-free don't
        // care minterms does not count.
        bool needed = false;
        for (uint32_t m = 0; m < ton.size() && !needed; ++m) {
            if (!ton[m] || !cube_has_minterm(res, i, m))
                continue;
            bool elsewhere = false;
            for (int j = 0; j < res.count() && !elsewhere; ++j)
                elsewhere = j != i && cube_has_minterm(res, j, m);
            needed = !elsewhere;
        }
        EXPECT_TRUE(needed) << cube_text(res, i) << " is redundant";
    }
}

}  // namespace

TEST(Espresso, UniqueMinima)
{
    // Variable 0 first: ON is x0 = 1.
    FamilyPtr on = family_of(2, {"11", "10"}), off = family_of(2, {"00", "01"});
    FamilyPtr r = minimise(*on, *off);
    ASSERT_EQ(r->count(), 1);
    EXPECT_EQ(cube_text(*r, 0), "1-");

    // ON is the majority of three variables. Its only minimum is 11-, 1-1 and -11, hence three
    // cubes and six literals.
    FamilyPtr on3 = family_of(3, {"110", "111", "011", "101"});
    FamilyPtr off3 = family_of(3, {"000", "100", "010", "001"});
    FamilyPtr r3 = minimise(*on3, *off3);
    EXPECT_EQ(r3->count(), 3);
    EXPECT_EQ(literals(*r3), 6);
    expect_minimal(*on3, *off3, *r3);
}

TEST(Espresso, RandomFunctionsKeepTheContract)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 150; ++round) {
        int n = 1 + static_cast<int>(rng() % 5);
        std::vector<int> kind(size_t{1} << n);
        for (int& k : kind)
            k = static_cast<int>(rng() % 3);  // 0 off, 1 on, 2 don't care
        // A minterm is put in ON, in OFF or in neither, so the two are disjoint as expect_minimal
        // requires.
        std::vector<bool> on_t(kind.size()), off_t(kind.size());
        for (size_t m = 0; m < kind.size(); ++m) {
            on_t[m] = kind[m] == 1;
            off_t[m] = kind[m] == 0;
        }
        FamilyPtr on = minterms_of(n, on_t, true), off = minterms_of(n, off_t, true);
        FamilyPtr r = minimise(*on, *off);
        ASSERT_TRUE(r);
        expect_minimal(*on, *off, *r);
    }
}

TEST(Espresso, RandomCubeCoversWithoutDontCares)
{
    // ON given as overlapping cubes, OFF its exact complement.
    std::mt19937 rng(9);
    for (int round = 0; round < 100; ++round) {
        int n = 2 + static_cast<int>(rng() % 4);
        FamilyPtr on = random_cover(rng, n, 1 + static_cast<int>(rng() % 6));
        FamilyPtr off = complement(cube1list(*on));
        // Here the random cubes already cover the whole space, and the round is skipped.
        if (off->empty())
            continue;
        FamilyPtr r = minimise(*on, *off);
        expect_minimal(*on, *off, *r);
    }
}

// Keeps the order of the cubes, so comparing two texts compares the order as well.
std::string family_text(const SetFamily& f)
{
    std::string text;
    for (int i = 0; i < f.count(); ++i)
        text += cube_text(f, i) + "\n";
    return text;
}

TEST(Espresso, TheCareSetStandsForItsComplement)
{
    // ON and OFF as random cubes (they may meet), narrow and across words.
    std::mt19937 rng(12);
    for (int n : {1, 2, 3, 4, 5, 6, 7, 33, 40}) {
        for (int round = 0; round < 40; ++round) {
            FamilyPtr on = random_cover(rng, n, 1 + static_cast<int>(rng() % 9));
            FamilyPtr off = random_cover(rng, n, static_cast<int>(rng() % 9));
            // The care set is the union of ON and OFF, and d is its complement. Both calls
            // therefore describe the same problem and must agree cube for cube.
            FamilyPtr care = sf_join(*on, *off);
            FamilyPtr d = complement(cube1list(*care));
            FamilyPtr expected = espresso(sf_join(*on, *sf_new(0, on->parts())), *d, *off);
            FamilyPtr got = espresso_with_care(sf_join(*on, *sf_new(0, on->parts())), *care, *off);
            ASSERT_TRUE(expected && got);
            EXPECT_EQ(family_text(*got), family_text(*expected)) << n;
        }
    }
    // The first family has two variables and so four parts. That agrees with d but not with the
    // six parts of r.
    FamilyPtr d = sf_new(0, 4), r = sf_new(0, 6);
    EXPECT_EQ(espresso_with_care(family_of(2, {"1-"}), *d, *r), nullptr);
}

// The pairing rule stated plainly: per variable, cubes keyed by their text
// with the variable raised; a cube meets the first waiting cube of the other
// value (which takes the raised variable), otherwise it waits unless a cube
// of its own value already waits.
std::string merged_by_rule(const SetFamily& f)
{
    // Duplicates are dropped first, keeping the earliest, because the order decides which cubes
    // pair up later.
    std::vector<std::string> cubes;
    for (int i = 0; i < f.count(); ++i) {
        std::string c = cube_text(f, i);
        if (std::find(cubes.begin(), cubes.end(), c) == cubes.end())
            cubes.push_back(c);
    }
    for (int v = 0; v < f.variables(); ++v) {
        // Index 0 holds the waiting cubes with value 0 at v, and index 1 those with value 1.
        std::map<std::string, size_t> waiting[2];
        std::vector<std::string> kept;
        std::vector<bool> keep(cubes.size(), true);
        for (size_t i = 0; i < cubes.size(); ++i) {
            if (cubes[i][v] == '-')
                continue;
            std::string key = cubes[i];
            // Two cubes that differ only at v get the same key. At v = 1 the cubes 10 and 11 share
            // the key 1-: the first waits, the second finds it, the first becomes 1- and the
            // second is dropped.
            key[v] = '-';
            int side = cubes[i][v] == '1';
            auto other = waiting[1 - side].find(key);
            if (other != waiting[1 - side].end()) {
                cubes[other->second][v] = '-';
                keep[i] = false;
                // A cube that has found its partner stops waiting, so it cannot absorb another one
                // at this variable.
                waiting[1 - side].erase(other);
            } else {
                // emplace leaves an existing entry alone, so the earlier cube goes on waiting.
                waiting[side].emplace(key, i);
            }
        }
        for (size_t i = 0; i < cubes.size(); ++i)
            if (keep[i])
                kept.push_back(cubes[i]);
        // The merged cubes go into the pass for the next variable, where they may pair again.
        cubes = kept;
    }
    std::string text;
    for (const std::string& c : cubes)
        text += c + "\n";
    return text;
}

TEST(MergeAdjacent, FollowsThePairingRule)
{
    // Minterms of a few variables (many neighbours and duplicates), and
    // sparse cubes across words.
    std::mt19937 rng(13);
    for (int n : {2, 3, 5, 8, 33, 36}) {
        for (int round = 0; round < 30; ++round) {
            FamilyPtr f = sf_new(0, 2 * n);
            SisSet s(2 * n);
            const int count = 1 + static_cast<int>(rng() % 60);
            for (int k = 0; k < count; ++k) {
                for (int v = 0; v < n; ++v) {
                    // Wide cubes vary in their first and last four variables.
                    const bool varies = n <= 8 || v < 4 || v >= n - 4;
                    // Of the seven draws 0 gives a don't care, the odd ones 1, 3 and 5 give value
                    // 1, and 2, 4 and 6 give value 0. The draw is made even for variables that do
                    // not vary.
                    int r = static_cast<int>(rng() % 7);
                    s.set_value(v, !varies || r == 0 ? SIS_VALUE_DC
                                   : r % 2           ? SIS_VALUE_1
                                                     : SIS_VALUE_0);
                }
                sf_addset(*f, s);
            }
            // Worked out first, because merge_adjacent changes the family in place.
            std::string expected = merged_by_rule(*f);
            merge_adjacent(*f);
            EXPECT_EQ(family_text(*f), expected) << n;
        }
    }
}

TEST(Espresso, MismatchedFamiliesFail)
{
    FamilyPtr d = sf_new(0, 4), r = sf_new(0, 6);
    // The widths of d and r differ, four parts against six, and the call must return null instead
    // of a result.
    EXPECT_EQ(espresso(family_of(2, {"1-"}), *d, *r), nullptr);
    EXPECT_EQ(espresso(nullptr, *d, *d), nullptr);
}
