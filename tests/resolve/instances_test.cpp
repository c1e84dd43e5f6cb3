// Instances of insertions and reductions against brute force over the
// configurations of a small unfolded STG with cut-offs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "check/stg_event_sets.h"
#include "cycle_stgs.h"
#include "model/configuration.h"
#include "resolve/instance_search.h"
#include "resolve/reduction_instances.h"
#include "resolve/transformation_text.h"
#include "unfold/stg_builder.h"

namespace {

using cycle_stgs::kThreeBranches;

// Shared fixture: it unfolds the STG text into a prefix and lists the configurations that the
// brute-force expectations walk. The net is local to the constructor and gone once it returns, so
// the tests take transitions and places from `prefix`, whose records the search also works on.
struct Unfolded {
    StgPrefix prefix;
    std::vector<StgEvents> configurations;

    explicit Unfolded(const char* text)
    {
        std::unique_ptr<StgNet> net = unfold_test::build_stg(text);
        PrefixUnfolder unfolder(*net, unfold_test::options(1));
        prefix = unfolder.run_all();
        // Must follow `run_all`, since the configurations are enumerated from the events of the
        // finished prefix.
        configurations = cutoff_free_configurations(prefix);
    }

    // An unknown name is recorded as a non-fatal failure and yields null, because gtest's fatal
    // assertions need a function returning void. The calling test therefore goes on with the null
    // pointer.
    StgTransition* transition(const char* name) const
    {
        for (StgTransition* t : prefix.transitions)
            if (t->name == name)
                return t;
        ADD_FAILURE() << name;
        return nullptr;
    }
};

using IdSet = std::vector<uint32_t>;

// Sorting makes two node lists comparable whatever order the search or the brute force collected
// them in. Duplicates are kept, so a node listed twice still shows up as a difference.
template <class List>
IdSet ids(const List& nodes)
{
    IdSet out;
    for (const auto* n : nodes)
        out.push_back(n->index);
    std::sort(out.begin(), out.end());
    return out;
}

// Every non-empty subset of the list, in ascending order.
std::vector<std::vector<StgPlace*>> subsets(const NodeArray<StgPlace>& places)
{
    std::vector<std::vector<StgPlace*>> out;
    // Bit i of the mask selects `places[i]`, and starting at 1 skips the empty subset. Three
    // places give masks 1 to 7; mask 5 (binary 101) yields the places at positions 0 and 2. The
    // shift limits this to presets of fewer than 32 places.
    for (uint32_t mask = 1; mask < (1u << places.size); ++mask) {
        out.emplace_back();
        for (uint32_t i = 0; i < places.size; ++i)
            if (mask & (1u << i))
                out.back().push_back(places[i]);
    }
    return out;
}

// The definition of the instances of an insertion before t.
std::set<IdSet> expected_before(const Unfolded& u, const SignalInsertion& k)
{
    std::set<IdSet> out;
    // A single place is tested first, so it takes this branch even when it is the whole preset.
    // Each condition of the place then counts, consumed or not, provided it is initial or its
    // producer is not a cut-off.
    if (k.places.size() == 1) {
        for (const StgCondition* c : u.prefix.conditions)
            if (c->place == k.places[0] &&
                (c->producer == nullptr || !c->producer->cutoff.is_cutoff()))
                out.insert({c->index});
    } else if (k.places.size() == k.t->preset.size) {
        // With the whole preset, each event of t gives the conditions it consumes. Cut-off events
        // are included here, unlike producers in the branch above.
        for (const StgEvent* e : u.prefix.events)
            if (e->transition == k.t)
                out.insert(ids(e->preset));
    } else {
        // A proper subset of several places has no single event to stand for it, so its conditions
        // are looked for together in the cut of each configuration. Many configurations share the
        // same conditions; the set merges them.
        for (const StgEvents& c : u.configurations) {
            std::vector<StgCondition*> cut = stg_configuration_cut(u.prefix, c);
            std::vector<StgCondition*> taken;
            for (const StgPlace* p : k.places)
                for (StgCondition* x : cut)
                    if (x->place == p)
                        taken.push_back(x);
            // Comparing sizes means "one condition for each place" only as long as no cut holds
            // two conditions of the same place.
            if (taken.size() == k.places.size())
                out.insert(ids(taken));
        }
    }
    return out;
}

TEST(InsertionInstances, BeforeInstancesOfEveryPresetSubsetMatchTheDefinition)
{
    Unfolded u(kThreeBranches);
    std::vector<SignalInsertion> keys;
    for (StgTransition* t : u.prefix.transitions)
        for (auto& places : subsets(t->preset))
            keys.push_back(SignalInsertion::before(t, places));
    // The pointers go into `keys`, and the instances are later compared against `&keys[i]`, so
    // `keys` must not grow from here on.
    std::vector<const SignalInsertion*> pointers;
    for (const SignalInsertion& k : keys)
        pointers.push_back(&k);
    uint32_t encodings = 0;
    std::vector<InsertionInstanceList> lists = report_instances(pointers, u.prefix, &encodings);
    // All the keys are handed over in one call and must share a single encoding, not cost one
    // each.
    EXPECT_EQ(encodings, 1u);
    size_t searched = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::set<IdSet> found;
        for (const InsertionInstance& instance : lists[i]) {
            EXPECT_EQ(instance.insertion, &keys[i]);
            // A failed insert means that the same set of conditions was reported twice, which the
            // comparison of sets below could not reveal.
            EXPECT_TRUE(found.insert(ids(instance.conditions)).second) << instance_text(instance);
        }
        EXPECT_EQ(found, expected_before(u, keys[i])) << insertion_text(keys[i]);
        // Strict order between neighbours checks both that the list is sorted and that it has no
        // equal entries.
        for (size_t j = 1; j < lists[i].size(); ++j)
            EXPECT_TRUE(InsertionInstance::less(lists[i][j - 1], lists[i][j]));
        // Counts the keys that reach the cut-based branch of `expected_before`. A preset of three
        // places gives seven keys: three single places, three pairs and the whole; only the pairs
        // count.
        searched +=
            keys[i].places.size() > 1 && keys[i].places.size() < keys[i].t->preset.size ? 1 : 0;
    }
    EXPECT_EQ(searched, 3u);  // the proper two-place subsets of a-'s preset

