// Signal insertions applied in place: the edited prefix keeps its list
// invariants, passes the consistency check, and equals a fresh unfolding
// of the edited STG node for node (nodes named by their histories).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "model/stg_check.h"
#include "record_net.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/insertion_apply.h"
#include "resolve/prefix_edit.h"
#include "resolve_options.h"
#include "unfold/stg_builder.h"

namespace {

// a- closes the cycle and is a cut-off.
const char* kStg = R"(
a+: p0 -> p1 p2 p8
b+: p1 -> p3
b-: p3 -> p5
c+: p2 -> p4
d+: p2 -> p6
c-: p4 -> p7
d-: p6 -> p7
e+: p8 -> p9
e-: p9 -> p10
a-: p5 p7 p10 -> p0
marking: p0
)";

StgPrefix unfold(const StgNet& net)
{
    StgNet copy;
    copy.copy_from(net);
    PrefixUnfolder unfolder(copy, unfold_test::options(1));
    return unfolder.run_all();
}

template <class List>
bool sorted_strictly(const List& list)
{
    return std::adjacent_find(list.begin(), list.end(),
                              [](const auto* a, const auto* b) { return a->index >= b->index; }) == list.end();
}

template <class List>
bool contains(const List& list, const void* node)
{
    return std::find(list.begin(), list.end(), node) != list.end();
}

void expect_invariants(const StgPrefix& prefix)
{
    for (size_t i = 0; i < prefix.places.size(); ++i) {
        const StgPlace* p = prefix.places[i];
        EXPECT_EQ(p->index, i);
        EXPECT_TRUE(sorted_strictly(p->preset) && sorted_strictly(p->postset)) << p->name;
        for (const StgTransition* t : p->preset)
            EXPECT_TRUE(contains(t->postset, p)) << p->name;
        for (const StgTransition* t : p->postset)
            EXPECT_TRUE(contains(t->preset, p)) << p->name;
    }
    for (size_t i = 0; i < prefix.transitions.size(); ++i) {
        const StgTransition* t = prefix.transitions[i];
        EXPECT_EQ(t->index, i);
        EXPECT_TRUE(sorted_strictly(t->preset) && sorted_strictly(t->postset)) << t->name;
    }
    for (size_t i = 0; i < prefix.signals.size(); ++i)
        EXPECT_EQ(prefix.signals[i]->index, i);
    bool initial = true;
    for (size_t i = 0; i < prefix.conditions.size(); ++i) {
        const StgCondition* c = prefix.conditions[i];
        EXPECT_EQ(c->index, i);
        if (c->producer != nullptr)
            initial = false;
        else
            EXPECT_TRUE(initial) << "initial condition " << i << " after a produced one";
        EXPECT_TRUE(sorted_strictly(c->consumers));
        if (c->producer != nullptr)
            EXPECT_TRUE(contains(c->producer->postset, c));
        for (const StgEvent* e : c->consumers)
            EXPECT_TRUE(contains(e->preset, c));
    }
    for (size_t i = 0; i < prefix.events.size(); ++i) {
        const StgEvent* e = prefix.events[i];
        EXPECT_EQ(e->index, i);
        EXPECT_TRUE(sorted_strictly(e->preset) && sorted_strictly(e->postset)) << i;
        for (const StgCondition* c : e->preset) {
            EXPECT_TRUE(contains(c->consumers, e));
            EXPECT_TRUE(contains(e->transition->preset, c->place));
            if (c->producer != nullptr)
                EXPECT_LT(c->producer->index, e->index);
        }
        for (const StgCondition* c : e->postset) {
            EXPECT_EQ(c->producer, e);
            EXPECT_TRUE(contains(e->transition->postset, c->place));
        }
        EXPECT_EQ(e->preset.size, e->transition->preset.size) << e->transition->name;
        EXPECT_EQ(e->postset.size, e->transition->postset.size) << e->transition->name;
    }
}

// Each node named by its history; the multiset of names of a prefix.
struct Canon {
    std::map<const StgCondition*, std::string> cnames;
    std::map<const StgEvent*, std::string> enames;

    const std::string& event(const StgEvent* e)
    {
        auto it = enames.find(e);
        if (it != enames.end())
            return it->second;
        std::vector<std::string> pre;
        for (const StgCondition* c : e->preset)
            pre.push_back(condition(c));
        std::sort(pre.begin(), pre.end());
        std::string s = e->transition->name + "(";
        for (const std::string& x : pre)
            s += x + ";";
        return enames[e] = s + ")";
    }
    const std::string& condition(const StgCondition* c)
    {
        auto it = cnames.find(c);
        if (it != cnames.end())
            return it->second;
        return cnames[c] = c->place->name + "@" + (c->producer ? event(c->producer) : "");
    }
};

std::multiset<std::string> canon_text(const StgPrefix& prefix)
{
    Canon canon;
    std::multiset<std::string> out;
    for (const StgEvent* e : prefix.events)
        out.insert((e->cutoff.is_cutoff() ? "cutoff " : "event ") + canon.event(e));
    for (const StgCondition* c : prefix.conditions)
        out.insert("condition " + canon.condition(c));
    return out;
}

// Marked places and flipped signals after a configuration.
std::pair<std::vector<std::string>, std::vector<std::string>> state_after(const StgPrefix& prefix,
                                                                          std::vector<StgEvent*> events)
{
    std::unordered_set<StgEvent*> set = causal_closure(events);
    std::vector<std::string> marked, flipped;
    for (const StgCondition* c : stg_configuration_cut(prefix, events))
        marked.push_back(c->place->name);
    std::map<std::string, int> parity;
    for (const StgEvent* e : events)
        parity[e->transition->signal->name] ^= 1;
    for (auto& [name, bit] : parity)
        if (bit)
            flipped.push_back(name);
    std::sort(marked.begin(), marked.end());
    return {marked, flipped};
}

