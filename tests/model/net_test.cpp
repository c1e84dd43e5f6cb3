/*
 * Tests the pointer array behind the nets and the nets built on it. NodeArray is checked for
 * growth, exact-size copies, tail shifting and borrowed storage that it must neither free nor
 * overrun. The net tests check that sorting signals keeps index equal to position, that copying
 * rebuilds arcs by index so that the copy stands alone, and that moving hands the records over and
 * leaves the source empty. Arcs join existing records, so places and transitions are added before
 * them. build_cycle provides the net shared by the copy and move tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/node_array.h"
#include "model/petri_net.h"
#include "model/stg_net.h"
#include "stg_fixture.h"

namespace {

struct Node {
    uint32_t index;
};

std::vector<uint32_t> indices(const NodeArray<Node>& a)
{
    std::vector<uint32_t> out;
    for (Node* n : a)
        out.push_back(n->index);
    return out;
}

TEST(NodeArray, GrowsToTwiceCapacityPlusFour)
{
    // Sized up front, because the array stores addresses that a reallocation of this vector would
    // invalidate.
    std::vector<Node> nodes(30);
    NodeArray<Node> a;
    EXPECT_EQ(a.items, nullptr);
    std::vector<uint32_t> capacities;
    for (uint32_t i = 0; i < 30; ++i) {
        nodes[i].index = i;
        a.append(&nodes[i]);
        capacities.push_back(a.capacity);
    }
    // Capacity goes 0, 4, 12, 28, 60 by 2 * capacity + 4. capacities[i] is read after append
    // number i + 1, so the jump to 12 shows at [4], when the fifth entry no longer fits in four
    // slots.
    EXPECT_EQ(capacities[0], 4u);
    EXPECT_EQ(capacities[3], 4u);
    EXPECT_EQ(capacities[4], 12u);
    EXPECT_EQ(capacities[12], 28u);
    EXPECT_EQ(capacities[29], 60u);
    for (uint32_t i = 0; i < 30; ++i)
        EXPECT_EQ(a[i], &nodes[i]);
}

TEST(NodeArray, CopyAllocatesExactlyItsSize)
{
    Node n[5] = {{0}, {1}, {2}, {3}, {4}};
    NodeArray<Node> a;
    for (Node& x : n)
        a.append(&x);
    NodeArray<Node> b(a);
    // The source has capacity 12 after its fifth append, but the copy takes no spare room.
    EXPECT_EQ(b.capacity, 5u);
    EXPECT_NE(b.items, a.items);
    EXPECT_EQ(indices(b), indices(a));
    NodeArray<Node> empty, empty_copy(empty);
    EXPECT_EQ(empty_copy.items, nullptr);
    EXPECT_EQ(empty_copy.capacity, 0u);
}

TEST(NodeArray, InsertAndEraseShiftTheTail)
{
    Node n[6] = {{0}, {1}, {2}, {3}, {4}, {5}};
    NodeArray<Node> a;
    node_array_insert_at(a, 0, &n[1]);  // insert into an empty array
    node_array_insert_at(a, 0, &n[0]);
    node_array_insert_at(a, 2, &n[3]);  // position == size appends
    node_array_insert_at(a, 2, &n[2]);
    node_array_insert_at(a, 4, &n[4]);  // fifth entry: grows while inserting
    EXPECT_EQ(indices(a), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(a.capacity, 12u);

    // The range is half open: (2, 2) removes nothing, (1, 3) removes positions 1 and 2, and (2, 3)
    // removes just the last entry. Erasing keeps the capacity.
    node_array_erase_range(a, 2, 2);
    EXPECT_EQ(indices(a), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    node_array_erase_range(a, 1, 3);
    EXPECT_EQ(indices(a), (std::vector<uint32_t>{0, 3, 4}));
    node_array_erase_range(a, 2, 3);
    EXPECT_EQ(indices(a), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(a.capacity, 12u);
}

struct SignalSortCase {
    std::vector<std::pair<std::string, SignalKind>> signals;
    std::vector<std::string> sorted;
    // Position of the first signal of each kind in the order input, output, internal, dummy. A
    // kind with no signals begins where the next one does, or at the end of the array. One input
    // and two outputs give 1, 3, 3.
    uint32_t outputs_begin, internals_begin, dummies_begin;
};

TEST(StgNet, SortSignalsOrdersByKindLengthBytesAndSetsBoundaries)
{
    // Kind decides first, then length, so "b" sorts before "ab", and then bytes. The \xff case
    // needs an unsigned comparison: 0xff follows 'x' (0x78), whereas as a signed char it would be
    // negative and come first.
    const SignalSortCase cases[] = {
        {{{"b", SIGNAL_OUTPUT}, {"a", SIGNAL_OUTPUT}, {"x1", SIGNAL_INPUT}},
         {"x1", "a", "b"},
         1,
         3,
         3},
        {{{"ab", SIGNAL_INPUT}, {"b", SIGNAL_INPUT}}, {"b", "ab"}, 2, 2, 2},
        {{}, {}, 0, 0, 0},
        {{{"d2", SIGNAL_DUMMY}, {"d1", SIGNAL_DUMMY}}, {"d1", "d2"}, 0, 0, 0},
        {{{"z", SIGNAL_DUMMY}, {"i", SIGNAL_INTERNAL}, {"o", SIGNAL_OUTPUT}, {"n", SIGNAL_INPUT}},
         {"n", "o", "i", "z"},
         1,
         2,
         3},
        {{{"x", SIGNAL_INTERNAL}, {"\xff", SIGNAL_INTERNAL}, {"A", SIGNAL_INTERNAL}},
         {"A", "x", "\xff"},
         0,
         0,
         3},
    };
    for (const SignalSortCase& c : cases) {
        StgNet net;
        for (const auto& [name, kind] : c.signals)
            add_signal(net, name, kind);
        net.sort_signals();
        std::vector<std::string> names;
        for (uint32_t i = 0; i < net.signals.size(); ++i) {
            EXPECT_EQ(net.signals[i]->index, i);
            names.push_back(net.signals[i]->name);
        }
        EXPECT_EQ(names, c.sorted);
        EXPECT_EQ(net.outputs_begin, c.outputs_begin);
        EXPECT_EQ(net.internals_begin, c.internals_begin);
        EXPECT_EQ(net.dummies_begin, c.dummies_begin);
    }
}

// p0 -> a+ -> p1 -> b- -> p0, plus p1 -> d -> p2 (d a dummy).
void build_cycle(StgNet& net)
{
    Signal* a = add_signal(net, "a", SIGNAL_OUTPUT);
    Signal* b = add_signal(net, "b", SIGNAL_INPUT);
    Signal* d = add_signal(net, "d", SIGNAL_DUMMY);
    // The sort turns a, b, d into b, a, d, as the input goes first, so outputs_begin is 1 and both
    // later boundaries are 2. The local pointers stay usable, since the sort reorders pointers and
    // not the records themselves.
    net.sort_signals();
    StgPlace* p0 = fixture::add_stg_place(net, "p0", 1);
    StgPlace* p1 = fixture::add_stg_place(net, "p1");
    StgPlace* p2 = fixture::add_stg_place(net, "p2");
    StgTransition* ta = fixture::add_stg_transition(net, "a+", a, SIGN_PLUS);
    StgTransition* tb = fixture::add_stg_transition(net, "b-", b, SIGN_MINUS);
    StgTransition* td = fixture::add_stg_transition(net, "d", d, SIGN_TOGGLE);
    connect_place_to_transition(p0, ta);
    connect_stg_transition_to_place(ta, p1);
    connect_place_to_transition(p1, tb);
    connect_stg_transition_to_place(tb, p0);
    // Connected after tb, so td is entry 1 of p1's postset; the copy test reads it there.
    connect_place_to_transition(p1, td);
    connect_stg_transition_to_place(td, p2);
}

template <class T>
void expect_same_indices(const NodeArray<T>& copy, const NodeArray<T>& source)
{
    // ASSERT leaves this helper only, not the calling test; that is enough to keep the loop from
    // indexing past the shorter array.
    ASSERT_EQ(copy.size, source.size);
    for (uint32_t i = 0; i < copy.size; ++i)
        EXPECT_EQ(copy[i]->index, source[i]->index);
}

TEST(StgNet, CopyFromPointsOnlyIntoTheCopy)
{
    auto source = std::make_unique<StgNet>();
    build_cycle(*source);
    StgNet copy;
    add_signal(copy, "stale", SIGNAL_INPUT);  // replaced by the copy
    copy.copy_from(*source);

    std::set<const void*> source_nodes;
    for (auto* p : source->places)
        source_nodes.insert(p);
    for (auto* t : source->transitions)
        source_nodes.insert(t);
    for (auto* s : source->signals)
        source_nodes.insert(s);

    ASSERT_EQ(copy.places.size(), 3u);
    ASSERT_EQ(copy.transitions.size(), 3u);
    ASSERT_EQ(copy.signals.size(), 3u);
    EXPECT_EQ(copy.outputs_begin, source->outputs_begin);
    EXPECT_EQ(copy.internals_begin, source->internals_begin);
    EXPECT_EQ(copy.dummies_begin, source->dummies_begin);
    for (uint32_t i = 0; i < 3; ++i) {
        const StgPlace* p = copy.places[i];
        EXPECT_EQ(p->index, i);
        EXPECT_EQ(p->name, source->places[i]->name);
        EXPECT_EQ(p->tokens, source->places[i]->tokens);
        expect_same_indices(p->preset, source->places[i]->preset);
        expect_same_indices(p->postset, source->places[i]->postset);
        // Looking the neighbour up by its own index and getting the same pointer back proves that
        // it belongs to the copy; equal indices alone would also hold for a pointer into the
        // source.
        for (auto* t : p->preset)
            EXPECT_EQ(copy.transitions[t->index], t);
        for (auto* t : p->postset)
            EXPECT_EQ(copy.transitions[t->index], t);

        const StgTransition* t = copy.transitions[i];
        EXPECT_EQ(t->name, source->transitions[i]->name);
        EXPECT_EQ(t->sign, source->transitions[i]->sign);
        expect_same_indices(t->preset, source->transitions[i]->preset);
        expect_same_indices(t->postset, source->transitions[i]->postset);
        for (auto* q : t->preset)
            EXPECT_EQ(copy.places[q->index], q);
        for (auto* q : t->postset)
            EXPECT_EQ(copy.places[q->index], q);
        EXPECT_EQ(copy.signals[t->signal->index], t->signal);
        EXPECT_EQ(t->signal->index, source->transitions[i]->signal->index);
        EXPECT_FALSE(source_nodes.count(t->signal));

        EXPECT_EQ(copy.signals[i]->name, source->signals[i]->name);
        EXPECT_EQ(copy.signals[i]->kind, source->signals[i]->kind);
    }
    source.reset();  // the copy must survive its source
    // These reads follow signal and arc pointers, so one left pointing into the source would touch
    // freed memory.
    EXPECT_EQ(copy.transitions[2]->signal->name, "d");
    EXPECT_TRUE(transition_is_dummy(copy.transitions[2]));
    EXPECT_EQ(copy.places[1]->postset[1]->postset[0]->name, "p2");
}

TEST(StgNet, MoveAndSwapHandOverEverything)
{
    StgNet a;
    build_cycle(a);
    StgNet b(std::move(a));
    EXPECT_TRUE(a.places.empty() && a.transitions.empty() && a.signals.empty());
    EXPECT_EQ(a.outputs_begin + a.internals_begin + a.dummies_begin, 0u);
    EXPECT_EQ(b.places.size(), 3u);
    EXPECT_EQ(b.dummies_begin, 2u);

    StgNet c;
    add_signal(c, "x", SIGNAL_INPUT);
    c.sort_signals();
    // c was sorted with one input, so its outputs_begin of 1 must travel to b along with the
    // signal.
    c.swap(b);
    EXPECT_EQ(c.places.size(), 3u);
    EXPECT_EQ(b.signals.size(), 1u);
    EXPECT_EQ(b.outputs_begin, 1u);

    // b still holds x here; it must be replaced by the three signals of c, not joined by them.
    b.move_from(c);
    EXPECT_EQ(b.signals.size(), 3u);
    EXPECT_TRUE(c.signals.empty());
}

TEST(StgNet, SortArcsByIndex)
{
    StgNet net;
    Signal* s = add_signal(net, "s", SIGNAL_INPUT);
    StgPlace* p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = fixture::add_stg_place(net, fixture::numbered("p", i));
    StgTransition* t[2] = {fixture::add_stg_transition(net, "s+", s, SIGN_PLUS),
                           fixture::add_stg_transition(net, "s-", s, SIGN_MINUS)};
    // The preset of t[1] starts as p2, p0 and the postset of p[2] as t1, t0, so both are out of
    // order until the sorts below.
    connect_place_to_transition(p[2], t[1]);
    connect_place_to_transition(p[0], t[1]);
    connect_place_to_transition(p[2], t[0]);
    connect_stg_transition_to_place(t[1], p[1]);
    connect_stg_transition_to_place(t[0], p[1]);
    sort_place_arcs(net);
    sort_stg_transition_arcs(net);
    EXPECT_EQ(t[1]->preset[0], p[0]);
    EXPECT_EQ(t[1]->preset[1], p[2]);
    EXPECT_EQ(p[2]->postset[0], t[0]);
    EXPECT_EQ(p[1]->preset[0], t[0]);
}

TEST(PetriNet, CopyRebuildsArcsByIndex)
{
    auto source = std::make_unique<PetriNet>();
    Place* p = new Place;
    p->name = "p";
    p->tokens = 2;
    add_place(*source, p);
    Transition* t = new Transition;
    t->name = "t";
    add_transition(*source, t);
    connect_place_to_transition(p, t);
    connect_transition_to_place(t, p);
    PetriNet copy;
    copy.copy_from(*source);
    source.reset();
    ASSERT_EQ(copy.places.size(), 1u);
    EXPECT_EQ(copy.places[0]->tokens, 2u);
    EXPECT_EQ(copy.places[0]->postset[0], copy.transitions[0]);
    EXPECT_EQ(copy.transitions[0]->postset[0], copy.places[0]);
    EXPECT_EQ(copy.transitions[0]->preset[0]->name, "p");
}

TEST(StgNet, LegacySignalPrefix)
{
    // In these cases a match needs O, I, i or d in exactly that case, directly followed by a dot;
    // nothing has to come after it, as "i." shows.
    const std::pair<const char*, bool> cases[] = {
        {"O.a", true},  {"I.x", true}, {"i.", true}, {"d.d1", true}, {"o.a", false},
        {"D.a", false}, {"O", false},  {"", false},  {"Oa.", false}, {"x.a", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(has_signal_prefix(name), expected) << name;
}

TEST(StgNet, NewRecordsStartOutsideAnyContainer)
{
    StgTransition t;
    EXPECT_EQ(t.index, kNoIndex);
    EXPECT_EQ(t.signal, nullptr);
    EXPECT_EQ(t.sign, SIGN_TOGGLE);
    Signal s("a", SIGNAL_OUTPUT);
    EXPECT_EQ(s.index, kNoIndex);
    EXPECT_EQ(s.initial_value, VALUE_UNKNOWN);
}

}  // namespace

namespace {

// The entries of a borrowed array as indices, after each way it can change.
TEST(NodeArray, BorrowedStorageIsNeverWrittenPastItsEntriesNorFreed)
{
    Node n[8] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};
    Node* storage[4] = {&n[0], &n[1], &n[2], nullptr};  // the last slot must stay untouched
    struct Case {
        const char* name;
        // Receives the array under test and the pool n, so x[5] in a case is the node with index
        // 5.
        void (*change)(NodeArray<Node>&, Node*);
        std::vector<uint32_t> expected;
    };
    // The array knows of three entries, so append and insert must move to storage of their own
    // even though a fourth slot exists. A reserve below the current size leaves the entries as
    // they are.
    const Case cases[] = {
        {"append", [](NodeArray<Node>& a, Node* x) { a.append(&x[5]); }, {0, 1, 2, 5}},
        {"insert",
         [](NodeArray<Node>& a, Node* x) { node_array_insert_at(a, 1, &x[6]); },
         {0, 6, 1, 2}},
        {"reserve",
         [](NodeArray<Node>& a, Node* x) {
             a.reserve(10);
             a.append(&x[7]);
         },
         {0, 1, 2, 7}},
        {"small reserve", [](NodeArray<Node>& a, Node*) { a.reserve(2); }, {0, 1, 2}},
        {"erase", [](NodeArray<Node>& a, Node*) { node_array_erase_range(a, 0, 2); }, {2}},
        {"clear and append",
         [](NodeArray<Node>& a, Node* x) {
             a.clear();
             a.append(&x[4]);
         },
         {4}},
        {"copy",
         [](NodeArray<Node>& a, Node*) {
             NodeArray<Node> b(a);
             a = b;
         },
         {0, 1, 2}},
        {"move",
         [](NodeArray<Node>& a, Node*) {
             NodeArray<Node> b(std::move(a));
             a = std::move(b);
         },
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case, because an erase in place may have shifted the pointers inside
        // storage.
        storage[0] = &n[0];
        storage[1] = &n[1];
        storage[2] = &n[2];
        NodeArray<Node> a;
        a.use_storage(storage, 3);
        EXPECT_TRUE(a.borrowed());
        c.change(a, n);
        EXPECT_EQ(indices(a), c.expected);
        EXPECT_EQ(storage[3], nullptr);
    }
}

// A net whose records come from its blocks and from `new`, with records of
// both kinds destroyed before the net: the leak checker and the address
// checker judge the frees.
TEST(StgNet, RecordsOfBothOriginsCanBeDestroyedAndCopied)
{
    StgNet net;
    net.signals.push_back(new Signal("a", SIGNAL_OUTPUT));
    net.sort_signals();
    // Every third place and every fifth transition comes from new, the rest from the net. As the
    // keepers below are every second place and every third transition, both origins occur among
    // the kept and among the destroyed records.
    for (int i = 0; i < 300; ++i) {
        StgPlace* p = i % 3 == 0 ? new StgPlace : net.make_place();
        // Too long for the inline buffer of the common std::string implementations, so a
        // destructor that is not run shows up as a leak.
        p->name = fixture::numbered("a_place_with_a_long_name_", i);
        add_place(net, p);
        StgTransition* t = i % 5 == 0 ? new StgTransition : net.make_transition();
        t->name = fixture::numbered("a+/", i);
        t->signal = net.signals[0];
        add_transition(net, t);
    }
    for (int i = 0; i < 300; ++i) {
        // One slot of the net's own storage is lent to the postset, which therefore must not free
        // it. Only the transition's end of this arc is recorded; the place's preset stays empty.
        StgPlace** ends = net.arc_storage<StgPlace>(1);
        ends[0] = net.places[i];
        net.transitions[i]->postset.use_storage(ends, 1);
        connect_place_to_transition(net.places[i], net.transitions[(i + 1) % 300]);
    }
    // Keep every second place and every third transition.
    std::vector<StgPlace*> places;
    // The index is read before the record is destroyed. The array is emptied further down, so that
    // no dangling entry is left when the net is used again.
    for (StgPlace* p : net.places)
        if (p->index % 2 == 0)
            places.push_back(p);
        else
            net.destroy_place(p);
    std::vector<StgTransition*> transitions;
    for (StgTransition* t : net.transitions)
        if (t->index % 3 == 0)
            transitions.push_back(t);
        else
            net.destroy_transition(t);
    // The survivors' arcs still name destroyed neighbours and have to go before new arcs are made.
    for (StgPlace* p : places)
        p->preset.clear(), p->postset.clear();
    for (StgTransition* t : transitions)
        t->preset.clear(), t->postset.clear();
    // Emptied and refilled so that the survivors get consecutive indices: place 8 becomes 4, and
    // so does transition 12.
    net.places.clear();
    net.transitions.clear();
    for (StgPlace* p : places)
        add_place(net, p);
    for (StgTransition* t : transitions)
        add_transition(net, t);
    for (size_t i = 0; i < transitions.size(); ++i)
        connect_stg_transition_to_place(transitions[i], places[i]);

    // Copied before the move, which empties net. Both results are destroyed at the end of the
    // test, so a record shared by them would be freed twice.
    StgNet copy;
    copy.copy_from(net);
    StgNet moved(std::move(net));
    ASSERT_EQ(copy.places.size(), 150u);
    ASSERT_EQ(moved.transitions.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(copy.transitions[i]->name, fixture::numbered("a+/", 3 * i));
        EXPECT_EQ(moved.transitions[i]->postset[0]->name,
                  fixture::numbered("a_place_with_a_long_name_", 2 * i));
        EXPECT_EQ(copy.places[i]->preset[0], copy.transitions[i]);
    }
}

}  // namespace
