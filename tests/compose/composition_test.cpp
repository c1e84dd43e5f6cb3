/*
 * Checks the parallel composition of STGs. Most tests write the components as text; parse_all and
 * compose_texts turn them into nets, run compose_stgs and hand back the result with what was
 * written to stderr, and the tests compare names, arcs, tokens and messages. The last test needs
 * no expected names: product_traces plays the token game on the separate components, traces
 * collects the label sequences, and the same walk over the composed net alone must give the same
 * set. For it, random_component builds further nets directly, without text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "compose/composition.h"
#include "compose/duplicate_places.h"
#include "compose_test_util.h"
#include "token_game.h"

namespace {

// A text that fails to parse is reported but leaves a null in the list. EXPECT_NE is used because
// the ASSERT macros return without a value, which a function with a result does not allow.
std::vector<std::unique_ptr<StgNet>> parse_all(const std::vector<std::string>& texts)
{
    std::vector<std::unique_ptr<StgNet>> nets;
    for (const std::string& text : texts) {
        nets.push_back(parse_text(text));
        EXPECT_NE(nets.back(), nullptr) << text;
    }
    return nets;
}

// The pointers are borrowed and keep the order of the components, so nets must outlive the list.
std::vector<StgNet*> raw(const std::vector<std::unique_ptr<StgNet>>& nets)
{
    std::vector<StgNet*> list;
    for (const auto& n : nets)
        list.push_back(n.get());
    return list;
}

struct Composed {
    std::unique_ptr<StgNet> net;
    std::string err;
};

// The parsed components are destroyed on return, so a test can read only the composed net. The net
// comes back through the captured reference, since the return value of capture_stderr is the error
// text.
Composed compose_texts(const std::vector<std::string>& texts, bool keep_unused = false,
                       CompositionMode mode = COMPOSE_KEEP, bool shared_outputs = false)
{
    Composed result;
    auto nets = parse_all(texts);
    result.err = capture_stderr([&] {
        result.net = compose_stgs(raw(nets), mode, shared_outputs, false, keep_unused, nullptr);
    });
    return result;
}

std::vector<std::string> transition_names(const StgNet& net)
{
    std::vector<std::string> names;
    for (const StgTransition* t : net.transitions)
        names.push_back(t->name);
    return names;
}

std::vector<std::string> place_names(const StgNet& net)
{
    std::vector<std::string> names;
    for (const StgPlace* p : net.places)
        names.push_back(p->name);
    return names;
}

// Signs of the transitions of x in A (the output side) and in B (the input
// side), and what the composition makes of them.
TEST(Composition, PhaseSynchronisation)
{
    // a and b are the arcs of the component with x as output and of the one with x as input. An
    // unsigned x stands for both phases: against x+ alone it is split, x+ finds its partner and x-
    // gets the warning. keep_unused decides whether such a lone phase stays in the net; the
    // warning comes either way. With x+ and x+/1 on both sides, each pairs with each, which gives
    // 2 * 2 = 4 transitions.
    struct Case {
        std::string a, b;
        bool keep_unused;
        std::vector<std::string> transitions;
        std::string err;
    } cases[] = {
        {"p x+ x-", "q x+ x-", false, {"x+", "x-"}, ""},
        {"p x+ x-",
         "q x+",
         false,
         {"x+"},
         "\nWarning: unsynchronised signal transition phase: x-\n"},
        {"p x+ x-",
         "q x+",
         true,
         {"x+", "x-"},
         "\nWarning: unsynchronised signal transition phase: x-\n"},
        {"p x", "q x+ x-", false, {"x+", "x-"}, ""},
        {"p x", "q x+", false, {"x+"}, "\nWarning: unsynchronised signal transition phase: x-\n"},
        {"p x",
         "q x+",
         true,
         {"x+", "x-"},
         "\nWarning: unsynchronised signal transition phase: x-\n"},
        {"p x+",
         "q x",
         true,
         {"x+", "x-"},
         "\nWarning: unsynchronised signal transition phase: x-\n"},
        {"p x", "q x", false, {"x"}, ""},
        {"p x+ x-",
         "",
         false,
         {},
         "\nWarning: unsynchronised signal transition phase: x+\n"
         "\nWarning: unsynchronised signal transition phase: x-\n"},
        {"p x+ x+/1", "q x+ x+/1", false, {"x+", "x+/1", "x+/2", "x+/3"}, ""},
    };
    for (const Case& c : cases) {
        Composed r = compose_texts(
            {".outputs x\n.graph\n" + c.a + "\n.end\n", ".inputs x\n.graph\n" + c.b + "\n.end\n"},
            c.keep_unused);
        ASSERT_NE(r.net, nullptr);
        EXPECT_EQ(transition_names(*r.net), c.transitions) << c.a << " | " << c.b;
        // The whole text is compared, so a case that expects "" also fails on a warning too many.
        EXPECT_EQ(r.err, c.err) << c.a << " | " << c.b;
    }
}

// x+ occurs once in each of the three components, so the product is a single x+ that takes a token
// from one place and puts one into another in every component.
TEST(Composition, SynchronisedTransitionsJoinThePlacesOfAllComponents)
{
    Composed r = compose_texts({".outputs x\n.internal u\n.graph\nu+ x+\nx+ u-\n.end\n",
                                ".inputs x\n.internal v\n.graph\nv+ x+\nx+ v-\n.end\n",
                                ".inputs x\n.internal w\n.graph\nw+ x+\nx+ w-\n.end\n"});
    ASSERT_NE(r.net, nullptr);
    // x+ is expected to stand behind the private transitions; the assertion on its name stops the
    // test if that order changes.
    const StgTransition* t = r.net->transitions.back();
    ASSERT_EQ(t->name, "x+");
    std::vector<std::string> pre, post;
    for (const StgPlace* p : t->preset)
        pre.push_back(p->name);
    for (const StgPlace* p : t->postset)
        post.push_back(p->name);
    // The arcs are compared in order, which here is the order of the components.
    EXPECT_EQ(pre, (std::vector<std::string>{"<u+,x+>", "<v+,x+>", "<w+,x+>"}));
    EXPECT_EQ(post, (std::vector<std::string>{"<x+,u->", "<x+,v->", "<x+,w->"}));
}

// Signal a is shared by the first two components and keeps its name, while the internal a of the
// fourth is private and becomes a_3. The three internal signals y must stay apart too, as y, y_1
// and y_2; merging them would synchronise transitions that have nothing to do with each other.
TEST(Composition, RenamesPrivateSignalsAndPlaces)
{
    // Places named "<...>" (implicit places of the components) get the base
    // name "aux" unless they end up implicit again.
    Composed r = compose_texts({
        ".outputs a\n.internal y\n.graph\np y+\ny+ a+\na+ q\n.end\n",
        ".inputs a\n.internal y\n.dummy d\n.graph\np y+\ny+ d\nd y_1\ny_1 a+ a+/1\n.end\n",
        ".internal y a_\n.dummy d\n.graph\np y+\nd y\ny a_+\n.end\n",
        ".inputs b\n.internal a\n.graph\np a+\na+ b+ b-\n.end\n",
    });
    ASSERT_NE(r.net, nullptr);
    std::vector<std::string> signals;
    for (const Signal* s : r.net->signals)
        signals.push_back(s->name);
    // Inputs, outputs, internal and dummy signals, each by length and name.
    EXPECT_EQ(signals,
              (std::vector<std::string>{"b", "a", "y", "a_", "a_3", "y_1", "y_2", "d", "d_1"}));
    // Sorting takes the order of the places out of the check, so only the names count.
    std::vector<std::string> places = place_names(*r.net);
    std::sort(places.begin(), places.end());
    // The place y_1 clashes with a signal; <y+,a+> of the first component
    // feeds two transitions and keeps its base name.
    EXPECT_EQ(places, (std::vector<std::string>{"<a_3+,b+>", "<a_3+,b->", "<d_1,y_2>", "<y_1+,d>",
                                                "<y_2,a_+>", "aux", "p", "p_1", "p_4", "p_7", "q",
                                                "y_1_2"}));
}

// Places with equal arcs gain and lose tokens together, so the difference between their markings
// is constant. The one with fewer tokens is the stricter condition, and dropping the other changes
// no run: here p holds one token more than q at all times.
TEST(Composition, DuplicatePlaces)
{
    // p and q have the same arcs; the unmarked one stays whatever the names.
    Composed r =
        compose_texts({".inputs a b\n.graph\np a+ b+\nq a+ b+\na+ p q\n.marking { p }\n.end\n"});
    ASSERT_NE(r.net, nullptr);
    EXPECT_EQ(place_names(*r.net), (std::vector<std::string>{"q"}));
    // Three equal places with one token each: the first by name stays.
    r = compose_texts(
        {".inputs a b\n.graph\nr2 a+ b+\nr1 a+ b+\nr3 b+ a+\na+ r1 r2 r3\n.marking { r1 r2 r3 }\n.end\n"});
    ASSERT_NE(r.net, nullptr);
    EXPECT_EQ(place_names(*r.net), (std::vector<std::string>{"r1"}));
    // The tokens of the dropped places are not added to the one that stays, which would make
    // three.
    EXPECT_EQ(r.net->places[0]->tokens, 1u);
}

// The log has one line per component with the names of its remaining places. The third component
// has no places and still gets its empty line, so line numbers match component numbers.
TEST(Composition, LogLeavesOutEveryDuplicate)
{
    // Component 1: s and t equal, t replaces s (fewer tokens); component 2:
    // u and v equal, v is the duplicate.
    auto nets = parse_all({".inputs a b\n.graph\ns a+ b+\nt a+ b+\na+ s t\n.marking { s }\n.end\n",
                           ".inputs c d\n.graph\nu c+ d+\nv c+ d+\nc+ u v\n.end\n",
                           ".inputs c\n.graph\n.end\n"});
    char* buffer = nullptr;
    size_t size = 0;
    FILE* log = open_memstream(&buffer, &size);
    std::unique_ptr<StgNet> net;
    capture_stderr([&] { net = compose_stgs(raw(nets), COMPOSE_KEEP, false, false, false, log); });
    // The stream stays with the caller. buffer and size are only valid after a flush or close, so
    // it must be closed before they are read.
    fclose(log);
    EXPECT_EQ(std::string(buffer, size), "t\nu\n\n");
    // open_memstream allocates the buffer with malloc and leaves it to the caller to free, even
    // after the stream is closed.
    free(buffer);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(place_names(*net), (std::vector<std::string>{"t", "u"}));
}

TEST(Composition, PlaceArcsHashFollowsEquality)
{
    auto net = parse_clean(".inputs a b\n.graph\np a+ b+\nq a+ b+\nr b+ a+\nb+ p q\n.end\n");
    ASSERT_NE(net, nullptr);
    finalise(*net);
    // The indexes rely on the places being stored in the order in which the text first names them:
    // p, q, r.
    const StgPlace* p = net->places[0];
    const StgPlace* q = net->places[1];
    const StgPlace* r = net->places[2];
    EXPECT_TRUE(place_arcs_equal(p, q));
    // Equal places must have equal hashes, or a lookup by hash would miss duplicates. The reverse
    // is not checked for p and r, since different places may share a hash.
    EXPECT_EQ(place_arcs_hash(p), place_arcs_hash(q));
    // r was written with its arcs in another order; sorted, it has no
    // producer and so differs from p.
    EXPECT_FALSE(place_arcs_equal(p, r));
}

// Independent check: the labelled runs of the composition are those of the
// synchronised product of its components.
using token_game::enabled;
using token_game::fire;
using token_game::Marking;
using Trace = std::vector<std::string>;

// The sign is used as an index into the string, so its values must be 0, 1 and 2 for plus, minus
// and toggle. Instance numbers are left out: a+ and a+/1 both give "a+", as a run does not tell
// them apart.
std::string label(const StgTransition* t)
{
    return t->signal->name + "+-~"[t->sign];
}

// Looks only at the signals before internals_begin, the inputs and outputs, so the signals must
// already be sorted by kind.
bool interface_has(const StgNet& net, const std::string& name)
{
    for (uint32_t i = 0; i < net.internals_begin; ++i)
        if (net.signals[i]->name == name)
            return true;
    return false;
}

// Every label sequence of length up to `depth` that the product can run.
void product_traces(const std::vector<const StgNet*>& nets, const std::vector<Marking>& state,
                    Trace& trace, size_t depth, std::set<Trace>& out)
{
    // Every prefix is recorded, not just the full length, so a run that gets stuck early shows up
    // as well. The empty trace is therefore in each result.
    out.insert(trace);
    if (trace.size() == depth)
        return;
    std::set<std::string> labels;
    for (const StgNet* net : nets)
        for (const StgTransition* t : net->transitions)
            labels.insert(label(t));
    for (const std::string& l : labels) {
        // A label ends in exactly one sign character, so cutting it off leaves the signal name.
        const std::string name = l.substr(0, l.size() - 1);
        std::vector<size_t> parts;
        for (size_t c = 0; c < nets.size(); ++c)
            if (interface_has(*nets[c], name))
                parts.push_back(c);
        // No component has the signal in its interface, so it is private, and the components with
        // such a transition take part. The search in parts keeps a component with several matching
        // transitions from being entered twice.
        if (parts.empty())
            for (size_t c = 0; c < nets.size(); ++c)
                for (const StgTransition* t : nets[c]->transitions)
                    if (label(t) == l && std::find(parts.begin(), parts.end(), c) == parts.end())
                        parts.push_back(c);
        // Every choice of one enabled transition with the label per participant.
        std::vector<std::vector<Marking>> successors(1, state);
        // Participants are handled one after another, and each multiplies the states reached so
        // far by its enabled transitions. Two choices in the first and two in the second give four
        // successors.
        for (size_t c : parts) {
            std::vector<std::vector<Marking>> grown;
            for (const auto& s : successors)
                for (const StgTransition* t : nets[c]->transitions)
                    if (label(t) == l && enabled(t, s[c])) {
                        auto n = s;
                        n[c] = fire(t, s[c]);
                        grown.push_back(n);
                    }
            // A participant without an enabled transition leaves this list empty, and it stays
            // empty for the rest: a shared label runs in all participants or not at all.
            successors.swap(grown);
        }
        for (const auto& s : successors) {
            trace.push_back(l);
            product_traces(nets, s, trace, depth, out);
            // trace is shared by the whole recursion, so the label must be taken off again before
            // the next successor is tried.
            trace.pop_back();
        }
    }
}

// Starts from the initial marking of each net, with the tokens in the order of net->places. The
// work grows quickly with depth, as every choice is followed separately.
std::set<Trace> traces(const std::vector<const StgNet*>& nets, size_t depth)
{
    std::vector<Marking> state;
    for (const StgNet* net : nets) {
        Marking m;
        for (const StgPlace* p : net->places)
            m.push_back(p->tokens);
        state.push_back(m);
    }
    std::set<Trace> out;
    Trace trace;
    product_traces(nets, state, trace, depth, out);
    return out;
}

// A small random component over the interface signals a, b, c (each an
// output of at most one component) and one internal signal of its own.
std::unique_ptr<StgNet> random_component(std::mt19937& rng, size_t index, std::vector<bool>& owned)
{
    auto net = std::make_unique<StgNet>();
    std::vector<Signal*> signals;
    for (int s = 0; s < 3; ++s) {
        int role = static_cast<int>(rng() % 3);  // 0 absent, 1 input, 2 output
        // owned is shared by the components of one round. A second output of the same signal is
        // turned into an input, because the composition refuses a signal that several components
        // drive.
        if (role == 2 && owned[s])
            role = 1;
        if (role == 0)
            continue;
        if (role == 2)
            owned[s] = true;
        signals.push_back(new Signal(std::string(1, static_cast<char>('a' + s)),
                                     role == 2 ? SIGNAL_OUTPUT : SIGNAL_INPUT));
    }
    // The index keeps the internal signals of the components apart. With equal names the
    // composition would rename them, and the labels of the two sides would no longer match.
    signals.push_back(new Signal("i" + std::to_string(index), SIGNAL_INTERNAL));
    for (Signal* s : signals)
        net->signals.push_back(s);
    // Must come before the net is used in traces, as interface_has depends on the order of the
    // signals.
    net->sort_signals();
    const int transitions = 2 + static_cast<int>(rng() % 3);
    for (int k = 0; k < transitions; ++k) {
        StgTransition* t = new StgTransition;
        t->signal = signals[rng() % signals.size()];
        t->sign = rng() % 2 ? SIGN_PLUS : SIGN_MINUS;
        // label reads the signal and the sign, so both are set first. The number makes names
        // unique when the same label is drawn twice, such as a+/0 and a+/2.
        t->name = label(t) + "/" + std::to_string(k);
        add_transition(*net, t);
    }
    const int places = 2 + static_cast<int>(rng() % 3);
    for (int k = 0; k < places; ++k) {
        StgPlace* p = new StgPlace;
        p->name = "p" + std::to_string(k);
        p->tokens = rng() % 2;
        add_place(*net, p);
        // The two draws are independent, so a place may be both read and refilled by one
        // transition, and a transition may end up without any input place. The depth limit keeps
        // the runs finite even then.
        for (StgTransition* t : net->transitions) {
            if (rng() % 3 == 0)
                connect_place_to_transition(p, t);
            if (rng() % 3 == 0)
                connect_stg_transition_to_place(t, p);
        }
    }
    return net;
}

TEST(Composition, RunsEqualTheProductOfTheComponents)
{
    std::vector<std::vector<std::string>> fixed = {
        {fixture_text("fx_a.g"), fixture_text("fx_b.g")},
        {".outputs a\n.graph\na+ a-\na- a+\n.marking { <a-,a+> }\n.end\n",
         ".inputs a\n.outputs b\n.internal i\n.graph\na+ i+\ni+ b+\nb+ a-\na- b-\nb- i-\ni- a+\n"
         ".marking { <i-,a+> }\n.end\n",
         ".inputs b\n.outputs c\n.graph\np b+ b+/1\nb+ c+\nb+/1 c+/1\nc+ b-\nc+/1 b-\nb- c-\nc- p\n"
         ".marking { p }\n.end\n"},
    };
    for (const auto& texts : fixed) {
        auto nets = parse_all(texts);
        std::vector<const StgNet*> parts;
        for (const auto& n : nets)
            parts.push_back(n.get());
        // Taken before the composition, which gets non-const pointers to the same components.
        const std::set<Trace> expected = traces(parts, 8);
        std::unique_ptr<StgNet> composed;
        capture_stderr([&] {
            composed = compose_stgs(raw(nets), COMPOSE_KEEP, false, false, false, nullptr);
        });
        ASSERT_NE(composed, nullptr);
        // The composed net is walked as a product of one component, so both sides go through the
        // same code and differ only in the nets.
        EXPECT_EQ(traces({composed.get()}, 8), expected);
    }

    // The fixed seed gives the same nets in each run, and mt19937 yields the same numbers on every
    // platform. A failure can thus be repeated from its round number.
    std::mt19937 rng(12345);
    for (int round = 0; round < 150; ++round) {
        // Ownership starts afresh in each round; otherwise later rounds would run out of outputs.
        std::vector<bool> owned(3, false);
        std::vector<std::unique_ptr<StgNet>> nets;
        const size_t count = 2 + rng() % 2;
        for (size_t c = 0; c < count; ++c)
            nets.push_back(random_component(rng, c, owned));
        std::vector<const StgNet*> parts;
        for (const auto& n : nets)
            parts.push_back(n.get());
        const std::set<Trace> expected = traces(parts, 5);
        std::unique_ptr<StgNet> composed;
        capture_stderr([&] {
            composed = compose_stgs(raw(nets), COMPOSE_KEEP, false, false, false, nullptr);
        });
        ASSERT_NE(composed, nullptr);
        EXPECT_EQ(traces({composed.get()}, 5), expected) << "round " << round;
    }
}

}  // namespace
