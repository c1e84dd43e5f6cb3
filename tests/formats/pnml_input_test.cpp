/*
 * Loads PNML fixtures through the three mode-specific readers and checks what they print, what
 * exit status results and what model they build. A table drives the first test: each row names a
 * file, a mode, whether loading succeeds and the exact stderr text. The later tests open the
 * variant behind LoadedInputPtr and follow pointers between conditions, events, places and
 * signals. The last one compresses a fixture and expects it to load like the plain file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include <zlib.h>

#include "runtime/exit_status.h"
#include "formats/pnml_input.h"
#include "stderr_capture.h"

namespace {

// Selects the reader in load(). The mode matters because each reader accepts its own set of net
// types.
enum Loader { DEADLOCK, PREDICATE, STG_MODES };

std::string fixture(const char* name)
{
    return std::string(KX_TEST_DATA_DIR) + "/pnml/" + name;
}

// The return after the switch covers a value outside the enumerators, so control never runs off
// the end of the function.
LoadedInputPtr load(Loader loader, const std::string& path)
{
    switch (loader) {
        case DEADLOCK:
            return read_pnml_for_deadlock(path);
        case PREDICATE:
            return read_pnml_for_predicate(path);
        case STG_MODES:
            return read_pnml_for_stg_modes(path);
    }
    return nullptr;
}

// messages is compared as a whole, so a row also fixes the order of messages and rules out extra
// ones. An empty string means a silent load.
struct Case {
    const char* file;
    Loader loader;
    bool loads;
    const char* messages;  // everything on stderr
};

// mps.pnml appears twice because the same file is refused in predicate mode and accepted in
// deadlock mode. Rows that load with text, such as duplicate_arc.pnml, show that a warning alone
// does not stop a load. In the sanity check rows the error comes first and warnings still follow
// it, so a failed check must not end the checking early.
const Case kCases[] = {
    // Frame and syntax.
    {"empty.pnml", DEADLOCK, false, "\nError: XML node \"ROOT\" has no children\n"},
    {"no_net.pnml", DEADLOCK, false, "\nError: XML node \"pnml\" must have a child \"net\"\n"},
    {"text_before_net.pnml", DEADLOCK, false,
     "\nError: XML node \"pnml\" must have a child \"net\"\n"},
    {"net_no_type.pnml", DEADLOCK, false,
     "\nError: XML node \"net\" must have attribute \"type\"\n"},
    {"bad_close.pnml", DEADLOCK, false,
     "\nError: syntax error in an XML file: invalid closing tag name (>\n)\n"},
    {"no_original_net.pnml", DEADLOCK, false,
     "\nError: XML node \"net\" must have a child \"original_net\"\n"},
    {"no_inner_net.pnml", DEADLOCK, false,
     "\nError: XML node \"original_net\" must have a child \"net\"\n"},
    {"inner_type.pnml", DEADLOCK, false, "\nError: unexpected net type: STG\n"},
    {"no_page.pnml", DEADLOCK, false, "\nError: XML node \"net\" must have a child \"page\"\n"},
    // Net types per mode.
    {"mps.pnml", PREDICATE, false,
     "\nError: unexpected net type: merged_process:STG\nthe current mode takes only these net "
     "types: branching_process:low_level_net, branching_process:STG, merged_process:low_level_net\n"},
    {"mps.pnml", DEADLOCK, true, ""},
    {"chain.pnml", STG_MODES, false,
     "\nError: unexpected net type: branching_process:low_level_net\nthe current mode takes only "
     "these net types: branching_process:STG\n"},
    // Identifiers and references.
    {"dup_id.pnml", DEADLOCK, false, "\nError: Duplicate XML id: \"p1\"\n"},
    {"undeclared_arc.pnml", DEADLOCK, false,
     "\nError: XML identifier \"e9\" has not been declared\n"},
    {"arc_between_conditions.pnml", DEADLOCK, false,
     "\nError: XML identifier \"c1\" does not name an event\n"},
    {"arc_from_net_node.pnml", DEADLOCK, false,
     "\nError: XML identifier \"p0\" does not name a condition or an event\n"},
    {"net_arc_two_places.pnml", DEADLOCK, false,
     "\nError: XML identifier \"p1\" does not name a transition\n"},
    {"original_is_condition.pnml", DEADLOCK, false,
     "\nError: XML identifier \"c0\" does not name a place\n"},
    {"event_of_place.pnml", DEADLOCK, false,
     "\nError: XML identifier \"p1\" does not name a transition\n"},
    {"correspondent_condition.pnml", DEADLOCK, false,
     "\nError: XML identifier \"c0\" does not name an event\n"},
    {"signal_of_place.pnml", STG_MODES, false,
     "\nError: XML identifier \"p1\" does not name a signal\n"},
    {"missing_original.pnml", DEADLOCK, false,
     "\nError: XML node \"place\" must have a child \"originalNode\"\n"},
    {"duplicate_arc.pnml", DEADLOCK, true, "\nWarning: ignoring duplicate arc: c0 --> e0\n"},
    {"repeated_arcs.pnml", DEADLOCK, true,
     "\nWarning: ignoring duplicate arc: e0 --> c1\n\nWarning: ignoring duplicate arc: c0 --> e0\n"},
    {"two_producers.pnml", DEADLOCK, false,
     "\nError: condition \"c2\" has more than one incoming arc\n"},
    // Values.
    {"no_marking_text.pnml", DEADLOCK, false,
     "\nError: XML node \"initialMarking\" must have a child \"text\"\n"},
    {"mp_no_depth.pnml", DEADLOCK, false,
     "\nError: XML node \"place\" must have a child \"occurrence_depth\"\n"},
    {"bad_initial_value.pnml", STG_MODES, false,
     "\nError: attribute \"initialValue\" of XML node \"signal\" has incorrect value \"x\"\n"},
    {"bad_signal_type.pnml", STG_MODES, false,
     "\nError: attribute \"type\" of XML node \"signal\" has incorrect value \"Output\"\n"},
    {"bad_sign.pnml", STG_MODES, false,
     "\nError: attribute \"sign\" of XML node \"signal\" has incorrect value \"+-\"\n"},
    {"dummy_value.pnml", STG_MODES, false,
     "\nError: dummy signal d has an initial value distinct from '?'\n"},
    {"signal_twice.pnml", STG_MODES, false,
     "\nError: signal a is declared more then once (file XML, line 0)\n"},
    {"no_transition_signal.pnml", STG_MODES, false,
     "\nError: XML node \"transition\" must have a child \"signal\"\n"},
    // Order the rest of the system relies on.
    {"initial_after.pnml", DEADLOCK, false,
     "\nError: initial condition c2 follows non-initial condition c1\n"},
    {"event_before_producer.pnml", DEADLOCK, false,
     "\nError: event e0 consumes condition c1, produced by the later event e1\n"},
    // Sanity checks: every check runs, in order.
    {"empty_presets.pnml", DEADLOCK, false,
     "\nError: the net contains 2 transition(s) with empty preset: e0, e4\n"
     "\nWarning: the net contains 3 transition(s) with empty postset: e1, e2, e3\n"
     "\nWarning: *T<T* for transition e0; the net may be unbounded\n"
     "\nWarning: *T<T* for transition e4; the net may be unbounded\n"},
    {"mp_unsafe_isolated.pnml", DEADLOCK, false,
     "\nError: the initial marking is not safe: place(s) c3\n"
     "\nWarning: *T=T* for transition e0; |*T|=1\n"
     "\nWarning: the net contains 1 isolated place(s): c3\n"
     "\nWarning: the net contains 1 unmarked place(s) with no producing arcs: c0\n"},
    // STG consistency.
    {"inconsistent.pnml", STG_MODES, false,
     "\nError: the STG is inconsistent, signal a; trace:\na-\n"},
    {"assumed_value.pnml", STG_MODES, true,
     "\nWarning: signal a is assigned initial value 0\n"
     "\nWarning: signal x is dead\n"
     "\nWarning: signal x is assigned initial value 0\n"},
    {"cycle4.pnml", STG_MODES, true, ""},
};

}  // namespace

TEST(PnmlInput, FixturesLoadOrFailWithTheirMessages)
{
    // input starts out null for each row, so a model from the previous row cannot make this one
    // look loaded.
    for (const Case& c : kCases) {
        LoadedInputPtr input;
        std::string err = capture_stderr([&] { input = load(c.loader, fixture(c.file)); });
        EXPECT_EQ(input != nullptr, c.loads) << c.file;
        EXPECT_EQ(err, c.messages) << c.file;
        // Raising by 0 asks for no higher level; the returned value is used as the status so far.
        // mps.pnml in deadlock mode expects STATUS_OK right after a row that failed, so the status
        // has to belong to this load alone.
        uint32_t status = raise_exit_status(0);
        // Failure decides first, then whether anything was printed: duplicate_arc.pnml loads with
        // a message and gives STATUS_WARNING, while cycle4.pnml loads silently and gives
        // STATUS_OK.
        uint32_t expected = !c.loads ? STATUS_ERROR : err.empty() ? STATUS_OK : STATUS_WARNING;
        EXPECT_EQ(status, expected) << c.file;
    }
}

// The bare name is not passed through fixture(), so it is looked up in the working directory, and
// the message must repeat it exactly as given.
TEST(PnmlInput, MissingFile)
{
    std::string err =
        capture_stderr([] { EXPECT_EQ(read_pnml_for_deadlock("missing.pnml"), nullptr); });
    EXPECT_EQ(err, "\nError: cannot open \"missing.pnml\" for input\n");
}

// The prefix is a single chain: condition i feeds event i, which produces condition i + 1, for a+,
// b+, a-, b-. Five conditions therefore go with four events, and the last condition lies on the
// same place as the first, closing the cycle of the net.
TEST(PnmlInput, StgPrefixModel)
{
    LoadedInputPtr input = read_pnml_for_stg_modes(fixture("cycle4.pnml"));
    ASSERT_NE(input, nullptr);
    // Alternative 1 is the STG prefix. Checking the index first gives a plain test failure, where
    // std::get on another alternative would throw.
    ASSERT_EQ(input->index(), 1u);
    const StgPrefix& prefix = std::get<StgPrefix>(*input);
    // Signals by kind: input b, then output a.
    ASSERT_EQ(prefix.signals.size(), 2u);
    EXPECT_EQ(prefix.signals[0]->name, "b");
    EXPECT_EQ(prefix.signals[1]->name, "a");
    // Each value is the index where a kind starts: inputs fill [0, 1) and outputs [1, 2).
    // dummies_begin equals the number of signals, so there are no dummies.
    EXPECT_EQ(prefix.outputs_begin, 1u);
    EXPECT_EQ(prefix.dummies_begin, 2u);
    ASSERT_EQ(prefix.conditions.size(), 5u);
    ASSERT_EQ(prefix.events.size(), 4u);
    const char* names[] = {"a+", "b+", "a-", "b-"};
    const TransitionSign signs[] = {SIGN_PLUS, SIGN_PLUS, SIGN_MINUS, SIGN_MINUS};
    for (uint32_t i = 0; i < 4; ++i) {
        const StgEvent* e = prefix.events[i];
        EXPECT_EQ(e->index, i);
        EXPECT_EQ(e->transition->name, names[i]);
        EXPECT_EQ(e->sign, signs[i]);
        // The size is asserted before element 0 is read, so a wrong count ends the test instead of
        // indexing an empty list.
        ASSERT_EQ(e->preset.size, 1u);
        EXPECT_EQ(e->preset[0], prefix.conditions[i]);
        ASSERT_EQ(e->postset.size, 1u);
        EXPECT_EQ(e->postset[0], prefix.conditions[i + 1]);
        EXPECT_EQ(prefix.conditions[i + 1]->producer, e);
        // Only b-, the last event, is a cut-off. It puts the token back on p0, where the initial
        // condition lies, which is why its state is CUTOFF_INITIAL and not a link to another
        // event.
        EXPECT_EQ(e->cutoff.state(), i == 3 ? CUTOFF_INITIAL : CUTOFF_NONE);
    }
    // A null producer marks an initial condition; no event made it.
    EXPECT_EQ(prefix.conditions[0]->producer, nullptr);
    EXPECT_EQ(prefix.conditions[4]->place, prefix.conditions[0]->place);
    EXPECT_EQ(prefix.conditions[0]->place->tokens, 1u);
    EXPECT_EQ(prefix.conditions[0]->place->name, "p0");
}

// Shorter names come first, so p10 follows p2 although plain byte order would put it before.
// Sorting has to renumber index as well, and conditions must keep pointing at the right place
// records after the move.
TEST(PnmlInput, PlacesSortedByNameAndCutoffLists)
{
    LoadedInputPtr input = read_pnml_for_deadlock(fixture("chain.pnml"));
    ASSERT_NE(input, nullptr);
    const PnPrefix& prefix = std::get<PnPrefix>(*input);
    ASSERT_EQ(prefix.places.size(), 3u);
    EXPECT_EQ(prefix.places[0]->name, "p1");
    EXPECT_EQ(prefix.places[1]->name, "p2");
    EXPECT_EQ(prefix.places[2]->name, "p10");
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(prefix.places[i]->index, i);
    // The condition after the first transition is still condition 1.
    EXPECT_EQ(prefix.conditions[1]->place->name, "p2");
    const Event* e1 = prefix.events[1];
    // CUTOFF_SEVERAL means the event has a list of correspondents, which cutoff_correspondents
    // returns as a vector. Here the list holds event 0 twice: repeats are kept, and they still
    // count as several.
    ASSERT_EQ(e1->cutoff.state(), CUTOFF_SEVERAL);
    std::vector<Event*> correspondents = cutoff_correspondents(e1->cutoff);
    ASSERT_EQ(correspondents.size(), 2u);
    EXPECT_EQ(correspondents[0], prefix.events[0]);
    EXPECT_EQ(correspondents[1], prefix.events[0]);
}

// Alternative 3 is the merged process of an STG. Its conditions hold a list of producers, where a
// prefix condition has a single pointer, because several events may produce the same merged
// condition.
TEST(PnmlInput, MergedProcessModel)
{
    LoadedInputPtr input = read_pnml_for_deadlock(fixture("mps.pnml"));
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->index(), 3u);
    const StgMergedProcess& mp = std::get<StgMergedProcess>(*input);
    ASSERT_EQ(mp.conditions.size(), 2u);
    EXPECT_EQ(mp.conditions[0]->tokens, 1u);
    EXPECT_EQ(mp.conditions[0]->depth, 1);
    EXPECT_EQ(mp.conditions[1]->tokens, 0u);
    ASSERT_EQ(mp.conditions[1]->producers.size, 1u);
    EXPECT_EQ(mp.conditions[1]->producers[0], mp.events[0]);
    EXPECT_FALSE(mp.events[0]->cutoff);
}

TEST(PnmlInput, GzipInputLoadsLikeThePlainFile)
{
    std::string plain = fixture("cycle4.pnml");
    // The process id keeps test processes running at the same time from writing to the same
    // temporary file.
    std::string gz = testing::TempDir() + "kx_cycle4_" + std::to_string(getpid()) + ".pnml.gz";
    {
        FILE* in = fopen(plain.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        gzFile out = gzopen(gz.c_str(), "wb");
        char buf[4096];
        size_t n;
        // fread returns a short count for the last block and 0 at the end, so exactly the bytes
        // read are written.
        while ((n = fread(buf, 1, sizeof buf, in)) > 0)
            gzwrite(out, buf, static_cast<unsigned>(n));
        // Has to come before the file is loaded: closing flushes the remaining compressed data and
        // writes the gzip trailer.
        gzclose(out);
        fclose(in);
    }
    LoadedInputPtr a, b;
    std::string err_a = capture_stderr([&] { a = read_pnml_for_stg_modes(plain); });
    std::string err_b = capture_stderr([&] { b = read_pnml_for_stg_modes(gz); });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Compression must not show in the messages. The models are compared by event count only,
    // since their records are separate objects with different addresses.
    EXPECT_EQ(err_a, err_b);
    EXPECT_EQ(std::get<StgPrefix>(*a).events.size(), std::get<StgPrefix>(*b).events.size());
    unlink(gz.c_str());
}
