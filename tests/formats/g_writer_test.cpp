#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "compose/g_reader.h"
#include "formats/g_writer.h"
#include "model/stg_net.h"

namespace {

Signal* signal(StgNet& net, const std::string& name, SignalKind kind)
{
    Signal* s = new Signal(name, kind);
    net.signals.push_back(s);
    return s;
}

StgPlace* place(StgNet& net, const std::string& name, uint32_t tokens = 0)
{
    StgPlace* p = new StgPlace;
    p->name = name;
    p->tokens = tokens;
    add_place(net, p);
    return p;
}

StgTransition* transition(StgNet& net, const std::string& name, Signal* s, TransitionSign sign)
{
    StgTransition* t = new StgTransition;
    t->name = name;
    t->signal = s;
    t->sign = sign;
    add_transition(net, t);
    return t;
}

std::string written(const StgNet& net)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    EXPECT_TRUE(write_g(net, stream));
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

TEST(GWriter, WritesDeclarationsGraphAndMarking)
{
    StgNet net;
    Signal* a = signal(net, "a", SIGNAL_INPUT);
    signal(net, "b", SIGNAL_INPUT);
    Signal* c = signal(net, "c", SIGNAL_OUTPUT);
    Signal* d = signal(net, "d", SIGNAL_DUMMY);
    net.sort_signals();
    StgTransition* ap = transition(net, "a+", a, SIGN_PLUS);
    StgTransition* cm = transition(net, "O.c-", c, SIGN_MINUS);
    StgTransition* dt = transition(net, "d", d, SIGN_TOGGLE);
    // p: one input, two outputs: written by name.
    StgPlace* p = place(net, "p", 1);
    // q: implicit between a+ and c-, two tokens.
    StgPlace* q = place(net, "q", 2);
    // r: implicit self-loop of d, marked.
    StgPlace* r = place(net, "r", 1);
    // s: no output transition; only on a+'s line.
    StgPlace* s = place(net, "s");
    // lonely: marked without arcs: a line of its own, so that it is declared.
    place(net, "lonely", 1);
    connect_stg_transition_to_place(dt, p);
    connect_place_to_transition(p, ap);
    connect_place_to_transition(p, cm);
    connect_stg_transition_to_place(ap, q);
    connect_place_to_transition(q, cm);
    connect_stg_transition_to_place(dt, r);
    connect_place_to_transition(r, dt);
    connect_stg_transition_to_place(ap, s);

    EXPECT_EQ(written(net),
              "\n.inputs a b\n.outputs c\n.dummy d"
              "\n\n.graph"
              "\np a+ c-"
              "\nlonely"
              "\na+ c- s"
              "\nd p d"
              "\n\n.marking { p <a+,c->=2 <d,d> lonely }\n.end\n");
}

TEST(GWriter, EmptyNetAndPrefixRule)
{
    StgNet empty;
    EXPECT_EQ(written(empty), "\n\n.graph\n\n.marking { }\n.end\n");

    // Only the four legacy prefixes are dropped, and only from transitions:
    // the place I.p is not written as p (its name, which the reader would
    // not take, becomes a fresh one).
    StgNet net;
    Signal* x = signal(net, "d.x", SIGNAL_INTERNAL);
    net.sort_signals();
    StgTransition* t1 = transition(net, "d.x+", x, SIGN_PLUS);
    StgTransition* t2 = transition(net, "o.x-", x, SIGN_MINUS);
    StgPlace* p = place(net, "I.p", 1);
    connect_stg_transition_to_place(t1, p);
    connect_place_to_transition(p, t2);
    connect_place_to_transition(p, t1);
    EXPECT_EQ(written(net),
              "\n.internal d.x\n\n.graph\np_1 o.x- x+\nx+ p_1\n\n.marking { p_1 }\n.end\n");
}

TEST(GWriter, FailedStreamIsReported)
{
    StgNet net;
    FILE* full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(write_g(net, full));
    fclose(full);
}

}  // namespace