    // d- is a cut-off (its state is that of c-), so p5 and p7 lie together
    // once; a- (a cut-off) still gives the instance of its whole preset.
    StgTransition* a_minus = u.transition("a-");
    SignalInsertion two =
        SignalInsertion::before(a_minus, {a_minus->preset[0], a_minus->preset[1]});
    InstanceSearch search(u.prefix);
    EXPECT_EQ(search.before_instances(two).size(), 1u);
    SignalInsertion whole =
        SignalInsertion::before(a_minus, {a_minus->preset.begin(), a_minus->preset.end()});
    InsertionInstanceList of_whole = search.before_instances(whole);
    ASSERT_EQ(of_whole.size(), 1u);
    EXPECT_TRUE(of_whole[0].conditions[0]->consumers[0]->cutoff.is_cutoff());
}

TEST(InsertionInstances, AfterAndConcurrentInstances)
{
    Unfolded u(kThreeBranches);
    InstanceSearch search(u.prefix);
    StgTransition* a_minus = u.transition("a-");
    StgTransition* c_minus = u.transition("c-");
    // The one event of a- is a cut-off, and an insertion after a transition gets no instance from
    // a cut-off event.
    EXPECT_TRUE(
        search.after_instances(SignalInsertion::after(a_minus, {a_minus->postset[0]})).empty());
    InsertionInstanceList after =
        search.after_instances(SignalInsertion::after(c_minus, {c_minus->postset[0]}));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].base_event->transition, c_minus);

    SignalInsertion marked = SignalInsertion::concurrent(c_minus, true, a_minus);
    std::vector<const SignalInsertion*> keys = {&marked};
    InsertionInstanceList list = report_instances(keys, u.prefix)[0];
    // The marked source adds an instance without a base event, sorted first, to the one based on
    // the c- event.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].base_event, nullptr);
    EXPECT_EQ(instance_text(list[0]), "Instance of c- -||*-> a-: INITIAL");
    EXPECT_EQ(list[1].base_event, after[0].base_event);
    // Unmarked, there is no initial instance, and the cut-off a- supplies no base event, so
    // nothing remains.
    SignalInsertion unmarked = SignalInsertion::concurrent(a_minus, false, c_minus);
    EXPECT_TRUE(search.concurrent_instances(unmarked).empty());
}

