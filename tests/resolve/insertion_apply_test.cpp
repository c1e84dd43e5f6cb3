// Signal insertions applied in place: the edited prefix keeps its list
// invariants, passes the consistency check, and equals a fresh unfolding
// of the edited STG node for node (nodes named by their histories).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "cycle_stgs.h"
#include "formats/stderr_capture.h"
#include "model/stg_check.h"
#include "net_behaviour.h"
#include "record_net.h"
#include "resolve/encoding_resolution_task.h"
#include "runtime/exit_status.h"
#include "resolve/insertion_apply.h"
#include "resolve/prefix_edit.h"
#include "resolve_options.h"
#include "unfold/stg_builder.h"

namespace {

using cycle_stgs::kThreeBranches;
using cycle_stgs::kTwoModes;
using cycle_stgs::kTwoRounds;

// Only the net part is read, through the StgNet reference, so an edited prefix can be passed as
// well: its places, transitions and signals are unfolded from scratch, which gives the reference
// the edited prefix is compared with. The unfolder gets a copy, so the argument stays as it was.
StgPrefix unfold(const StgNet& net)
{
    StgNet copy;
    copy.copy_from(net);
    PrefixUnfolder unfolder(copy, unfold_test::options(1));
    return unfolder.run_all();
}

// adjacent_find looks for a neighbouring pair whose indices do not rise, so a duplicate fails as
// well as a wrong order: 2, 5, 5 is rejected. Lists with no or one element pass.
template <class List>
bool sorted_strictly(const List& list)
{
    return std::adjacent_find(list.begin(), list.end(), [](const auto* a, const auto* b) {
               return a->index >= b->index;
           }) == list.end();
}

// Compares node addresses, not names or indices, so a node of the same name in another prefix does
// not count. The void pointer lets one helper serve places, transitions, conditions and events.
template <class List>
bool contains(const List& list, const void* node)
{
    return std::find(list.begin(), list.end(), node) != list.end();
}

// Collects the structural rules an in-place edit must leave intact: an index equals the position
// in its list, arc lists rise by index, neighbours refer back to each other, and the events and
// conditions still match the net. The checks are EXPECTs, so one broken rule does not hide the
// others.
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
    // Initial conditions must form the head of the list. The flag drops at the first produced
    // condition, and an initial one after that fails: with producers none, none, e0, none, the
    // report is for condition 3.
    bool initial = true;
    for (size_t i = 0; i < prefix.conditions.size(); ++i) {
        const StgCondition* c = prefix.conditions[i];
        EXPECT_EQ(c->index, i);
        if (c->producer != nullptr)
            initial = false;
        else
            EXPECT_TRUE(initial) << "initial condition " << i << " after a produced one";
        EXPECT_TRUE(sorted_strictly(c->consumers));
        if (c->producer != nullptr) {
            EXPECT_TRUE(contains(c->producer->postset, c));
        }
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
            // Causes come before effects in the event list, so a walk in index order meets the
            // producer of a condition before its consumers. An event inserted in front of an
            // existing one must therefore also get the lower index.
            if (c->producer != nullptr) {
                EXPECT_LT(c->producer->index, e->index);
            }
        }
        for (const StgCondition* c : e->postset) {
            EXPECT_EQ(c->producer, e);
            EXPECT_TRUE(contains(e->transition->postset, c->place));
        }
        // Containment alone would accept an event that lacks an arc, for example one not
        // reconnected after its transition gained a place. Equal sizes rule that out, for cut-off
        // events too: they carry their full postset.
        EXPECT_EQ(e->preset.size, e->transition->preset.size) << e->transition->name;
        EXPECT_EQ(e->postset.size, e->transition->postset.size) << e->transition->name;
    }
}

// Each node named by its history; the multiset of names of a prefix.
struct Canon {
    // Both maps are caches for the mutual recursion of event() and condition(), so a shared
    // history is spelled out once per node. References into a std::map survive later insertions,
    // which is why the methods can return them while the recursion goes on adding entries.
    std::map<const StgCondition*, std::string> cnames;
    std::map<const StgEvent*, std::string> enames;

