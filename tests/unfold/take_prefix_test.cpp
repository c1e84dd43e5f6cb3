// The prefix handed out as model records holds what the unfolder built, on
// one thread and on several.
#include <gtest/gtest.h>

#include "generated_nets.h"
#include "stg_builder.h"
#include "unfold/prefix_unfolder.h"

using namespace unfold_test;

namespace {

// The model prefix in format_prefix's text.
std::string model_text(const StgPrefix& p)
{
    std::string out;
    for (const StgCondition* c : p.conditions) {
        out += "b" + std::to_string(c->index) + " " + c->place->name;
        if (c->producer != nullptr)
            out += " <e" + std::to_string(c->producer->index);
        out += "\n";
    }
    for (const StgEvent* e : p.events) {
        out += "e" + std::to_string(e->index) + " " + e->transition->name + " :";
        for (const StgCondition* c : e->preset)
            out += " b" + std::to_string(c->index);
        out += " ->";
        for (const StgCondition* c : e->postset)
            out += " b" + std::to_string(c->index);
        if (e->cutoff.state() == CUTOFF_INITIAL)
            out += " cutoff initial";
        if (e->cutoff.state() == CUTOFF_SINGLE)
            out += " cutoff e" + std::to_string(e->cutoff.single()->index);
        if (e->cutoff.state() == CUTOFF_SEVERAL) {
            out += " cutoff";
            for (const StgEvent* f : *e->cutoff.owned_list())
                out += " e" + std::to_string(f->index);
        }
        out += "\n";
    }
    return out;
}

// Every condition's consumers are the events with it in their preset, in
// index order; records sit at their index.
void expect_consumers_from_presets(const StgPrefix& p)
{
    std::vector<std::vector<uint32_t>> expected(p.conditions.size());
    for (size_t i = 0; i < p.events.size(); ++i) {
        ASSERT_EQ(p.events[i]->index, i);
        for (const StgCondition* c : p.events[i]->preset)
            expected[c->index].push_back(p.events[i]->index);
    }
    for (size_t i = 0; i < p.conditions.size(); ++i) {
        ASSERT_EQ(p.conditions[i]->index, i);
        std::vector<uint32_t> got;
        for (const StgEvent* e : p.conditions[i]->consumers)
            got.push_back(e->index);
        ASSERT_EQ(got, expected[i]) << "b" << i;
    }
}

// philosophers 2800: a first batch of 2800 events, so several threads run
// and the records come in many pieces; handshakes: a dummy shortcut per
// branch gives cut-offs.
TEST(TakePrefix, ModelRecordsHoldTheUnfoldersPrefixForEveryThreadCount)
{
    for (const std::string& text : {philosophers(2800), handshakes(300)}) {
        auto net = build_stg(text);
        std::string first;
        for (uint32_t threads : {1u, 8u}) {
            PrefixUnfolder u(*net, options(threads));
            u.run();
            const std::string expected = format_prefix(u);
            StgPrefix p = u.take_prefix();
            EXPECT_EQ(model_text(p), expected) << threads << " threads";
            expect_consumers_from_presets(p);
            if (first.empty())
                first = expected;
            EXPECT_EQ(expected, first) << threads << " threads";
        }
    }
}

}  // namespace