// The definition of the instances of a general insertion: the maximal
// events of a configuration without cut-offs, all of source transitions,
// with a maximal event of every unmarked source and of all or none of the
// marked ones (none only when no target event occurs).
std::set<IdSet> expected_general(const Unfolded& u, const SignalInsertion& k)
{
    auto is_source = [&](const StgTransition* t) {
        return std::find(k.sources.begin(), k.sources.end(), t) != k.sources.end();
    };
    std::set<IdSet> out;
    for (const StgEvents& c : u.configurations) {
        StgEvents maximal;
        for (StgEvent* e : c) {
            // An event is maximal when no event of the same configuration consumes from its
            // postset; consumers outside `c` do not matter.
            bool followed = false;
            for (const StgCondition* x : e->postset)
                for (const StgEvent* y : x->consumers)
                    followed = followed || contains(c, y);
            if (!followed)
                maximal.push_back(e);
        }
        bool ok = std::all_of(maximal.begin(), maximal.end(),
                              [&](const StgEvent* e) { return is_source(e->transition); });
        bool marked_all = true, marked_none = true;
        for (size_t i = 0; i < k.sources.size() && ok; ++i) {
            bool has = std::any_of(maximal.begin(), maximal.end(), [&](const StgEvent* e) {
                return e->transition == k.sources[i];
            });
            // An unmarked source must have a maximal event. Marked ones only clear flags: with b+,
            // c+, e+ and c+ marked, {b+, c+, e+} passes through `marked_all`, while {b+, e+}
            // passes only if c- has not occurred. Without marked sources both flags stay true and
            // the target is irrelevant.
            if (!k.marks.test(static_cast<uint32_t>(i)))
                ok = has;
            else
                (has ? marked_none : marked_all) = false;
        }
        bool target_occurs = std::any_of(c.begin(), c.end(), [&](const StgEvent* e) {
            return std::find(k.targets.begin(), k.targets.end(), e->transition) != k.targets.end();
        });
        // The empty configuration has no maximal events, so it passes only when every source is
        // marked, and then contributes the empty set.
        if (ok && (marked_all || (marked_none && !target_occurs)))
            out.insert(ids(maximal));
    }
    return out;
}

TEST(InsertionInstances, GeneralInstancesMatchTheDefinition)
{
    Unfolded u(kThreeBranches);
    auto t = [&](const char* name) { return u.transition(name); };
    auto sorted = [](std::vector<StgTransition*> v) {
        std::sort(v.begin(), v.end(), [](auto* x, auto* y) { return x->index < y->index; });
        return v;
    };
    std::vector<SignalInsertion> keys;
    struct Case {
        std::vector<const char*> sources;
        std::vector<int> marks;
        std::vector<const char*> targets;
    } cases[] = {
        {{"c-"}, {0}, {"a-"}},
        {{"b-", "c-"}, {0, 0}, {"a-"}},
        {{"b-", "c-", "d-", "e-"}, {0, 0, 0, 0}, {"a-"}},
        {{"b+", "c+", "e+"}, {0, 1, 0}, {"c-"}},
        {{"a+"}, {1}, {"b+"}},
        {{"a-"}, {1}, {"a+"}},
        {{"b-", "e-"}, {1, 1}, {"a-"}},
    };
    for (const Case& c : cases) {
        std::vector<StgTransition*> sources, targets;
        for (const char* n : c.sources)
            sources.push_back(t(n));
        for (const char* n : c.targets)
            targets.push_back(t(n));
        // The mark bits follow the sources in index order.
        std::vector<std::pair<StgTransition*, int>> paired;
        // Each mark travels with its source through the sort, since `expected_general` reads bit i
        // as the mark of `sources[i]`. If c+ had the lowest index among b+, c+ and e+, its mark
        // would move from position 1 to bit 0.
        for (size_t i = 0; i < sources.size(); ++i)
            paired.emplace_back(sources[i], c.marks[i]);
        std::sort(paired.begin(), paired.end(),
                  [](auto& x, auto& y) { return x.first->index < y.first->index; });
        BitVector bits(static_cast<uint32_t>(paired.size()));
        for (size_t i = 0; i < paired.size(); ++i) {
            sources[i] = paired[i].first;
            if (paired[i].second)
                bits.set(static_cast<uint32_t>(i));
        }
        keys.push_back(SignalInsertion::general(sources, bits, sorted(targets)));
    }
    std::vector<const SignalInsertion*> pointers;
    for (const SignalInsertion& k : keys)
        pointers.push_back(&k);
    uint32_t encodings = 0;
    std::vector<InsertionInstanceList> lists = report_instances(pointers, u.prefix, &encodings);
    EXPECT_EQ(encodings, 1u);
    for (size_t i = 0; i < keys.size(); ++i) {
        std::set<IdSet> found;
        for (const InsertionInstance& instance : lists[i])
            EXPECT_TRUE(found.insert(ids(instance.source_events)).second)
                << instance_text(instance);
        EXPECT_EQ(found, expected_general(u, keys[i])) << insertion_text(keys[i]);
    }
    // One unmarked source with one event: exactly {e}.
    ASSERT_EQ(lists[0].size(), 1u);
    // The fixed positions 0 and 4 here and below refer to rows of the case table, so a row
    // inserted ahead of them shifts what is checked.
    EXPECT_EQ(lists[0][0].source_events.size(), 1u);
    // A marked source adds the empty occurrence.
    EXPECT_TRUE(lists[4][0].source_events.empty());
}