    // The name is the transition followed by the names of the consumed conditions. In
    // kThreeBranches the first a+ becomes "a+(p0@;)" and the b+ after it "b+(p1@a+(p0@;);)". The
    // recursion ends because each step goes back to a cause, down to the initial conditions.
    const std::string& event(const StgEvent* e)
    {
        auto it = enames.find(e);
        if (it != enames.end())
            return it->second;
        std::vector<std::string> pre;
        for (const StgCondition* c : e->preset)
            pre.push_back(condition(c));
        // Presets are ordered by index, and indices may differ between an edited and a fresh
        // prefix. Sorting the names makes the text depend on the history alone.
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
        // An initial condition has no producer and ends in a bare "@", which keeps it apart from a
        // later condition of the same place.
        return cnames[c] = c->place->name + "@" + (c->producer ? event(c->producer) : "");
    }
};

std::multiset<std::string> canon_text(const StgPrefix& prefix)
{
    // The cut-off mark is part of the text, so two prefixes agree only if the same histories are
    // cut-offs; the correspondents are not compared. A multiset is used so that an event present
    // twice with one history shows up as a difference.
    Canon canon;
    std::multiset<std::string> out;
    for (const StgEvent* e : prefix.events)
        out.insert((e->cutoff.is_cutoff() ? "cutoff " : "event ") + canon.event(e));
    for (const StgCondition* c : prefix.conditions)
        out.insert("condition " + canon.condition(c));
    return out;
}

// Marked places and flipped signals (dummies have no value) after a
// configuration.
std::pair<std::vector<std::string>, std::vector<std::string>> state_after(
    const StgPrefix& prefix, std::vector<StgEvent*> events)
{
    std::unordered_set<StgEvent*> set = causal_closure(events);
    std::vector<std::string> marked, flipped;
    for (const StgCondition* c : stg_configuration_cut(prefix, events))
        marked.push_back(c->place->name);
    // Signal values are kept relative to the initial state: each edge toggles a bit, and a signal
    // with an even number of edges leaves no entry. After a+ b+ a- only b is listed.
    std::map<std::string, int> parity;
    for (const StgEvent* e : events)
        if (e->transition->signal->kind != SIGNAL_DUMMY)
            parity[e->transition->signal->name] ^= 1;
    for (auto& [name, bit] : parity)
        if (bit)
            flipped.push_back(name);
    // The cut comes in the order of its conditions, so the place names need sorting before two
    // states can be compared. The flipped signals are already in name order, coming from a
    // std::map.
    std::sort(marked.begin(), marked.end());
    return {marked, flipped};
}

// Every cut-off reaches the state of its correspondents.
void expect_cutoffs_sound(const StgPrefix& prefix)
{
    for (StgEvent* f : prefix.events) {
        if (!f->cutoff.is_cutoff() || f->cutoff.state() == CUTOFF_UNKNOWN)
            continue;
        // Comparing the pairs checks the marking and the signal values together; two
        // configurations with equal markings but a different parity of some signal are not
        // accepted as equivalent.
        EXPECT_EQ(state_after(prefix, {f}), state_after(prefix, cutoff_correspondents(f->cutoff)))
            << "cut-off " << f->index;
    }
}

// The prefix up to which of two equivalent events is the cut-off: every
// event named by its transition and the state after its local
// configuration, every condition by its place and its producer's name;
// and the number of cut-offs.
std::pair<std::multiset<std::string>, size_t> state_canon_text(const StgPrefix& prefix)
{
    // The name forgets how the state was reached. In kTwoModes both c+ events become "c+[r | c
    // s]", so it makes no difference to the text which of them is the cut-off and which one is
    // continued by s-.
    std::map<const StgEvent*, std::string> names;
    for (StgEvent* e : prefix.events) {
        auto [marked, flipped] = state_after(prefix, {e});
        std::string name = e->transition->name + "[";
        for (const std::string& p : marked)
            name += p + " ";
        name += "|";
        for (const std::string& x : flipped)
            name += " " + x;
        names[e] = name + "]";
    }
    // The event texts do not say which events are cut-offs, so their number is returned beside
    // them; otherwise a lost cut-off mark would go unnoticed.
    std::multiset<std::string> out;
    size_t cutoffs = 0;
    for (const StgEvent* e : prefix.events) {
        out.insert("event " + names[e]);
        cutoffs += e->cutoff.is_cutoff() ? 1 : 0;
    }
    for (const StgCondition* c : prefix.conditions)
        out.insert("condition " + c->place->name + "@" + (c->producer ? names[c->producer] : ""));
    return {out, cutoffs};
}