// Places that an implicit arc would lose are written by name: the second
// place between the same two transitions, and a marked place without
// output transitions.
TEST(GWriter, PlacesThatWouldBeLostAreExplicit)
{
    StgNet net;
    Signal* a = signal(net, "a", SIGNAL_INPUT);
    net.sort_signals();
    StgPlace* p1 = place(net, "p1");
    StgPlace* p2 = place(net, "p2");
    StgPlace* p3 = place(net, "p3", 1);
    place(net, "q", 2);
    StgTransition* up = transition(net, "a+", a, SIGN_PLUS);
    StgTransition* down = transition(net, "a-", a, SIGN_MINUS);
    for (StgPlace* p : {p1, p2}) {
        connect_stg_transition_to_place(up, p);
        connect_place_to_transition(p, down);
    }
    connect_stg_transition_to_place(down, p3);
    connect_place_to_transition(p3, up);
    EXPECT_EQ(
        written(net),
        "\n.inputs a\n\n.graph\np2 a-\nq\na+ a- p2\na- a+\n\n.marking { <a-,a+> q=2 }\n.end\n");
}

// Every place written by name reads back as that place: names the reader
// cannot take, or would take as a transition or as an earlier place, become
// fresh names; readable names stay.
TEST(GWriter, PlaceNamesReadBack)
{
    StgNet net;
    Signal* a = signal(net, "a", SIGNAL_INPUT);
    Signal* b = signal(net, "b", SIGNAL_OUTPUT);
    net.sort_signals();
    StgTransition* ap = transition(net, "a+", a, SIGN_PLUS);
    StgTransition* bp = transition(net, "b+", b, SIGN_PLUS);
    const char* const names[] = {"<b+,a->", "a", "b+/2", "x y", "q+/2", "p_1", "q+/2", "@:$_9~"};
    for (const char* name : names) {
        StgPlace* p = place(net, name, 1);
        connect_stg_transition_to_place(bp, p);
        connect_place_to_transition(p, ap);
        connect_place_to_transition(p, bp);
    }
    EXPECT_EQ(written(net),
              "\n.inputs a\n.outputs b\n\n.graph\np_2 a+ b+\np_3 a+ b+\np_4 a+ b+\np_5 a+ b+\n"
              "q+/2 a+ b+\np_1 a+ b+\np_6 a+ b+\n@:$_9~ a+ b+\n"
              "b+ p_2 p_3 p_4 p_5 q+/2 p_1 p_6 @:$_9~\n\n"
              ".marking { p_2 p_3 p_4 p_5 q+/2 p_1 p_6 @:$_9~ }\n.end\n");

    const std::string text = written(net);
    std::istringstream in(text);
    std::unique_ptr<StgNet> back = parse_g(in, "back.g");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->places.size(), std::size(names));
    EXPECT_EQ(back->transitions.size(), 2u);
}

// A place whose consumer was removed keeps its implicit name; it is written
// under a fresh one, and the rest of the text is as before.
TEST(GWriter, DeadConsumerPlaceIsRenamed)
{
    StgNet net;
    Signal* a = signal(net, "a", SIGNAL_INPUT);
    Signal* b = signal(net, "b", SIGNAL_OUTPUT);
    net.sort_signals();
    StgPlace* p = place(net, "p", 1);
    StgPlace* dead = place(net, "<b+,a->");
    StgTransition* bp = transition(net, "b+", b, SIGN_PLUS);
    StgTransition* bm = transition(net, "b-", b, SIGN_MINUS);
    transition(net, "a+", a, SIGN_PLUS);
    connect_place_to_transition(p, bp);
    connect_stg_transition_to_place(bp, dead);
    connect_stg_transition_to_place(bp, place(net, "<b+,b->"));
    connect_place_to_transition(net.places.back(), bm);
    connect_stg_transition_to_place(bm, p);
    EXPECT_EQ(
        written(net),
        "\n.inputs a\n.outputs b\n\n.graph\nb+ p_1 b-\nb- b+\n\n.marking { <b-,b+> }\n.end\n");
}