// Every cut-off reaches the state of its correspondents.
void expect_cutoffs_sound(const StgPrefix& prefix)
{
    for (StgEvent* f : prefix.events) {
        if (!f->cutoff.is_cutoff() || f->cutoff.state() == CUTOFF_UNKNOWN)
            continue;
        EXPECT_EQ(state_after(prefix, {f}), state_after(prefix, cutoff_correspondents(f->cutoff)))
            << "cut-off " << f->index;
    }
}

StgTransition* named(const StgNet& net, const std::string& name)
{
    for (StgTransition* t : net.transitions)
        if (t->name == name)
            return t;
    ADD_FAILURE() << name;
    return nullptr;
}

std::vector<StgPlace*> places_named(const StgNet& net, std::initializer_list<const char*> names)
{
    std::vector<StgPlace*> out;
    for (const char* n : names)
        for (StgPlace* p : net.places)
            if (p->name == n)
                out.push_back(p);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->index < b->index; });
    return out;
}

using MakeRecords = std::vector<SignalInsertion> (*)(const StgNet&);

struct Case {
    const char* name;
    MakeRecords records;
    const char* rising;   // name of the first record's transition
    const char* falling;  // of the second
};

const Case kCases[] = {
    {"before, part of a preset and a whole one",
     [](const StgNet& n) {
         return std::vector<SignalInsertion>{SignalInsertion::before(named(n, "b+"), places_named(n, {"p1"})),
                                             SignalInsertion::before(named(n, "a-"), places_named(n, {"p5"}))};
     },
     "csc+", "csc-"},
    {"after, in sequence",
     [](const StgNet& n) {
         return std::vector<SignalInsertion>{SignalInsertion::after(named(n, "b+"), places_named(n, {"p3"})),
                                             SignalInsertion::after(named(n, "b-"), places_named(n, {"p5"}))};
     },
     "csc+", "csc-"},
    {"concurrent, marked after the cut-off transition",
     [](const StgNet& n) {
         return std::vector<SignalInsertion>{SignalInsertion::concurrent(named(n, "a-"), true, named(n, "b+")),
                                             SignalInsertion::concurrent(named(n, "b+"), false, named(n, "a-"))};
     },
     "csc+", "csc-"},
    {"general, a marked source and two targets",
     [](const StgNet& n) {
         BitVector marks(1);
         marks.set(0);
         return std::vector<SignalInsertion>{
             SignalInsertion::general({named(n, "a-")}, marks, {named(n, "b+"), named(n, "e+")}),
             SignalInsertion::before(named(n, "a-"), places_named(n, {"p5"}))};
     },
     "csc+", "csc-"},
};

TEST(InsertionApply, EditedPrefixEqualsAFreshUnfoldingForEveryKind)
{
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<StgNet> net = unfold_test::build_stg(kStg);
        StgPrefix prefix = unfold(*net);
        ASSERT_TRUE(check_stg(prefix));
        EncodingResolutionTask task(prefix, resolve_options());
        ResolutionSolution solution(resolve_options());
        for (SignalInsertion& r : k.records(prefix))
            solution.add_insertion(r);
        task.apply_transformation(solution);
        ASSERT_EQ(task.applied_insertions, std::vector<std::string>{"csc"});
        Signal* csc = find_signal(prefix, "csc");
        ASSERT_NE(csc, nullptr);
        EXPECT_EQ(csc->kind, SIGNAL_INTERNAL);
        EXPECT_EQ(csc->initial_value, VALUE_0);
        StgTransition* rising = named(prefix, k.rising);
        StgTransition* falling = named(prefix, k.falling);
        ASSERT_TRUE(rising != nullptr && falling != nullptr);
        EXPECT_EQ(rising->sign, SIGN_PLUS);
        EXPECT_EQ(falling->sign, SIGN_MINUS);
        expect_invariants(prefix);
        EXPECT_TRUE(check_stg(prefix));
        expect_cutoffs_sound(prefix);
        StgPrefix fresh = unfold(prefix);
        EXPECT_EQ(canon_text(prefix), canon_text(fresh));
    }
}

TEST(InsertionApply, NewNamesAreUniqueWhateverTheSignalKind)
{
    StgNet net;
    add_signal(net, "csc", SIGNAL_INPUT);
    net.sort_signals();
    fixture::add_stg_place(net, "<a,b>");
    EXPECT_EQ(add_signal_to_stg(net, "csc")->name, "csc1");
    EXPECT_EQ(add_signal_to_stg(net, "csc")->name, "csc2");
    EXPECT_EQ(add_place_to_stg(net, "<a,b>")->name, "<a,b>/1");
    EXPECT_EQ(add_place_to_stg(net, "<a,b>")->name, "<a,b>/2");
    EXPECT_EQ(add_transition_to_stg(net, "x+")->name, "x+");
    EXPECT_EQ(add_transition_to_stg(net, "x+")->name, "x+/1");
    for (size_t i = 0; i < net.places.size(); ++i)
        EXPECT_EQ(net.places[i]->index, i);
    for (size_t i = 0; i < net.signals.size(); ++i)
        EXPECT_EQ(net.signals[i]->index, i);
}

}  // namespace