// Records written as text, separated by ";": "before T P..", "after T
// P..", "concurrent U [marked] T", "general S.. -> D.." (a source ending
// in "*" is marked).
std::vector<SignalInsertion> parse_records(const StgNet& n, const std::string& text)
{
    // The records hold pointers to nodes of n, so n must be the very prefix that the insertion is
    // then applied to. Places, sources and targets are put in index order here, whatever their
    // order in the text.
    auto by_index = [](auto* a, auto* b) { return a->index < b->index; };
    std::vector<SignalInsertion> out;
    std::istringstream records(text);
    for (std::string record; std::getline(records, record, ';');) {
        std::istringstream in(record);
        std::string kind, w;
        in >> kind;
        std::vector<std::string> words;
        while (in >> w)
            words.push_back(w);
        if (kind == "before" || kind == "after") {
            std::vector<StgPlace*> places;
            // Word 0 is the transition and the rest are places. A word that names no place of the
            // net adds nothing to the list.
            for (size_t i = 1; i < words.size(); ++i)
                for (StgPlace* p : n.places)
                    if (p->name == words[i])
                        places.push_back(p);
            std::sort(places.begin(), places.end(), by_index);
            StgTransition* t = behaviour::transition(n, words.at(0));
            out.push_back(kind == "before" ? SignalInsertion::before(t, places)
                                           : SignalInsertion::after(t, places));
        } else if (kind == "concurrent") {
            // The optional word is recognised by the count alone: "a- marked b+" has three words
            // and gives true, "b+ a-" has two and gives false. The last word is the target
            // transition in both forms.
            out.push_back(SignalInsertion::concurrent(behaviour::transition(n, words.at(0)),
                                                      words.size() == 3,
                                                      behaviour::transition(n, words.back())));
        } else {
            std::vector<StgTransition*> sources, targets;
            std::set<std::string> marked;
            bool after_arrow = false;
            for (std::string& x : words) {
                if (x == "->") {
                    after_arrow = true;
                    continue;
                }
                // The star is stripped from the word itself, since x is a reference, so the
                // transition lookup after it sees the plain name. For "a+ a-* -> b+ e+" the
                // sources are a+ and a-, marked holds a-, and the targets are b+ and e+.
                if (!after_arrow && x.back() == '*')
                    marked.insert(x = x.substr(0, x.size() - 1));
                (after_arrow ? targets : sources).push_back(behaviour::transition(n, x));
            }
            std::sort(sources.begin(), sources.end(), by_index);
            std::sort(targets.begin(), targets.end(), by_index);
            // Bit k belongs to the k-th source in sorted order, so the marks can be set only after
            // the sort. This is why the marked sources are remembered by name until here.
            BitVector marks(static_cast<uint32_t>(sources.size()));
            for (size_t k = 0; k < sources.size(); ++k)
                if (marked.count(sources[k]->name))
                    marks.set(static_cast<uint32_t>(k));
            out.push_back(SignalInsertion::general(sources, marks, targets));
        }
    }
    return out;
}

// All records of a case go into one solution and so share one new signal. The flags choose how the
// STG is built, which task runs, and how strictly the result is compared.
struct Case {
    const char* name;
    const char* stg;
    const char* records;
    // The new transitions in record order; the sign is the name's.
    std::vector<std::string> transitions;
    bool initial_one = false;  // the new signal starts at 1
    bool input_csc = false;    // e is renamed to an input signal csc
    // The in-place edit keeps a cut-off where a fresh unfolding, by its
    // order, makes an equivalent event the cut-off instead.
    bool cutoff_may_move = false;
};

// csc rises between a+ and b+ and falls between b- and a-, so it alternates once per cycle. p1 is
// the whole preset of b+, while p5 is one of the three input places of a-. When the signal starts
// at 1, the same places get the opposite signs.
const char* const kBeforeBAndA = "before b+ p1; before a- p5";

