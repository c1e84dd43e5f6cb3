/*
 * Checks the records that describe signal insertions and concurrency reductions: their text,
 * order, equality and hashing, and the questions asked about them. The records point at
 * transitions and places of a small fixed net, in which t consumes p1, p2, p3 and produces p4, p5,
 * p6. Order and hash let records serve as keys and be searched in sorted lists. Independence and
 * compatibility tell which insertions may go together, and a fit test tells whether a record still
 * matches the net after places were removed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "record_net.h"
#include "resolve/implicit_places.h"
#include "resolve/insertion_relations.h"
#include "resolve/transformation.h"
#include "resolve/transformation_text.h"

namespace {

using SI = SignalInsertion;

// An insertion that covers all places on its side of t prints none of them: {p1,p2,p3} before t
// becomes "|t", while {p1,p2} is spelled out. A single place or source loses its braces, except in
// general insertions, which keep them. A star shows a marked place, and in a general insertion it
// stands at the source it belongs to.
TEST(TransformationText, EveryKindPrintsItsFixedText)
{
    RecordNet n;
    struct Case {
        SignalInsertion record;
        const char* text;
    } cases[] = {
        {SI::before(n.t, n.places({1, 2})), "{p1,p2}|t"},
        {SI::before(n.t, n.places({3})), "p3|t"},
        {SI::before(n.t, n.places({1, 2, 3})), "|t"},
        {SI::after(n.t, n.places({4, 5})), "t|{p4,p5}"},
        {SI::after(n.t, n.places({4})), "t|p4"},
        {SI::after(n.t, n.places({4, 5, 6})), "t|"},
        {SI::concurrent(n.a, false, n.b), "a -||-> b"},
        {SI::concurrent(n.a, true, n.b), "a -||*-> b"},
        {SI::general({n.a, n.b}, bits({0, 1}), {n.c}), "{a,b*}-$->{c}"},
        {SI::general({n.a}, bits({0}), {n.c}), "{a}-$->{c}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(insertion_text(c.record), c.text);

    std::vector<SignalInsertion> list = {cases[0].record, cases[6].record};
    EXPECT_EQ(insertion_to_string(list), "{p1,p2}|t, a -||-> b");
    // The two list forms differ in their separator: records are joined by a comma and a space,
    // pointers to records by a newline and a space.
    EXPECT_EQ(insertion_pointers_text({&cases[0].record, &cases[6].record}),
              "{p1,p2}|t\n a -||-> b");

    ConcurrencyReduction two{{n.a, n.b}, false, n.t};
    ConcurrencyReduction one{{n.a}, true, n.t};
    EXPECT_EQ(reduction_to_string(two), "{a,b} --> t");
    EXPECT_EQ(reduction_to_string(one), "a -*-> t");
}

// A pool of records over the net, every kind several times.
std::vector<SignalInsertion> record_pool(const RecordNet& n)
{
    // The records are pairwise different, and the order test relies on it: it takes equal
    // positions to mean equal records. Several differ in one respect alone, such as the marked
    // flag, one bit or one target, so a comparison that skips a field would be noticed.
    std::vector<SignalInsertion> pool = {
        SI::before(n.t, n.places({1})),
        SI::before(n.t, n.places({3})),
        SI::before(n.t, n.places({1, 2})),
        SI::before(n.t, n.places({2, 3})),
        SI::before(n.c, n.places({4})),
        SI::after(n.t, n.places({4})),
        SI::after(n.t, n.places({4, 6})),
        SI::after(n.a, n.places({1})),
        SI::concurrent(n.a, false, n.b),
        SI::concurrent(n.a, true, n.b),
        SI::concurrent(n.a, false, n.c),
        SI::concurrent(n.t, false, n.a),
        SI::concurrent(n.t5, true, n.a),
        SI::general({n.a}, bits({0}), {n.c}),
        SI::general({n.a}, bits({1}), {n.c}),
        SI::general({n.b}, bits({0}), {n.c}),
        SI::general({n.a, n.b}, bits({0, 0}), {n.c}),
        SI::general({n.a, n.b}, bits({1, 0}), {n.c}),
        SI::general({n.a, n.b}, bits({0, 1}), {n.c}),
        SI::general({n.a}, bits({0}), {n.c, n.u}),
        SI::general({n.a}, bits({0}), {n.u}),
    };
    return pool;
}

// Sorting and binary search need an order without ties between different records and without
// cycles. The test tries all pairs and, for transitivity, all triples of the pool.
TEST(TransformationOrder, LessIsAStrictTotalOrderMatchingEquality)
{
    RecordNet n;
    std::vector<SignalInsertion> pool = record_pool(n);
    // Copies are equal to their originals and hash alike.
    std::vector<SignalInsertion> copies = pool;
    SignalInsertionHash hash;
    for (size_t i = 0; i < pool.size(); ++i) {
        EXPECT_TRUE(pool[i] == copies[i]);
        EXPECT_EQ(hash(pool[i]), hash(copies[i]));
        // A record must not be less than an equal one, as a strict order demands.
        EXPECT_FALSE(SI::less(pool[i], copies[i]));
    }
    for (size_t i = 0; i < pool.size(); ++i)
        for (size_t j = 0; j < pool.size(); ++j) {
            bool lt = SI::less(pool[i], pool[j]);
            bool gt = SI::less(pool[j], pool[i]);
            // Neither record being less must mean the same record; two different records that tie
            // would be treated as one by a sorted search.
            EXPECT_EQ(i == j, !lt && !gt)
                << insertion_text(pool[i]) << " / " << insertion_text(pool[j]);
            EXPECT_FALSE(lt && gt);
            EXPECT_EQ(i == j, pool[i] == pool[j]);
            for (size_t k = 0; k < pool.size(); ++k) {
                // Transitivity is checked whenever the first two steps hold: i before j and j
                // before k must give i before k.
                if (lt && SI::less(pool[j], pool[k])) {
                    EXPECT_TRUE(SI::less(pool[i], pool[k]));
                }
            }
        }
}

TEST(TransformationOrder, AnchorsThenKindsThenGeneralLast)
{
    RecordNet n;
    // The records start out of order, with the general one first. The two on t5 share their
    // transition, so their kind alone decides that before precedes after.
    std::vector<SignalInsertion> records = {
        SI::general({n.a}, bits({0}), {n.c}),
        SI::after(n.t5, {}),
        SI::before(n.t5, {}),
        SI::concurrent(n.c, false, n.t),
    };
    std::vector<SignalInsertion*> sorted;
    for (auto& r : records)
        sorted.push_back(&r);
    // Pointers are sorted, so the records stay where they are and can be identified by address
    // afterwards.
    std::sort(sorted.begin(), sorted.end(), transformation_ptr_less);
    EXPECT_EQ(sorted[0]->kind, INSERT_CONCURRENT);
    EXPECT_EQ(sorted[1]->kind, INSERT_BEFORE);
    EXPECT_EQ(sorted[2]->kind, INSERT_AFTER);
    EXPECT_EQ(sorted[3]->kind, INSERT_GENERAL);
    // The search needs the list sorted by the same order, and it must land on this very record,
    // not on a neighbour.
    EXPECT_EQ(*transformation_lower_bound(sorted, records[1]), &records[1]);

    // One place before two, whatever the indices.
    EXPECT_TRUE(SI::less(SI::before(n.t, n.places({3})), SI::before(n.t, n.places({1, 2}))));
    // With the same number of places the lists are compared place by place: {p1,p2} and {p1,p3}
    // agree on the first and differ on the second.
    EXPECT_TRUE(SI::less(SI::before(n.t, n.places({1, 2})), SI::before(n.t, n.places({1, 3}))));

    // Reductions are ordered by target first and by sources after that, so r1 comes before r2
    // because of c, whatever its sources are.
    ConcurrencyReduction r1{{n.a, n.b}, false, n.c};
    ConcurrencyReduction r2{{n.t}, false, n.t};
    ConcurrencyReduction r3{{n.a}, false, n.t};
    EXPECT_TRUE(ConcurrencyReduction::less(r1, r2));  // target c before t
    EXPECT_TRUE(ConcurrencyReduction::less(r3, r2));  // same target, a before t
    EXPECT_FALSE(ConcurrencyReduction::less(r2, r3));
}

TEST(TransformationKeys, MarkedSeparatesInsertionsButNotReductions)
{
    RecordNet n;
    std::unordered_map<ConcurrencyReduction, int, ConcurrencyReductionHash> reductions;
    reductions[ConcurrencyReduction{{n.a, n.b}, false, n.t}] = 1;
    // The key equals the one above, because equality and hash leave out the marked flag. The
    // assignment replaces the value and leaves the first key, the unmarked one, in the map.
    reductions[ConcurrencyReduction{{n.a, n.b}, true, n.t}] = 2;
    EXPECT_EQ(reductions.size(), 1u);
    EXPECT_EQ(reductions.begin()->second, 2);

    std::unordered_map<SignalInsertion, int, SignalInsertionHash> insertions;
    // For insertions the mark does count, both the flag of a concurrent insertion and the bits of
    // a general one, so these four entries stay apart.
    insertions[SI::concurrent(n.a, false, n.b)] = 1;
    insertions[SI::concurrent(n.a, true, n.b)] = 2;
    insertions[SI::general({n.a}, bits({0}), {n.c})] = 3;
    insertions[SI::general({n.a}, bits({1}), {n.c})] = 4;
    insertions[SI::before(n.t, n.places({1, 2, 3}))] = 5;
    insertions[SI::before(n.t, n.places({1, 2}))] = 6;
    insertions[SI::before(n.t, n.places({1, 2}))] = 7;
    // Seven assignments give six entries, since the last two use the same key.
    EXPECT_EQ(insertions.size(), 6u);
}

// Two insertions depend on each other when they split the same side of a transition: two before t,
// or two after t, even on different places. One before t and one after t are independent. A
// concurrent insertion counts at its source with the after kind and at its target with the before
// kind. Two concurrent ones clash on a shared source but not on a shared target.
TEST(InsertionRelations, IndependenceTableHoldsInBothOrders)
{
    RecordNet n;
    // Two general insertions may share a source as long as neither set contains the other: {a,t}
    // and {a,b} are independent, {a} and {a,b} are not. Nested targets clash too, as {c,u} and {u}
    // do.
    struct Case {
        SignalInsertion a, b;
        bool independent;
    } cases[] = {
        {SI::before(n.t, n.places({1})), SI::before(n.t, n.places({2})), false},
        {SI::before(n.t, n.places({1})), SI::before(n.c, n.places({4})), true},
        {SI::before(n.t, n.places({1})), SI::after(n.t, n.places({4})), true},
        {SI::before(n.t, n.places({1})), SI::concurrent(n.a, false, n.t), false},
        {SI::before(n.t, n.places({1})), SI::concurrent(n.t, false, n.a), true},
        {SI::before(n.c, n.places({4})), SI::general({n.a}, bits({0}), {n.c}), false},
        {SI::before(n.u, {}), SI::general({n.a}, bits({0}), {n.c}), true},
        {SI::after(n.t, n.places({4})), SI::after(n.t, n.places({5})), false},
        {SI::after(n.t, n.places({4})), SI::after(n.a, n.places({1})), true},
        {SI::after(n.t, n.places({4})), SI::concurrent(n.t, false, n.a), false},
        {SI::after(n.t, n.places({4})), SI::concurrent(n.a, false, n.t), true},
        {SI::after(n.a, n.places({1})), SI::general({n.a, n.b}, bits({0, 0}), {n.c}), false},
        {SI::after(n.t, n.places({4})), SI::general({n.a, n.b}, bits({0, 0}), {n.c}), true},
        {SI::concurrent(n.a, false, n.b), SI::concurrent(n.a, true, n.c), false},
        {SI::concurrent(n.a, false, n.b), SI::concurrent(n.c, false, n.b), true},
        {SI::concurrent(n.a, false, n.c), SI::general({n.b}, bits({0}), {n.u}), true},
        {SI::concurrent(n.a, false, n.c), SI::general({n.a}, bits({0}), {n.u}), false},
        {SI::concurrent(n.a, false, n.c), SI::general({n.b}, bits({0}), {n.c}), false},
        {SI::general({n.a}, bits({0}), {n.c}), SI::general({n.a, n.b}, bits({0, 0}), {n.u}), false},
        {SI::general({n.a, n.t}, bits({0, 0}), {n.c}), SI::general({n.a, n.b}, bits({0, 0}), {n.u}),
         true},
        {SI::general({n.a, n.t}, bits({0, 0}), {n.c, n.u}),
         SI::general({n.a, n.b}, bits({0, 0}), {n.u}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(insertions_independent(c.a, c.b), c.independent)
            << insertion_text(c.a) << " / " << insertion_text(c.b);
        // The relation must be symmetric, so each row is tried with its arguments swapped as well.
        EXPECT_EQ(insertions_independent(c.b, c.a), c.independent)
            << insertion_text(c.b) << " / " << insertion_text(c.a);
    }
}

TEST(InsertionRelations, CompatibilityTestsSequentialPlacesOnly)
{
    RecordNet n;
    SI after4 = SI::after(n.t, n.places({4}));
    SI after5 = SI::after(n.t, n.places({5}));
    SI after45 = SI::after(n.t, n.places({4, 5}));
    // Holds the same place as after5 but is a separate object, so the clash found below rests on
    // the places and not on the address of a record.
    SI after5b = SI::after(n.t, n.places({5}));
    SI before1 = SI::before(n.t, n.places({1}));
    SI before12 = SI::before(n.t, n.places({1, 2}));
    SI conc = SI::concurrent(n.a, false, n.t);
    // An empty list and a single record have no pair that could clash, so both are compatible.
    EXPECT_TRUE(insertions_compatible({}));
    EXPECT_TRUE(insertions_compatible({&after45}));
    EXPECT_TRUE(insertions_compatible({&after4, &after5}));
    EXPECT_FALSE(insertions_compatible({&after45, &after5b}));
    // The two records that share p4 stand first and last, so the test has to compare more than
    // neighbours in the list.
    EXPECT_FALSE(insertions_compatible({&after4, &before1, &conc, &after45}));
    // Repeating a concurrent insertion does no harm here, because only places of before and after
    // insertions are compared.
    EXPECT_TRUE(insertions_compatible({&after45, &before12, &conc, &conc}));
    // Compatibility is the weaker relation: p4 and p5 are different places, so the pair is
    // compatible, yet both records split the output side of t and are not independent.
    EXPECT_FALSE(insertions_independent(after4, after5));
}

TEST(SignalInsertionNodes, NeighboursFeedsAndFit)
{
    RecordNet n;
    SI before = SI::before(n.t, n.places({1, 2, 3}));
    SI after = SI::after(n.t, n.places({4, 6}));
    SI general = SI::general({n.a, n.b}, bits({0, 1}), {n.c, n.u});
    // Writes the names in the order returned, so the checks cover the order of the neighbours and
    // also that none is repeated.
    auto names = [](const std::vector<StgTransition*>& ts) {
        std::string out;
        for (auto* t : ts)
            out += t->name + ";";
        return out;
    };
    // The first node set holds the transitions the new signal follows, the second those it
    // precedes. For an insertion before t that is the producers of the chosen places and then t
    // itself; for one after t it is t and then the consumers of the chosen places.
    EXPECT_EQ(names(insertion_visit_a(before)), "a;b;");
    EXPECT_EQ(names(insertion_visit_b(before)), "t;");
    EXPECT_EQ(names(insertion_visit_a(after)), "t;");
    EXPECT_EQ(names(insertion_visit_b(after)), "c;u;");
    EXPECT_EQ(names(insertion_visit_b(general)), "c;u;");
    EXPECT_EQ(names(insertion_visit_a(SI::concurrent(n.a, true, n.c))), "a;");

    // An insertion feeds the transitions that come after it: t for the one before t, the consumers
    // of p4 and p6 for the one after t, and the targets of a general one.
    EXPECT_TRUE(before.feeds_transition(n.t));
    EXPECT_FALSE(before.feeds_transition(n.c));
    EXPECT_TRUE(after.feeds_transition(n.u));
    EXPECT_TRUE(after.feeds_transition(n.c));
    EXPECT_FALSE(after.feeds_transition(n.t));  // t consumes none of p4, p6
    EXPECT_TRUE(general.feeds_transition(n.u));
    EXPECT_FALSE(general.feeds_transition(n.a));

    EXPECT_TRUE(before.fits_net(n.net));
    // One wrong place is enough to fail: p1 is an input of t, but p4 is an output.
    EXPECT_FALSE(SI::before(n.t, n.places({1, 4})).fits_net(n.net));
    EXPECT_FALSE(SI::after(n.t, n.places({3})).fits_net(n.net));
    StgTransition gone;  // never part of the net
    // A record whose transition is not in the net is still reported as fitting, so a true result
    // does not prove that the transition exists.
    EXPECT_TRUE(SI::before(&gone, n.places({1})).fits_net(n.net));
}

// Places removed from the net after the record was made are freed and the
// others renumbered: the record must not fit through a stale index that now
// belongs to a surviving neighbour, nor read the freed place.
TEST(SignalInsertionNodes, FitAfterPlacesAreRemoved)
{
    // The numbers are the places' original positions, used for the record as well as for the
    // removal. In the second row p3 moves down by one index when p1 goes, and the record must
    // still fit. In the third, losing one of its two places is enough to fail.
    struct Case {
        bool before;
        std::vector<int> record, removed;
        bool fits;
    } cases[] = {
        {true, {1}, {1}, false},  // p2 takes index 1 and stays in t's preset
        {true, {3}, {1}, true},  {true, {2, 3}, {3}, false},  {true, {2, 3}, {0, 1}, true},
        {false, {5}, {4}, true}, {false, {4, 6}, {4}, false},  // p5 takes index 4 and stays in t's postset
    };
    for (const Case& c : cases) {
        // Each case needs a net of its own, because removing places changes it for good.
        RecordNet n;
        auto places = [&n](const std::vector<int>& ids) {
            std::vector<StgPlace*> out;
            for (int i : ids)
                out.push_back(n.p[i]);
            return out;
        };
        // The record has to be made while all its places exist; the removal comes afterwards, and
        // the fit test is then asked about the changed net.
        SI record = c.before ? SI::before(n.t, places(c.record)) : SI::after(n.t, places(c.record));
        remove_stg_places(n.net, places(c.removed));
        // The message uses the numbers of the case and not the text of the record, whose places
        // may have been freed by now.
        EXPECT_EQ(record.fits_net(n.net), c.fits) << c.before << " " << c.record.front();
    }
}

}  // namespace
