/*
 * Loads small PNML nets with stderr captured and compares the messages, a signal's initial value
 * and the event signs with a table, then replays the edges as an independent check of those signs.
 * The walker test skips the sign check: it reads the prefix straight from the XML tree and
 * compares the walker's state at each step with a configuration recomputed from scratch. The last
 * test builds its signals by hand and covers name lookup, state formatting and finding where a
 * signal name ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "formats/pnml_input.h"
#include "formats/pnml_prefix_reader.h"
#include "model/stg_check.h"
#include "stderr_capture.h"

namespace {

std::string fixture(const char* name)
{
    return std::string(KX_TEST_DATA_DIR) + "/pnml/" + name;
}

// Replays every event's edge along its local configuration: the value
// before each event (from the initial value and the edges of the same
// signal in its past) must be 0 for a rising and 1 for a falling edge.
void expect_signs_consistent(const StgPrefix& prefix)
{
    for (const StgEvent* e : prefix.events) {
        if (event_is_dummy(e))
            continue;
        // The ASSERT below leaves this helper only, not the calling test, so the caller goes on to
        // its next fixture.
        const Signal* s = e->transition->signal;
        ASSERT_NE(s->initial_value, VALUE_UNKNOWN);
        std::vector<const StgEvent*> stack{e};
        // Indexed by event index, so events must be numbered from 0 without gaps. The event e
        // itself starts on the stack uncounted: flips is to hold the edges before it, not its own.
        std::vector<bool> seen(prefix.events.size());
        int flips = 0;
        while (!stack.empty()) {
            const StgEvent* x = stack.back();
            stack.pop_back();
            for (const StgCondition* c : x->preset)
                if (c->producer && !seen[c->producer->index]) {
                    // Marked when pushed, not when popped, so a producer reached through several
                    // conditions is counted once. Counting an edge twice would cancel it in the
                    // parity below.
                    seen[c->producer->index] = true;
                    stack.push_back(c->producer);
                    if (c->producer->transition->signal == s)
                        ++flips;
                }
        }
        // The value after n edges is the initial value plus n, modulo 2. With initial value 1, no
        // earlier edge gives 1 and expects a falling edge; one earlier edge gives (1 + 1) % 2 = 0
        // and expects a rising one.
        int before = (s->initial_value + flips) % 2;
        EXPECT_EQ(e->sign, before == 0 ? SIGN_PLUS : SIGN_MINUS) << "event e" << e->index;
    }
}

}  // namespace

TEST(StgCheck, InitialValuesAndEdges)
{
    // Value and signs are compared just for files that load; a refused file is judged by its
    // messages alone. Messages are matched in full, so an empty string demands silence.
    struct Case {
        const char* file;
        bool loads;
        SignalValue value;
        std::vector<TransitionSign> signs;
        const char* messages;
    } cases[] = {
        {"toggle_fall.pnml",
         true,
         VALUE_0,
         {SIGN_PLUS, SIGN_MINUS},
         "\nWarning: signal a is assigned initial value 0\n"},
        {"toggle_rise.pnml", true, VALUE_1, {SIGN_MINUS, SIGN_PLUS}, ""},
        // The second toggle was decided under the assumption too: it flips
        // with it.
        {"toggle_toggle_fall.pnml", true, VALUE_1, {SIGN_MINUS, SIGN_PLUS, SIGN_MINUS}, ""},
        // a- after the toggle fixed the assumed value 0; the concurrent a-
        // cannot be explained by either value.
        {"confirmed_then_contradicted.pnml",
         false,
         VALUE_0,
         {},
         "\nError: the STG is inconsistent, signal a; trace:\na-/1\n"},
        {"cycle4.pnml", true, VALUE_0, {SIGN_PLUS, SIGN_PLUS, SIGN_MINUS, SIGN_MINUS}, ""},
        {"dummy_sign.pnml",
         true,
         VALUE_UNKNOWN,
         {SIGN_TOGGLE, SIGN_TOGGLE},
         "\nWarning: dummy transition d+ cannot have sign\n"},
    };
    for (const auto& c : cases) {
        LoadedInputPtr input;
        std::string err = capture_stderr([&] { input = read_pnml_for_stg_modes(fixture(c.file)); });
        EXPECT_EQ(err, c.messages) << c.file;
        ASSERT_EQ(input != nullptr, c.loads) << c.file;
        if (!input)
            continue;
        // The loaded input can hold other kinds of content; std::get throws if it is not an STG
        // prefix.
        const StgPrefix& prefix = std::get<StgPrefix>(*input);
        const Signal* a = prefix.signals.back();
        EXPECT_EQ(a->initial_value, c.value) << c.file;
        // Must stop on a mismatch, because the loop below indexes events by the length of the
        // expected list.
        ASSERT_EQ(prefix.events.size(), c.signs.size()) << c.file;
        for (size_t i = 0; i < c.signs.size(); ++i)
            EXPECT_EQ(prefix.events[i]->sign, c.signs[i]) << c.file << " e" << i;
        expect_signs_consistent(prefix);
        // For a dummy signal the sign named in the warning has to be gone from the transition as
        // well, not just from its events.
        if (signal_is_dummy(a)) {
            EXPECT_EQ(prefix.transitions[0]->sign, SIGN_TOGGLE);
        }
    }
}

TEST(StgCheck, WalkerVisitsEveryEventWithItsLocalConfiguration)
{
    // Read the page without the consistency check: the walk does not care.
    XmlTreePtr doc = open_xml_input(fixture("confirmed_then_contradicted.pnml"));
    ASSERT_NE(doc, nullptr);
    const XmlTreeNode* net = find_pnml_net(*doc);
    ASSERT_NE(net, nullptr);
    StgPrefix prefix;
    XmlIdMap ids;
    ASSERT_TRUE(read_pnml_stg_prefix(prefix, ids, net));

    EventWalker walker;
    std::vector<uint32_t> visited;
    // The walk ends when current becomes null, so an empty prefix would give no iterations. The
    // body uses EXPECT and not ASSERT, so a mismatch still reaches destroy_event_walker after the
    // loop.
    for (init_event_walker(walker, prefix); walker.current; event_walker_next(walker)) {
        const StgEvent* e = walker.current;
        visited.push_back(e->index);
        // The configuration is exactly the local configuration of e.
        std::set<uint32_t> expected{e->index};
        // The expected set doubles as the visited mark: insert reports true just for a new index,
        // so shared history is walked once. Conditions without a producer end a path.
        std::vector<const StgEvent*> stack{e};
        while (!stack.empty()) {
            const StgEvent* x = stack.back();
            stack.pop_back();
            for (const StgCondition* c : x->preset)
                if (c->producer && expected.insert(c->producer->index).second)
                    stack.push_back(c->producer);
        }
        std::set<uint32_t> held;
        for (uint32_t x : walker.configuration)
            held.insert(x);
        EXPECT_EQ(held, expected) << "e" << e->index;
        // The set has dropped repeats, so equal sizes show that the walker lists no event twice.
        EXPECT_EQ(held.size(), walker.configuration.size());
        // Has an entry for each transition, so the comparison also demands a zero for those with
        // no event in the configuration.
        std::vector<uint32_t> counts(prefix.transitions.size());
        for (uint32_t i : expected)
            ++counts[prefix.events[i]->transition->index];
        EXPECT_EQ(walker.transition_counts, counts);
    }
    destroy_event_walker(walker);
    // e1 follows e0 through its postset; e2 is reached by the scan.
    EXPECT_EQ(visited, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(StgCheck, SignalNamesAndInitialState)
{
    StgNet net;
    auto add = [&](const char* name, SignalKind kind, SignalValue value) {
        Signal* s = new Signal(name, kind);
        s->initial_value = value;
        net.signals.push_back(s);
    };
    add("c", SIGNAL_OUTPUT, VALUE_UNKNOWN);
    add("b", SIGNAL_INPUT, VALUE_0);
    add("a", SIGNAL_INPUT, VALUE_1);
    add("d", SIGNAL_DUMMY, VALUE_UNKNOWN);
    add("ab", SIGNAL_INTERNAL, VALUE_1);
    net.sort_signals();
    // Value 1 prints the bare name and 0 prints it with "!". The unknown value of c prints like 0,
    // the dummy d is left out, and ab after c shows that the order is not plainly alphabetical.
    EXPECT_EQ(format_initial_state(net), "a !b !c ab");
    for (const char* name : {"a", "b", "c", "d", "ab"}) {
        Signal* s = find_signal(net, name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->name, name);
    }
    EXPECT_EQ(find_signal(net, "x"), nullptr);
    EXPECT_EQ(find_signal(net, ""), nullptr);
    // The result is the index of the first character after the name: 1 for the "+" in "a+/1", 2
    // for the "/" in "ab/2". A text that is all name gives npos, and one that starts with no name
    // gives 0.
    EXPECT_EQ(find_signal_name_end("a+/1"), 1u);
    EXPECT_EQ(find_signal_name_end("ab/2"), 2u);
    EXPECT_EQ(find_signal_name_end("abc"), std::string::npos);
    EXPECT_EQ(find_signal_name_end("~x"), 0u);
}