const Case kCases[] = {
    {"before, part of a preset and a whole one", kThreeBranches, kBeforeBAndA, {"csc+", "csc-"}},
    {"before, the new signal starting at 1", kThreeBranches, kBeforeBAndA, {"csc-", "csc+"}, true},
    {"before, an input already named csc",
     kThreeBranches,
     kBeforeBAndA,
     {"csc1+", "csc1-"},
     false,
     true},
    {"after, in sequence", kThreeBranches, "after b+ p3; after b- p5", {"csc+", "csc-"}},
    {"after, on one branch of a choice",
     kThreeBranches,
     "after c+ p4; after c- p7",
     {"csc+", "csc-"},
     false,
     false,
     true},
    {"two rising records on both branches of a choice, one falling",
     kThreeBranches,
     "after c+ p4; after d+ p6; before a- p7",
     {"csc+", "csc+/1", "csc-"}},
    {"after a transition with a cut-off event",
     kTwoRounds,
     "after a- A0; after a+ A1",
     {"csc-", "csc+"}},
    // The cut-off a- keeps the initial state while the new event behind b-
    // is pending after it: the prefix is unfolded afresh.
    {"after a transition, the new event pending after a cut-off",
     kTwoRounds,
     "after b+ B1; after b- B0",
     {"csc+", "csc-"}},
    {"after a transition with a cut-off event corresponding to its other event",
     kTwoModes,
     "after c+ r; after s- r2",
     {"csc+", "csc-"}},
    {"concurrent, marked after the cut-off transition",
     kThreeBranches,
     "concurrent a- marked b+; concurrent b+ a-",
     {"csc+", "csc-"}},
    {"general, a marked source and two targets",
     kThreeBranches,
     "general a-* -> b+ e+; before a- p5",
     {"csc+", "csc-"}},
    {"general, after an event and a marked source, before two targets",
     kThreeBranches,
     "general a+ a-* -> b+ e+; before a- p5",
     {"csc+", "csc-"}},
};

// -T's choice of the initial value, through the same operation.
struct StartingAtOne : EncodingResolutionTask {
    using EncodingResolutionTask::EncodingResolutionTask;
    bool insertion_apply_flag() override { return true; }
};

std::unique_ptr<StgNet> build(const Case& k)
{
    std::string text = k.stg;
    // The colon in the pattern limits the match to the label that opens a line, so "e+: p8 -> p9"
    // turns into "csc+: p8 -> p9". The STG must have both e+ and e-, as kThreeBranches does:
    // replace throws if find comes back with no position.
    if (k.input_csc)
        for (const char* edge : {"e+:", "e-:"})
            text.replace(text.find(edge), 1, "csc");
    std::unique_ptr<StgNet> net = unfold_test::build_stg(text);
    if (k.input_csc) {
        find_signal(*net, "csc")->kind = SIGNAL_INPUT;
        net->sort_signals();
    }
    return net;
}

// The prefix is edited in place and then serves as the net for a second unfolding, so the expected
// result needs no hand-written prefix. An ASSERT that fails ends the whole test, and the cases
// after it are not run.
TEST(InsertionApply, EditedPrefixEqualsAFreshUnfoldingForEveryKind)
{
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<StgNet> net = build(k);
        StgPrefix prefix = unfold(*net);
        ASSERT_TRUE(check_stg(prefix));
        std::unique_ptr<EncodingResolutionTask> task =
            k.initial_one
                ? std::make_unique<StartingAtOne>(prefix, resolve_options(), resolve_coefficients())
                : std::make_unique<EncodingResolutionTask>(prefix, resolve_options(),
                                                           resolve_coefficients());
        ResolutionSolution solution(resolve_coefficients());
        for (SignalInsertion& r : parse_records(prefix, k.records))
            solution.add_insertion(r);
        task->apply_transformation(solution);
        const std::string name = k.input_csc ? "csc1" : "csc";
        ASSERT_EQ(task->inserted_signal_names(), std::vector<std::string>{name});
        Signal* signal = find_signal(prefix, name);
        ASSERT_NE(signal, nullptr);
        EXPECT_EQ(signal->kind, SIGNAL_INTERNAL);
        EXPECT_EQ(signal->initial_value, k.initial_one ? VALUE_1 : VALUE_0);
        // The count catches transitions beyond the expected ones, and the lookups by name below
        // catch absent ones.
        size_t made = 0;
        for (const StgTransition* t : prefix.transitions)
            made += t->signal == signal ? 1 : 0;
        EXPECT_EQ(made, k.transitions.size());
        for (const std::string& tn : k.transitions) {
            StgTransition* t = behaviour::transition(prefix, tn);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->signal, signal);
            // The sign is the character right after the signal name, also where a suffix follows:
            // position 3 of "csc+/1" and position 4 of "csc1-".
            EXPECT_EQ(t->sign, tn[name.size()] == '+' ? SIGN_PLUS : SIGN_MINUS) << tn;
        }
        expect_invariants(prefix);
        EXPECT_TRUE(check_stg(prefix));
        expect_cutoffs_sound(prefix);
        StgPrefix fresh = unfold(prefix);
        // With "after c+ p4; after c- p7", csc- and d- both end with p1, p7 and p8 marked and only
        // a flipped, so either can be the cut-off for the other. Such a case is compared by
        // states; the others must match history for history.
        if (k.cutoff_may_move)
            EXPECT_EQ(state_canon_text(prefix), state_canon_text(fresh));
        else
            EXPECT_EQ(canon_text(prefix), canon_text(fresh));
    }
}

