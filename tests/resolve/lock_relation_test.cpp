#include "resolve/lock_relation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../model/stg_fixture.h"
#include "resolve/transformation_text.h"

namespace {

using Pairs = std::vector<std::pair<const char*, const char*>>;

// Output transitions d, d1, d2, x, y, z and the input transition i; `net`
// arcs become places between two transitions, `lock` arcs the lock graph.
struct LockFixture {
    StgNet net;
    std::map<std::string, StgTransition*> t;
    SccVertexList graph;

    LockFixture(const Pairs& net_arcs, const Pairs& lock_arcs)
    {
        Signal* out = add_signal(net, "o", SIGNAL_OUTPUT);
        Signal* in = add_signal(net, "i", SIGNAL_INPUT);
        net.sort_signals();
        for (const char* name : {"d", "d1", "d2", "i", "x", "y", "z"})
            t[name] =
                fixture::add_stg_transition(net, name, name[0] == 'i' ? in : out, SIGN_TOGGLE);
        for (auto [from, to] : net_arcs) {
            StgPlace* p = fixture::add_stg_place(net, std::string(from) + ">" + to);
            connect_stg_transition_to_place(t[from], p);
            connect_place_to_transition(p, t[to]);
        }
        sort_place_arcs(net);
        for (StgTransition* u : net.transitions) {
            auto v = std::make_unique<SccVertex>();
            v->number = static_cast<int32_t>(u->index);
            v->payload = u;
            graph.push_back(std::move(v));
        }
        for (auto [from, to] : lock_arcs)
            add_scc_arc(graph[t[from]->index].get(), graph[t[to]->index].get());
        for (auto& v : graph) {
            auto by_number = [](const SccVertex* a, const SccVertex* b) {
                return a->number < b->number;
            };
            std::sort(v->in_neighbours.begin(), v->in_neighbours.end(), by_number);
            std::sort(v->out_neighbours.begin(), v->out_neighbours.end(), by_number);
        }
    }
};

TEST(LockRelation, GeneralInsertionsFromCompatibleCliques)
{
    const struct {
        const char* name;
        std::vector<const char*> destinations;
        Pairs net_arcs;
        Pairs lock_arcs;
        std::vector<std::string> expected;
    } cases[] = {
        // d's only lock neighbour is an input.
        {"input neighbour only", {"d"}, {}, {{"d", "i"}, {"i", "d"}}, {}},
        // x and y follow d in the lock graph and are compatible; z precedes
        // d and is incompatible with both; single transitions give nothing.
        {"successors together",
         {"d"},
         {{"d", "x"}},
         {{"d", "x"}, {"d", "y"}, {"z", "d"}},
         {"{d}-$->{x,y}"}},
        // An arc between x and y makes them incompatible.
        {"joined successors", {"d"}, {}, {{"d", "x"}, {"d", "y"}, {"z", "d"}, {"x", "y"}}, {}},
        // Both are successor transitions of d in the net.
        {"net successors only", {"d"}, {{"d", "x"}, {"d", "y"}}, {{"d", "x"}, {"d", "y"}}, {}},
        // x follows both destinations in the net (no candidate); y lies after
        // d1 only (d2 starred); z after neither.
        {"two destinations",
         {"d1", "d2"},
         {{"d1", "x"}, {"d2", "x"}},
         {{"d1", "x"}, {"d1", "y"}, {"z", "d1"}, {"d2", "x"}, {"y", "d2"}, {"z", "d2"}},
         {"{d1,d2*}-$->{y}", "{d1*,d2*}-$->{z}"}},
    };
    for (const auto& c : cases) {
        LockFixture f(c.net_arcs, c.lock_arcs);
        std::vector<StgTransition*> destinations;
        for (const char* d : c.destinations)
            destinations.push_back(f.t[d]);
        std::vector<std::string> got;
        for (const SignalInsertion& r : compute_lock_relation(destinations, f.graph)) {
            EXPECT_EQ(r.kind, INSERT_GENERAL);
            got.push_back(insertion_text(r));
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

}  // namespace
