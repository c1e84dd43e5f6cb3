/*
 * Compares covers with their complements by enumeration: at each minterm exactly one of the two
 * must hold. The general path turns a family into a cube list and complements that. The unate path
 * in unate_complement_of maps the cover to a unate form, complements it there and maps it back,
 * and its result must also consist of all the primes. The random tests use fixed seeds, so a
 * failing round can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sis_test_util.h"

TEST(Complement, SmallCasesByEnumeration)
{
    struct Case {
        int n;
        std::vector<std::string> cover;
    };
    const Case cases[] = {
        {2, {}}, {2, {"1-"}}, {2, {"11", "00"}}, {3, {"---"}}, {3, {"1-0", "-11", "000"}},
        {0, {}}, {0, {""}},
    };
    for (const Case& c : cases) {
        FamilyPtr f = family_of(c.n, c.cover);
        std::vector<bool> t = truth_of(*f);
        FamilyPtr r = complement(cube1list(*f));
        ASSERT_TRUE(r);
        // A variable takes two parts, one for each value, so three variables give a width of 6.
        EXPECT_EQ(r->parts(), 2 * c.n);
        std::vector<bool> tr = truth_of(*r);
        for (size_t m = 0; m < t.size(); ++m)
            EXPECT_NE(t[m], tr[m]) << "n=" << c.n << " minterm " << m;
    }
    // A cover without cubes is constant 0, so its complement is the single cube with no literals.
    FamilyPtr empty = family_of(2, {});
    FamilyPtr one = complement(cube1list(*empty));
    ASSERT_EQ(one->count(), 1);
    EXPECT_EQ(cube_text(*one, 0), "--");
    FamilyPtr r = complement(cube1list(*family_of(2, {"1-"})));
    ASSERT_EQ(r->count(), 1);
    EXPECT_EQ(cube_text(*r, 0), "0-");
    EXPECT_EQ(complement(nullptr), nullptr);
}

TEST(Complement, RandomCoversByEnumeration)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // At most seven variables keep the enumeration to 128 minterms a round.
        int n = 1 + static_cast<int>(rng() % 7);
        FamilyPtr f = random_cover(rng, n, static_cast<int>(rng() % 9));
        std::vector<bool> t = truth_of(*f);
        FamilyPtr r = complement(cube1list(*f));
        std::vector<bool> tr = truth_of(*r);
        for (size_t m = 0; m < t.size(); ++m)
            ASSERT_NE(t[m], tr[m]) << "round " << round;
    }
}

TEST(Complement, WideCoversAcrossWords)
{
    // 40 variables: x0 x39 + x33'; complement checked on cubes that fix the
    // three named variables.
    FamilyPtr f = sf_new(2, 80);
    // With 40 variables a truth table is out of reach, so the cubes are built by hand and checked
    // only on the variables they name.
    SisSet s(80);
    s.fill();
    s.set_value(0, SIS_VALUE_1);
    s.set_value(39, SIS_VALUE_1);
    sf_addset(*f, s);
    // Filling again clears the literals of the first cube, which would otherwise stay in the
    // second.
    s.fill();
    s.set_value(33, SIS_VALUE_0);
    sf_addset(*f, s);
    FamilyPtr r = complement(cube1list(*f));
    for (int m = 0; m < 8; ++m) {
        bool a = m & 1, b = m & 2, c = m & 4;
        // For m = 2 only x33 is 1, so neither cube of f holds and some cube of r must. For m = 0
        // the literal x33' holds and r must miss.
        bool on = (a && c) || !b;
        bool in_r = false;
        for (int i = 0; i < r->count(); ++i) {
            auto ok = [&](int v, bool bit) {
                // A don't care has both value bits set, so it admits either bit. A literal admits
                // only its own.
                return r->value(i, v) & (bit ? SIS_VALUE_1 : SIS_VALUE_0);
            };
            in_r = in_r || (ok(0, a) && ok(33, b) && ok(39, c));
        }
        EXPECT_NE(on, in_r) << m;
    }
}

namespace {

FamilyPtr unate_complement_of(const SetFamily& f)
{
    CubeListPtr t = cube1list(f);
    massive_count(*t);
    FamilyPtr a = map_cover_to_unate(*t);
    // Freed before the null test, so the list is released on both ways out.
    free_cubelist(t);
    // No unate form exists when a variable occurs in both values, and the null is passed on to the
    // caller.
    if (!a)
        return nullptr;
    // The move hands the family over, so a must not be used afterwards, and only the result is
    // left to free.
    FamilyPtr a2 = unate_compl(std::move(a));
    FamilyPtr r = map_unate_to_cover(*a2);
    sf_free(a2);
    return r;
}

// Every cube of r lies in the complement of f and is prime there; no two
// cubes are equal, and r covers the complement (so r holds all primes when
// it also has as many cubes as there are primes, checked by the caller).
void expect_prime_complement(const SetFamily& f, const SetFamily& r)
{
    std::vector<bool> t = truth_of(f), tr = truth_of(r);
    for (size_t m = 0; m < t.size(); ++m)
        ASSERT_NE(t[m], tr[m]) << m;
    for (int i = 0; i < r.count(); ++i) {
        // A cube is prime when no literal can be dropped. Each literal is raised in turn, and the
        // wider cube must then share a minterm with f.
        for (int v = 0; v < r.variables(); ++v) {
            if (r.value(i, v) == SIS_VALUE_DC)
                continue;
            // Raising v must meet f.
            FamilyPtr one = sf_new(1, r.parts());
            SisSet c = r.set(i);
            c.set_value(v, SIS_VALUE_DC);
            sf_addset(*one, c);
            std::vector<bool> tc = truth_of(*one);
            bool meets = false;
            for (size_t m = 0; m < t.size(); ++m)
                meets = meets || (tc[m] && t[m]);
            EXPECT_TRUE(meets) << cube_text(r, i) << " not prime at " << v;
        }
        for (int j = 0; j < i; ++j)
            EXPECT_NE(cube_text(r, i), cube_text(r, j));
    }
}

}  // namespace

TEST(UnateComplement, DifferenceSetsGiveMinimalHittingSets)
{
    // f is x0' + x1'x2'. Its complement must pick x0 from the first cube and x1 or x2 from the
    // second, which gives 11- and 1-1.
    FamilyPtr r = unate_complement_of(*family_of(3, {"0--", "-00"}));
    ASSERT_TRUE(r);
    std::vector<std::string> texts;
    for (int i = 0; i < r->count(); ++i)
        texts.push_back(cube_text(*r, i));
    // The order of the cubes is not part of the check, so they are sorted first. The dash sorts
    // before the digit 1.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"1-1", "11-"}));

    FamilyPtr f4 = family_of(4, {"0---", "-000"});
    FamilyPtr r4 = unate_complement_of(*f4);
    // The complement is x0(x1 + x2 + x3), so there are three cubes with two literals each.
    ASSERT_EQ(r4->count(), 3);
    for (int i = 0; i < 3; ++i) {
        int literals = 0;
        for (int v = 0; v < 4; ++v)
            literals += r4->value(i, v) != SIS_VALUE_DC;
        EXPECT_EQ(literals, 2);
    }
    expect_prime_complement(*f4, *r4);
}

TEST(UnateComplement, ConstantsAndBinateInput)
{
    FamilyPtr none = unate_complement_of(*family_of(2, {}));
    ASSERT_EQ(none->count(), 1);
    EXPECT_EQ(cube_text(*none, 0), "--");
    // The cube without literals covers everything, so nothing is left for the complement.
    FamilyPtr all = unate_complement_of(*family_of(2, {"--", "1-"}));
    EXPECT_EQ(all->count(), 0);
    // Variable 0 occurs in both values, so there is no unate form.
    EXPECT_EQ(unate_complement_of(*family_of(2, {"1-", "0-"})), nullptr);
}

TEST(UnateComplement, RandomUnateCoversGiveAllPrimes)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 100; ++round) {
        int n = 1 + static_cast<int>(rng() % 6);
        // One value is fixed for each variable. Cubes then differ only in which variables they
        // leave out, which keeps the cover unate.
        std::vector<int> phase(n);
        for (int& p : phase)
            p = rng() % 2 ? SIS_VALUE_1 : SIS_VALUE_0;
        FamilyPtr f = sf_new(0, 2 * n);
        SisSet s(2 * n);
        int cubes = static_cast<int>(rng() % 6);
        for (int c = 0; c < cubes; ++c) {
            s.fill();
            for (int v = 0; v < n; ++v)
                if (rng() % 2)
                    s.set_value(v, phase[v]);
            sf_addset(*f, s);
        }
        FamilyPtr r = unate_complement_of(*f);
        ASSERT_TRUE(r);
        expect_prime_complement(*f, *r);
        // The complement of a unate function has one prime per minimal
        // hitting set: count those by brute force over variable subsets.
        int minimal = 0;
        std::vector<uint32_t> hitting;
        // Bit v of h says that variable v is chosen. With no cubes the empty choice hits
        // everything and one prime is expected. A cube without literals cannot be hit, so then
        // none is expected.
        for (uint32_t h = 0; h < (1u << n); ++h) {
            bool hits_all = true;
            for (int c = 0; c < f->count() && hits_all; ++c) {
                bool hit = false;
                for (int v = 0; v < n; ++v)
                    hit = hit || (((h >> v) & 1) && f->value(c, v) != SIS_VALUE_DC);
                hits_all = hit;
            }
            if (hits_all)
                hitting.push_back(h);
        }
        for (uint32_t h : hitting) {
            bool is_min = true;
            // (g & h) == g means g is a subset of h: with g = 001 and h = 011 the larger set h is
            // not minimal.
            for (uint32_t g : hitting)
                if (g != h && (g & h) == g)
                    is_min = false;
            minimal += is_min;
        }
        EXPECT_EQ(r->count(), minimal) << "round " << round;
    }
}