// Every pair of insertions behind two transitions (each place subset) on
// small STGs: whenever both records occur and the result is
// consistent, the edited prefix has sound cut-offs and equals a fresh
// unfolding up to which equivalent event is the cut-off.
TEST(InsertionApplySlow, EveryPairOfInsertionsBehindATransition)
{
    for (const char* stg : {kThreeBranches, kTwoRounds, kTwoModes}) {
        std::unique_ptr<StgNet> net = unfold_test::build_stg(stg);
        StgPrefix original = unfold(*net);
        std::vector<std::string> records;
        // Each non-empty subset of the output places gives one record. The a+ of kThreeBranches
        // has three of them and yields masks 1 to 7; mask 5 takes the first and the third.
        for (const StgTransition* t : original.transitions)
            for (uint32_t mask = 1; mask < (1u << t->postset.size); ++mask) {
                std::string r = "after " + t->name;
                for (uint32_t i = 0; i < t->postset.size; ++i)
                    if (mask & (1u << i))
                        r += " " + t->postset[i]->name;
                records.push_back(r);
            }
        int applied = 0;
        // Pairs are ordered, so each combination is tried both ways round. "after " is six
        // characters long, so the search from position 6 finds the blank behind the transition
        // name, and the comparison leaves the places out.
        for (const std::string& r1 : records)
            for (const std::string& r2 : records) {
                // Distinct transitions: the net stays safe.
                if (r1.substr(0, r1.find(' ', 6)) == r2.substr(0, r2.find(' ', 6)))
                    continue;
                SCOPED_TRACE(r1 + "; " + r2);
                // A rejected pair may have raised the status, which stops
                // every later search.
                g_exit_status = 0;
                // Applying a solution changes the prefix, so each pair starts from a new
                // unfolding, and its records are parsed again to point into that one.
                StgPrefix prefix = unfold(*net);
                EncodingResolutionTask task(prefix, resolve_options(), resolve_coefficients());
                ResolutionSolution solution(resolve_coefficients());
                std::vector<SignalInsertion> list = parse_records(prefix, r1 + ";" + r2);
                for (SignalInsertion& r : list) {
                    task.register_insertion(r);
                    solution.add_insertion(r);
                }
                // A record without instances in the prefix leaves nothing to insert at that place,
                // and the pair is skipped before anything is edited.
                bool every_record_occurs = true;
                for (SignalInsertion& r : list)
                    every_record_occurs &= !task.insertion_instances(r).empty();
                if (!every_record_occurs)
                    continue;
                task.apply_transformation(solution);
                // One rising and one falling transition, or the signal
                // cannot alternate.
                int rising = 0;
                // Neither sign is given in the records, so it is read off the result. None of the
                // three STGs has a signal csc of its own, so the new one carries that name.
                for (const StgTransition* t : prefix.transitions)
                    rising += t->signal->name == "csc" && t->sign == SIGN_PLUS ? 1 : 0;
                if (rising != 1)
                    continue;
                // Consistency of the new STG, judged on both prefixes.
                StgPrefix fresh = unfold(prefix);
                bool consistent = false;
                // Many pairs give an inconsistent STG, which is expected here, so the messages of
                // the check are captured instead of filling the test output.
                capture_stderr([&] { consistent = check_stg(fresh) && check_stg(prefix); });
                if (!consistent)
                    continue;
                ++applied;
                expect_invariants(prefix);
                expect_cutoffs_sound(prefix);
                EXPECT_EQ(state_canon_text(prefix), state_canon_text(fresh));
            }
        // Guards against a vacuous pass: if the filters above skipped all pairs of an STG, no
        // comparison would have run.
        EXPECT_GT(applied, 0) << stg;
    }
    // The last pair may have been a rejected one; its status must not reach the tests that run
    // later in the same process.
    g_exit_status = 0;
}

// A name already in use gets the first free number: appended directly for a signal, after a slash
// for a place or transition. The input csc counts as taken although the new signal is of another
// kind, while the first x+ is free and stays as it is.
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
    // Adding nodes must also keep each index equal to the list position, for signals as well,
    // whatever place in the list a new one is given.
    for (size_t i = 0; i < net.places.size(); ++i)
        EXPECT_EQ(net.places[i]->index, i);
    for (size_t i = 0; i < net.signals.size(); ++i)
        EXPECT_EQ(net.signals[i]->index, i);
}

}  // namespace