TEST(ReductionInstances, SourceEventsConcurrentWithEachTargetEvent)
{
    Unfolded u(kThreeBranches);
    auto t = [&](const char* name) { return u.transition(name); };
    ConcurrencyReduction to_c{{t("b+"), t("e-")}, false, t("c-")};
    ConcurrencyReduction to_c_again{{t("b-")}, true, t("c-")};
    ConcurrencyReduction ordered{{t("a+")}, false, t("b-")};
    std::vector<const ConcurrencyReduction*> keys = {&to_c_again, &to_c, &ordered};
    // The result lists line up with the sorted keys, so everything below goes by `keys[i]`, and
    // `ordered` has to be found again by its address.
    std::sort(keys.begin(), keys.end(),
              [](auto* x, auto* y) { return ConcurrencyReduction::less(*x, *y); });
    std::vector<ReductionInstanceList> lists = compute_reduction_instances(keys, u.prefix);
    for (size_t i = 0; i < keys.size(); ++i) {
        // Brute force: a source event is concurrent with the target event
        // when neither lies in the other's past and some configuration holds
        // both.
        ReductionInstanceList expected;
        for (StgEvent* e : u.prefix.events) {
            if (e->transition != keys[i]->target)
                continue;
            ReductionInstance r{keys[i], {}, e};
            for (StgEvent* x : u.prefix.events) {
                if (std::find(keys[i]->sources.begin(), keys[i]->sources.end(), x->transition) ==
                    keys[i]->sources.end())
                    continue;
                // Each local set holds an event with its past, so the union is closed under
                // causes. If it is also free of conflict, it is itself a configuration holding
                // both events.
                StgEvents both = union_of(local_events(e), local_events(x));
                if (!contains(local_events(e), x) && !contains(local_events(x), e) &&
                    conflict_free(both))
                    r.concurrent_events.push_back(x);
            }
            // A target event without any concurrent source event forms no instance. The rest stay
            // in prefix event order, which the comparison by position relies on.
            if (!r.concurrent_events.empty())
                expected.push_back(r);
        }
        ASSERT_EQ(lists[i].size(), expected.size()) << reduction_to_string(*keys[i]);
        for (size_t j = 0; j < expected.size(); ++j) {
            EXPECT_EQ(lists[i][j].reduction, keys[i]);
            EXPECT_EQ(lists[i][j].target_event, expected[j].target_event);
            EXPECT_EQ(ids(lists[i][j].concurrent_events), ids(expected[j].concurrent_events));
        }
    }
    // a+ precedes every b-.
    size_t at = std::find(keys.begin(), keys.end(), &ordered) - keys.begin();
    EXPECT_TRUE(lists[at].empty());
}

}  // namespace

namespace {

// In debug builds each call must abort. With NDEBUG, EXPECT_DEBUG_DEATH merely runs the statement,
// so the inner expectation then checks that the out-of-range index gives an empty list.
TEST(InsertionInstancesDeathTest, RecordOutsideTheNetIsNeverRead)
{
    Unfolded u(kThreeBranches);
    StgTransition stranger;
    stranger.index = 999;
    StgPlace nowhere;
    nowhere.index = 999;
    SignalInsertion after = SignalInsertion::after(&stranger, {});
    SignalInsertion before = SignalInsertion::before(u.transition("a-"), {&nowhere});
    InstanceSearch search(u.prefix);
    EXPECT_DEBUG_DEATH(EXPECT_TRUE(search.after_instances(after).empty()), "");
    EXPECT_DEBUG_DEATH(EXPECT_TRUE(search.before_instances(before).empty()), "");
}

}  // namespace
