/*
 * Tests the .mci reader, the conversion of STG prefixes to and from that format, and the writer.
 * Inputs are built as bytes, copied into temporary streams and read with stderr captured, so that
 * the exact messages, g_exit_status and the resulting records can all be compared. In the other
 * direction a prefix is built in memory, saved to a temporary stream, and its bytes are read back.
 * Plain reading of an STG prefix leaves the transition names prefixed and the signals null;
 * load_mci_stg goes further and derives signals, kinds and signs from those names.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/exit_status.h"
#include "formats/mci_format.h"
#include "formats/mci_stg.h"
#include "formats/pnml_net_reader.h"
#include "mci_bytes.h"
#include "model/net_checks.h"
#include "model/prefix_records.h"
#include "stderr_capture.h"

namespace {

// Compared letter for letter, spelling and leading newline included. It is printed before the
// outcome is known, so the failing cases expect this text followed by their error.
const std::string kWarning =
    "\nWarning: the legacy *.mci format is deprecated, as it does not store sufficient information for some "
    "applications and may result in errorneous output; you are STRONGLY ADVISED to switch to the new PNML-based "
    "format\n";

// Runs the reader that matches Prefix over a temporary stream holding the bytes. The result is
// null when the reader rejects the file; otherwise the caller owns it. Whatever was already in err
// is replaced, so one string can serve several reads.
template <class Prefix>
std::unique_ptr<Prefix> read_bytes(const std::string& bytes, std::string* err = nullptr)
{
    FILE* f = memory_stream(bytes);
    Prefix* prefix = nullptr;
    std::string text = capture_stderr([&] {
        // The two readers return pointers to different types, so the choice has to be made at
        // compile time: an ordinary if would have to compile both assignments for each Prefix.
        if constexpr (std::is_same_v<Prefix, PnPrefix>)
            prefix = read_mci_pn_prefix(f, "x.mci");
        else
            prefix = read_mci_stg_prefix(f, "x.mci");
    });
    fclose(f);
    if (err)
        *err = text;
    return std::unique_ptr<Prefix>(prefix);
}

// Keeps the order of the array, so a comparison with it also checks the order of the arcs.
template <class Node>
std::vector<std::string> names_of(const NodeArray<Node>& nodes)
{
    std::vector<std::string> out;
    for (const Node* n : nodes)
        out.push_back(n->name);
    return out;
}

// For comparing arcs as sets, where the two nets may list the same neighbours in different orders.
template <class Node>
std::vector<std::string> sorted_names(const NodeArray<Node>& nodes)
{
    std::vector<std::string> out = names_of(nodes);
    std::sort(out.begin(), out.end());
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

// The numbers of chain_mci in order: 2 conditions, 1 event, its transition 1; condition 1 with
// place 1, producer 0 (none), consumer 1 and an ending 0; condition 2 with place 2, producer 1 and
// an ending 0; an empty cut-off list and an empty skipped section, one 0 each; then 2 places, 1
// transition and the longest name length, 2. Numbers in the file count from 1, indices in the
// prefix from 0.
TEST(MciReader, ChainGetsArcsMarkingAndTheWarning)
{
    std::string err;
    auto prefix = read_bytes<PnPrefix>(chain_mci(), &err);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(err, kWarning);
    // The deprecation warning alone sets the status to 1; a reported error makes it 2.
    EXPECT_EQ(g_exit_status, 1);
    ASSERT_EQ(prefix->places.size(), 2u);
    ASSERT_EQ(prefix->transitions.size(), 1u);
    const Place* p1 = prefix->places[0];
    const Transition* t1 = prefix->transitions[0];
    EXPECT_EQ(p1->name, "p1");
    // The file has no marking of its own: tokens are counted from the conditions without a
    // producer. Condition 1 has producer 0 and gives p1 a token; condition 2 comes from the event,
    // so p2 has none.
    EXPECT_EQ(p1->tokens, 1u);
    EXPECT_EQ(prefix->places[1]->tokens, 0u);
    EXPECT_EQ(names_of(t1->preset), Names{"p1"});
    EXPECT_EQ(names_of(t1->postset), Names{"p2"});
    EXPECT_EQ(names_of(prefix->places[1]->preset), Names{"t1"});
    ASSERT_EQ(prefix->events.size(), 1u);
    const Event* e = prefix->events[0];
    EXPECT_EQ(e->transition, t1);
    EXPECT_FALSE(e->cutoff.is_cutoff());
    EXPECT_EQ(prefix->conditions[0]->place, p1);
    EXPECT_EQ(prefix->conditions[1]->producer, e);
    EXPECT_TRUE(check_structure(*prefix));
}

// Two events of one transition (the first gives the arcs), two initial
// conditions of one place, names out of order, a cut-off and lists in the
// skipped section.
TEST(MciReader, RebuildsTheNetFromTheFirstEventAndSortsNames)
{
    // Four conditions and two events, both of transition 1. Conditions 1 and 2 lie on place 1
    // without a producer and are consumed by events 1 and 2; condition 3 on place 2 is produced by
    // event 1, condition 4 on place 3 by event 2. The skipped section holds the lists 7 8 and 9,
    // each ended by 0, and a last 0 that ends the section.
    MciBytes b;
    b.ints({4, 2, 1, 1})
        .ints({1, 0, 1, 0})
        .ints({1, 0, 2, 0})
        .ints({2, 1, 0})
        .ints({3, 2, 0})
        .ints({2, 1, 0})  // e2 is a cut-off with correspondent e1
        .ints({7, 8, 0, 9, 0, 0})
        .ints({3, 1, 2})
        .names({"zz", "a", "b"})
        .names({"t"});
    auto prefix = read_bytes<PnPrefix>(b.bytes);
    ASSERT_TRUE(prefix);
    // Sorting turns the file order zz, a, b into a, b, zz, so place number 1 of the file ends at
    // index 2 and the conditions must still point to it there.
    EXPECT_EQ(prefix->places[0]->name, "a");
    EXPECT_EQ(prefix->places[2]->name, "zz");
    // Both conditions without a producer lie on zz, one token each.
    EXPECT_EQ(prefix->places[2]->tokens, 2u);
    EXPECT_EQ(prefix->conditions[0]->place, prefix->places[2]);
    const Transition* t = prefix->transitions[0];
    EXPECT_EQ(names_of(t->preset), Names{"zz"});
    // Event 1 produces on a and event 2 on b. Only the first event of a transition adds arcs, so b
    // stays without a producer in the net although a condition of it has one.
    EXPECT_EQ(names_of(t->postset), Names{"a"});
    EXPECT_TRUE(prefix->places[1]->preset.empty());
    EXPECT_EQ(prefix->events[1]->cutoff.state(), CUTOFF_SINGLE);
    EXPECT_EQ(prefix->events[1]->cutoff.single(), prefix->events[0]);
}

// Each case changes one thing in the valid chain, so the expected error can come from that change
// alone. Two messages are told apart: one for a file that does not look like .mci at all, and one
// for a file that starts plausibly and then breaks a rule.
TEST(MciReader, FormatErrors)
{
    const std::string chain = chain_mci();
    // The first 60 bytes are the 15 numbers, and the names follow. Only the numbers have their
    // byte order reversed, as a big-endian machine would have written them; names have no byte
    // order.
    std::string swapped = chain.substr(0, 60);
    for (size_t i = 0; i < swapped.size(); i += 4)
        std::swap(swapped[i], swapped[i + 3]), std::swap(swapped[i + 1], swapped[i + 2]);
    swapped += chain.substr(60);
    // Overwrites the number at the given position, counted from 0, and leaves the length of the
    // file as it was. Position 12, for example, replaces bytes 48 to 51, the place count.
    auto with_int = [&](size_t position, int64_t value) {
        MciBytes b;
        b.ints({value});
        std::string s = chain;
        s.replace(4 * position, 4, b.bytes);
        return s;
    };
    const std::string not_mci = "\"x.mci\" is not in the *.mci format (or not little-endian)";
    const std::string syntax = "incorrect syntax of x.mci";
    // The positions follow the layout of the chain: 0 and 1 are the counts of conditions and
    // events, 2 the event's transition, 3 to 6 the first condition, 10 the start of the cut-off
    // list, 12 to 14 the place count, transition count and name length. With a place count of 1
    // the reader takes p1 and then meets p2 where the empty name must be; with a name length of 1
    // the two-character p1 is already too long.
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"below the minimum size", chain.substr(0, 57), not_mci},
        {"minimum size, then cut", chain.substr(0, 58), syntax},
        {"byte-swapped", swapped, not_mci},
        {"negative condition count", with_int(0, -1), not_mci},
        {"negative event count", with_int(1, -5), not_mci},
        {"transition number 0", with_int(2, 0), syntax},
        {"transition number 2", with_int(2, 2), syntax},
        {"place number 9", with_int(3, 9), syntax},
        {"producer beyond the events", with_int(4, 2), syntax},
        {"negative producer", with_int(4, -1), syntax},
        {"consumer beyond the events", with_int(5, 2), syntax},
        {"cut-off of no event", with_int(10, 3), syntax},
        {"huge place count", with_int(12, 0x7fffffff), syntax},
        {"negative transition count", with_int(13, -1), syntax},
        {"huge name length", with_int(14, 0x7fffffff), syntax},
        {"negative name length", with_int(14, -1), syntax},
        {"name longer than L", with_int(14, 1), syntax},
        {"place names not ended by an empty name", with_int(12, 1), syntax},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(read_bytes<PnPrefix>(c.bytes, &err)) << c.what;
        EXPECT_EQ(err, kWarning + "\nError: " + c.message + "\n") << c.what;
        EXPECT_EQ(g_exit_status, 2) << c.what;
    }

    // A cut-off pair with a correspondent out of range, and a file whose
    // cut-off list is never ended.
    MciBytes b;
    // The chain with the pair 1, -2 in its cut-off list: event 1 exists, but -2 names no
    // correspondent.
    b.ints({2, 1, 1, 1, 0, 1, 0, 2, 1, 0, 1, -2, 0, 0, 2, 1, 2}).names({"p1", "p2"}).names({"t1"});
    std::string err;
    EXPECT_FALSE(read_bytes<PnPrefix>(b.bytes, &err));
    EXPECT_EQ(err, kWarning + "\nError: " + syntax + "\n");
    MciBytes open_list;
    // One condition and one event take the first seven numbers. The ones after them read as pairs
    // of event 1 with correspondent 1, each valid by itself, until the file runs out with no 0 to
    // end the list.
    open_list.ints({1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_FALSE(read_bytes<PnPrefix>(open_list.bytes, &err));
    EXPECT_EQ(err, kWarning + "\nError: " + syntax + "\n");
}

TEST(MciReader, EveryTruncationFails)
{
    const std::string chain = chain_mci();
    // The chain is 71 bytes long, so this covers the lengths 0 to 69; length 70 lacks just the
    // last zero byte and is checked after the loop.
    for (size_t n = 0; n < chain.size() - 1; ++n) {
        std::string err;
        EXPECT_FALSE(read_bytes<PnPrefix>(chain.substr(0, n), &err)) << n;
        // Only the presence of an error is checked, as its text depends on the length: a cut at 57
        // bytes is reported as not .mci, a cut at 58 as incorrect syntax.
        EXPECT_NE(err.find("\nError: "), std::string::npos) << n;
    }
    // The final empty name is not read.
    EXPECT_TRUE(read_bytes<PnPrefix>(chain.substr(0, chain.size() - 1)));
}

// The bytes are a valid file, but a pipe cannot be repositioned, and the reader must report that
// as an error.
TEST(MciReader, PipeIsIncorrectSyntax)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string chain = chain_mci();
    // The whole chain fits into the pipe's buffer, so this write does not block although nobody is
    // reading yet.
    ASSERT_EQ(write(fds[1], chain.data(), chain.size()), static_cast<ssize_t>(chain.size()));
    // Without this the read end would never come to an end of file, as a writer would still be
    // open.
    close(fds[1]);
    // The stream takes over the descriptor, so the later fclose also closes the read end.
    FILE* f = fdopen(fds[0], "rb");
    PnPrefix* prefix = nullptr;
    std::string err = capture_stderr([&] { prefix = read_mci_pn_prefix(f, "x.mci"); });
    fclose(f);
    EXPECT_EQ(prefix, nullptr);
    EXPECT_EQ(err, kWarning + "\nError: incorrect syntax of x.mci\n");
}

// Random damage to a valid file: every read either fails with a reported
// error or gives a prefix whose records all point into it.
TEST(MciReader, DamagedFilesNeverCrash)
{
    // The net of the sorting test with a shorter skipped section. It has a cut-off, shared places
    // and lists, so damage can hit each section of the file.
    MciBytes b;
    b.ints({4, 2, 1, 1, 1, 0, 1, 0, 1, 0, 2, 0, 2, 1, 0, 3, 2, 0, 2, 1, 0, 7, 8, 0, 0, 3, 1, 2})
        .names({"zz", "a", "b"})
        .names({"t"});
    // A fixed seed gives the same sequence of damage in each run, so a failing round can be
    // repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = b.bytes;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) {
            size_t at = random() % bytes.size();
            switch (random() % 3) {
                case 0:
                    bytes[at] = static_cast<char>(random());
                    break;
                case 1:
                    bytes[at] = static_cast<char>(bytes[at] ^ 0x80);
                    break;
                default:
                    // Cuts the file at this byte; at 0 nothing is left.
                    bytes.resize(at);
                    break;
            }
            // The next change would take a remainder by a size of zero.
            if (bytes.empty())
                break;
        }
        std::string err;
        auto prefix = read_bytes<PnPrefix>(bytes, &err);
        if (!prefix) {
            EXPECT_NE(err.find("\nError: "), std::string::npos);
            continue;
        }
        // Damage may still leave a readable file, for instance when it hits a letter of a name.
        // Then each record's own index must lead back to the same record in the prefix; at()
        // throws on an index out of range, where operator[] would read past the end.
        for (const Condition* c : prefix->conditions) {
            ASSERT_NE(c->place, nullptr);
            EXPECT_EQ(prefix->places.at(c->place->index), c->place);
        }
        for (const Event* e : prefix->events) {
            ASSERT_NE(e->transition, nullptr);
            EXPECT_EQ(prefix->transitions.at(e->transition->index), e->transition);
        }
    }
}

namespace {

// a+ -> b+ -> x -> a- -> b- along one chain of conditions, with an extra
// initial condition consumed by x; four kinds of cut-off marks.
std::unique_ptr<StgPrefix> sample_stg_prefix()
{
    // Builds the signals, places and transitions first, then the events with their conditions, and
    // derives the arcs of the net from the events. The transition names carry no kind prefix here;
    // the kind is held by the signal.
    auto prefix = std::make_unique<StgPrefix>();
    StgPrefix& p = *prefix;
    Signal* a = add_signal(p, "a", SIGNAL_INPUT);
    Signal* b = add_signal(p, "b", SIGNAL_OUTPUT);
    Signal* x = add_signal(p, "x", SIGNAL_DUMMY);
    p.sort_signals();
    const char* place_names[] = {"p0", "p1", "p2", "q"};
    for (const char* n : place_names) {
        auto* place = new StgPlace;
        place->name = n;
        add_place(p, place);
    }
    struct {
        const char* name;
        Signal* signal;
        TransitionSign sign;
    } ts[] = {{"a+", a, SIGN_PLUS},
              {"b+", b, SIGN_PLUS},
              {"x", x, SIGN_TOGGLE},
              {"a-", a, SIGN_MINUS},
              {"b-/2", b, SIGN_MINUS}};
    for (auto& d : ts) {
        auto* t = new StgTransition;
        t->name = d.name;
        t->signal = d.signal;
        t->sign = d.sign;
        add_transition(p, t);
    }
    // Adds a condition on the place with this index. Conditions are numbered in the order of these
    // calls, which the round-trip test relies on when it compares them by position.
    auto condition = [&](uint32_t place) {
        auto* c = new StgCondition;
        c->place = p.places[place];
        add_condition(p, c);
        return c;
    };
    // These two conditions have no producer, so p0 and q get the tokens set below. The marking has
    // to agree with them, because the loader works it out again from such conditions.
    StgCondition* previous = condition(0);
    StgCondition* extra = condition(3);
    p.places[0]->tokens = 1;
    p.places[3]->tokens = 1;
    for (uint32_t i = 0; i < 5; ++i) {
        auto* e = new StgEvent;
        e->transition = p.transitions[i];
        add_event(p, e);
        connect_condition_to_event(previous, e);
        if (i == 2)
            connect_condition_to_event(extra, e);
        // The places repeat in a cycle: the five events produce on p1, p2, p0, p1, p2. The
        // condition made here is also the one the next event consumes.
        previous = condition((i + 1) % 3);
        connect_event_to_condition(e, previous);
        // Must come after the event has its whole preset, or x would miss its arc from q. Each
        // transition has exactly one event here, so no arc is added twice.
        for (StgCondition* c : e->preset)
            connect_place_to_transition(c->place, e->transition);
        connect_stg_transition_to_place(e->transition, previous->place);
    }
    // Event x was connected to condition 3 before condition 1. Sorting makes the arc lists
    // independent of the order of the calls, as the round-trip test compares presets position by
    // position.
    sort_place_arcs(p);
    sort_stg_transition_arcs(p);
    sort_event_arcs(p);
    p.events[1]->cutoff.set_state(CUTOFF_INITIAL);
    p.events[2]->cutoff.set_single(p.events[0]);
    p.events[3]->cutoff.set_state(CUTOFF_UNKNOWN);
    StgEvent* several[] = {p.events[0], p.events[1]};
    // A form the file cannot hold: it is read back as CUTOFF_UNKNOWN, while the other marks
    // survive.
    p.events[4]->cutoff.set_several(std::begin(several), std::end(several));
    return prefix;
}

// Saves the prefix to a temporary stream and returns what was written. Saving must succeed and
// print nothing but the deprecation warning.
std::string saved_bytes(const StgPrefix& prefix)
{
    FILE* f = tmpfile();
    bool ok = false;
    std::string err = capture_stderr([&] { ok = save_mci_stg(prefix, f); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(err, kWarning);
    // After the save the stream stands at its end, so its position is the size of the file; it has
    // to be taken before the rewind.
    std::string bytes(static_cast<size_t>(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
    return bytes;
}

}  // namespace

// Checks two ways back from the same bytes: the plain reader, which must give equal records with
// prefixed names, and the loader, which must restore the signals and the names without prefixes.
TEST(MciStg, SaveThenReadGivesTheSamePrefix)
{
    auto original = sample_stg_prefix();
    const std::string bytes = saved_bytes(*original);
    EXPECT_EQ(original->transitions[0]->name, "a+");  // the original keeps its names
    auto back = read_bytes<StgPrefix>(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->conditions.size(), original->conditions.size());
    ASSERT_EQ(back->events.size(), original->events.size());
    for (size_t i = 0; i < original->conditions.size(); ++i) {
        const StgCondition* a = original->conditions[i];
        const StgCondition* b = back->conditions[i];
        EXPECT_EQ(a->place->name, b->place->name) << i;
        // An initial condition has no producer; kNoIndex stands in for it, so that a producer
        // missing on one side only is a difference and not a null access.
        EXPECT_EQ(a->producer ? a->producer->index : kNoIndex,
                  b->producer ? b->producer->index : kNoIndex);
        ASSERT_EQ(a->consumers.size, b->consumers.size);
        for (uint32_t k = 0; k < a->consumers.size; ++k)
            EXPECT_EQ(a->consumers[k]->index, b->consumers[k]->index);
    }
    for (size_t i = 0; i < original->events.size(); ++i) {
        const StgEvent* a = original->events[i];
        const StgEvent* b = back->events[i];
        // The file has no field for a signal's kind, so the saver puts it before the transition
        // name, and the plain reader leaves it there.
        EXPECT_EQ(kSignalKindPrefixes[a->transition->signal->kind] + a->transition->name,
                  b->transition->name);
        EXPECT_EQ(b->transition->signal, nullptr);
        ASSERT_EQ(a->preset.size, b->preset.size);
        for (uint32_t k = 0; k < a->preset.size; ++k)
            EXPECT_EQ(a->preset[k]->index, b->preset[k]->index);
        ASSERT_EQ(a->postset.size, b->postset.size);
    }
    EXPECT_EQ(back->events[0]->cutoff.state(), CUTOFF_NONE);
    EXPECT_EQ(back->events[1]->cutoff.state(), CUTOFF_INITIAL);
    EXPECT_EQ(back->events[2]->cutoff.single(), back->events[0]);
    EXPECT_EQ(back->events[3]->cutoff.state(), CUTOFF_UNKNOWN);
    EXPECT_EQ(back->events[4]->cutoff.state(), CUTOFF_UNKNOWN);  // several correspondents are lost

    // Loading derives the signals back: same names, kinds, net and arcs.
    FILE* f = memory_stream(bytes);
    std::unique_ptr<StgPrefix> loaded;
    capture_stderr([&] { loaded.reset(load_mci_stg(f, "x.mci")); });
    fclose(f);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->signals.size(), original->signals.size());
    for (size_t i = 0; i < loaded->signals.size(); ++i) {
        EXPECT_EQ(loaded->signals[i]->name, original->signals[i]->name);
        EXPECT_EQ(loaded->signals[i]->kind, original->signals[i]->kind);
    }
    ASSERT_EQ(loaded->transitions.size(), original->transitions.size());
    for (const StgTransition* t : loaded->transitions) {
        // Matched by name and not by index, because saving numbers the transitions anew.
        for (const StgTransition* o : original->transitions) {
            if (o->name != t->name)
                continue;
            EXPECT_EQ(t->sign, o->sign) << t->name;
            EXPECT_EQ(t->signal->name, o->signal->name);
            EXPECT_EQ(sorted_names(t->preset), sorted_names(o->preset)) << t->name;
            EXPECT_EQ(sorted_names(t->postset), sorted_names(o->postset)) << t->name;
        }
    }
    ASSERT_EQ(loaded->places.size(), original->places.size());
    for (const StgPlace* p : loaded->places) {
        for (const StgPlace* o : original->places) {
            if (o->name == p->name) {
                EXPECT_EQ(p->tokens, o->tokens) << p->name;
            }
        }
    }
    // The sign is also kept on the event itself; event 3 is the one of a-.
    EXPECT_EQ(loaded->events[3]->sign, SIGN_MINUS);
}

// A kind prefix is split off each name and the rest up to the sign names the signal. So i.x+ and
// O.x- both claim x, as input and as output, and are refused; d.t+ becomes t+ and collides with
// the t+ already there; O.+a leaves nothing before the sign. A name without a prefix belongs to a
// dummy signal, whose sign is dropped with a warning.
TEST(MciStg, LegacyNames)
{
    struct Case {
        std::vector<std::string> names;
        std::string messages;  // after the deprecation warning
        bool loads;
    } cases[] = {
        {{"O.a+/1", "O.a-/1"}, "", true},
        {{"i.x+", "O.x-"}, "\nError: signal x is declared with multiple type modifiers\n", false},
        {{"O.a+", "i.b+", "I.c+", "O.b-"},
         "\nError: signal b is declared with multiple type modifiers\n",
         false},
        {{"d.t+", "t+"},
         "\nWarning: dummy transition t+ cannot have sign\n\nError: removing prefix from a transition name causes a collision: t+\n",
         false},
        {{"O.+a"}, "\nError: transition has empty signal name: +a\n", false},
        {{"t+"}, "\nWarning: dummy transition t+ cannot have sign\n", true},
    };
    for (const Case& c : cases) {
        FILE* f = memory_stream(event_chain_mci(c.names));
        std::unique_ptr<StgPrefix> prefix;
        std::string err = capture_stderr([&] { prefix.reset(load_mci_stg(f, "x.mci")); });
        fclose(f);
        EXPECT_EQ(err, kWarning + c.messages) << c.names[0];
        EXPECT_EQ(static_cast<bool>(prefix), c.loads) << c.names[0];
        // The status must be set anew for each load: the last case expects 1 straight after one
        // that ended with 2.
        EXPECT_EQ(g_exit_status, c.loads ? 1 : 2) << c.names[0];
    }

    FILE* f = memory_stream(event_chain_mci({"O.a+/1", "O.a-/1"}));
    std::unique_ptr<StgPrefix> prefix;
    capture_stderr([&] { prefix.reset(load_mci_stg(f, "x.mci")); });
    fclose(f);
    ASSERT_TRUE(prefix);
    ASSERT_EQ(prefix->signals.size(), 1u);
    EXPECT_EQ(prefix->signals[0]->name, "a");
    EXPECT_EQ(prefix->signals[0]->kind, SIGNAL_OUTPUT);
    EXPECT_EQ(prefix->transitions[0]->name, "a+/1");
    EXPECT_EQ(prefix->transitions[0]->sign, SIGN_PLUS);
    EXPECT_EQ(prefix->transitions[1]->name, "a-/1");
    EXPECT_EQ(prefix->transitions[1]->sign, SIGN_MINUS);

    f = memory_stream(event_chain_mci({"t+"}));
    // The reset frees the prefix of the load before.
    capture_stderr([&] { prefix.reset(load_mci_stg(f, "x.mci")); });
    fclose(f);
    ASSERT_TRUE(prefix);
    // The sign of a dummy transition is ignored in favour of SIGN_TOGGLE, but it is still cut from
    // the signal name, which is t and not t+.
    EXPECT_EQ(prefix->transitions[0]->sign, SIGN_TOGGLE);
    EXPECT_EQ(prefix->signals[0]->kind, SIGNAL_DUMMY);
    EXPECT_EQ(prefix->signals[0]->name, "t");
}

TEST(MciStg, TransitionsOfOneNameShareOneSignal)
{
    // Transitions of one signal are kept apart in the list, so a loader that compared only
    // neighbouring names would make a, b and c more than once.
    const std::vector<std::string> names = {"O.a+/1", "i.b+",   "I.c+", "O.a-/1",
                                            "i.b-",   "O.a+/2", "I.c-"};
    FILE* f = memory_stream(event_chain_mci(names));
    std::unique_ptr<StgPrefix> prefix;
    capture_stderr([&] { prefix.reset(load_mci_stg(f, "x.mci")); });
    fclose(f);
    ASSERT_TRUE(prefix);
    ASSERT_EQ(prefix->signals.size(), 3u);
    std::map<std::string, const Signal*> by_name;
    for (const Signal* s : prefix->signals)
        EXPECT_TRUE(by_name.emplace(s->name, s).second) << s->name;
    const std::map<std::string, SignalKind> kinds = {
        {"a", SIGNAL_OUTPUT}, {"b", SIGNAL_INPUT}, {"c", SIGNAL_INTERNAL}};
    ASSERT_EQ(prefix->transitions.size(), names.size());
    for (const StgTransition* t : prefix->transitions) {
        // Each signal name here is a single letter, so once the prefix is gone character 0 is the
        // signal and character 1 the sign.
        std::string signal = t->name.substr(0, 1);
        ASSERT_TRUE(by_name.count(signal)) << t->name;
        EXPECT_EQ(t->signal, by_name[signal]) << t->name;
        EXPECT_EQ(t->signal->kind, kinds.at(signal)) << t->name;
        EXPECT_EQ(t->sign, t->name[1] == '+' ? SIGN_PLUS : SIGN_MINUS) << t->name;
    }
}

// Each write to /dev/full fails as on a full disk, without needing one.
TEST(MciWriter, FailedStreamReportsCannotWrite)
{
    auto prefix = sample_stg_prefix();
    FILE* f = fopen("/dev/full", "wb");
    ASSERT_NE(f, nullptr);
    // Without a buffer the failure shows in the write itself and not first at fclose, when
    // write_mci has already returned. setvbuf has to come before any other use of the stream.
    setvbuf(f, nullptr, _IONBF, 0);
    // Starts as true so that the false expected below can only come from write_mci.
    bool ok = true;
    std::string err = capture_stderr([&] { ok = write_mci(*prefix, f); });
    fclose(f);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, kWarning + "\nError: cannot write a file\n");
}

// A file of several hundred kilobytes (a chain of 20000 events, built number
// by number) is read and written again: the same bytes, across every point
// where the writer hands its bytes on.
TEST(MciWriter, LargeFileWrittenAgainByteForByte)
{
    std::vector<std::string> names;
    // The names are not in text order, since t10+ sorts before t2+; equal bytes therefore also
    // show that the numbering of the transitions is kept.
    for (int i = 0; i < 20000; ++i)
        names.push_back("t" + std::to_string(i) + (i % 2 ? "-" : "+"));
    const std::string bytes = event_chain_mci(names);
    // The 100010 numbers alone take 400040 bytes, well above this bound of 262144.
    ASSERT_GT(bytes.size(), size_t(4) << 16);
    FILE* in = memory_stream(bytes);
    std::unique_ptr<StgPrefix> prefix;
    capture_stderr([&] { prefix.reset(read_mci_stg_prefix(in, "x.mci")); });
    fclose(in);
    ASSERT_TRUE(prefix);
    FILE* out = tmpfile();
    bool ok = false;
    std::string err = capture_stderr([&] { ok = write_mci(*prefix, out); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(err, kWarning);
    std::string written(static_cast<size_t>(ftell(out)), '\0');
    rewind(out);
    EXPECT_EQ(fread(written.data(), 1, written.size(), out), written.size());
    fclose(out);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not both files in
    // full.
    EXPECT_TRUE(written == bytes) << written.size() << " bytes against " << bytes.size();
}

// A chain of one event per transition, of every kind and several name
// lengths, saved with its transitions in name order and in another order:
// the saver numbers them by their prefixed names either way, so both files
// are the same, and each event reads back with its own transition.
TEST(MciStg, TransitionsInNameOrderAreNumberedAsAnyOther)
{
    // The signal is a position in signal_names and kinds below, so 3 is d and 4 is bb, the two
    // dummies.
    struct ChainTransition {
        const char* name;
        int signal;
    };
    const char* signal_names[] = {"z", "a", "m", "d", "bb"};
    const SignalKind kinds[] = {SIGNAL_INPUT, SIGNAL_OUTPUT, SIGNAL_INTERNAL, SIGNAL_DUMMY,
                                SIGNAL_DUMMY};
    const std::vector<ChainTransition> chain = {{"z+", 0},   {"a+", 1},   {"m+", 2},  {"d", 3},
                                                {"bb", 4},   {"z-", 0},   {"a-", 1},  {"m-", 2},
                                                {"z+/1", 0}, {"a+/1", 1}, {"d/1", 3}, {"m-/12", 2}};
    std::string saved[2];
    for (const bool name_order : {true, false}) {
        SCOPED_TRACE(name_order ? "in name order" : "in file order");
        StgPrefix p;
        // Remembers the signals in the order of signal_names, as sort_signals may reorder the
        // prefix's own list.
        std::vector<Signal*> signals;
        for (int i = 0; i < 5; ++i)
            signals.push_back(add_signal(p, signal_names[i], kinds[i]));
        p.sort_signals();
        // One place more than there are transitions: transition i leads from place i to place i +
        // 1.
        for (size_t i = 0; i <= chain.size(); ++i) {
            auto* place = new StgPlace;
            place->name = "p" + std::to_string(i);
            add_place(p, place);
        }
        for (const ChainTransition& s : chain) {
            auto* t = new StgTransition;
            t->name = s.name;
            t->signal = signals[static_cast<size_t>(s.signal)];
            add_transition(p, t);
        }
        // Copied before the sort, so that event i gets the transition of chain entry i in both
        // rounds.
        std::vector<StgTransition*> in_file_order = p.transitions;
        if (name_order)
            sort_transitions_by_name(p);
        auto* c = new StgCondition;
        c->place = p.places[0];
        add_condition(p, c);
        p.places[0]->tokens = 1;
        for (size_t i = 0; i < chain.size(); ++i) {
            auto* e = new StgEvent;
            e->transition = in_file_order[i];
            add_event(p, e);
            // The last condition added is the one the previous event produced, or the initial one
            // for the first event.
            connect_condition_to_event(p.conditions.back(), e);
            auto* next = new StgCondition;
            next->place = p.places[i + 1];
            add_condition(p, next);
            connect_event_to_condition(e, next);
            connect_place_to_transition(p.places[i], e->transition);
            connect_stg_transition_to_place(e->transition, p.places[i + 1]);
        }
        // The bool serves as the index: name order goes to saved[1], file order to saved[0].
        saved[name_order] = saved_bytes(p);
        auto back = read_bytes<StgPrefix>(saved[name_order]);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->events.size(), chain.size());
        for (size_t i = 0; i < chain.size(); ++i) {
            const Signal* s = signals[static_cast<size_t>(chain[i].signal)];
            EXPECT_EQ(back->events[i]->transition->name,
                      kSignalKindPrefixes[s->kind] + std::string(chain[i].name));
        }
    }
    EXPECT_EQ(saved[1], saved[0]);
}
