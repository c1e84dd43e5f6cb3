// The walker's base set by set_base, reached from earlier bases while the
// prefix grows, holds the marks and counts of a fresh walker that includes
// the base's past, also after level-1 exclusions made on top of the
// previous base.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "generated_nets.h"
#include "nets.h"
#include "stg_builder.h"
#include "unfold/prefix_walker.h"

using namespace unfold_test;

namespace {

struct Marks {
    std::vector<int16_t> events, conditions;
    std::vector<uint32_t> counts;
    bool operator==(const Marks&) const = default;
};

// A copy of a finished prefix built up again event by event, as the
// unfolder adds them.
struct GrowingPrefix {
    std::vector<UnfoldEvent*> events;
    std::vector<UnfoldCondition*> conditions;
    std::vector<std::unique_ptr<UnfoldEvent>> own_events;
    std::vector<std::unique_ptr<UnfoldCondition>> own_conditions;
    std::vector<UnfoldCondition*> copy_of;  // by index in the finished prefix

    explicit GrowingPrefix(const PrefixUnfolder& u) : copy_of(u.conditions().size(), nullptr)
    {
        for (const UnfoldCondition* c : u.conditions())
            if (c->producer == nullptr)
                add_condition(c, nullptr);
    }
    void add_condition(const UnfoldCondition* c, UnfoldEvent* producer)
    {
        auto n = std::make_unique<UnfoldCondition>();
        n->place = c->place;
        n->producer = producer;
        n->index = static_cast<uint32_t>(conditions.size());
        conditions.push_back(n.get());
        copy_of[c->index] = n.get();
        if (producer != nullptr)
            producer->postset.push_back(n.get());
        own_conditions.push_back(std::move(n));
    }
    void add_event(const UnfoldEvent* e)
    {
        auto n = std::make_unique<UnfoldEvent>();
        n->transition = e->transition;
        n->local_size = e->local_size;
        n->index = static_cast<uint32_t>(events.size());
        for (const UnfoldCondition* c : e->preset) {
            n->preset.push_back(copy_of[c->index]);
            copy_of[c->index]->consumers.push_back(n.get());
        }
        events.push_back(n.get());
        for (const UnfoldCondition* c : e->postset)
            add_condition(c, n.get());
        own_events.push_back(std::move(n));
    }
};

Marks marks_of(const PrefixWalker& w, const GrowingPrefix& g, size_t places)
{
    Marks m;
    for (const UnfoldEvent* e : g.events)
        m.events.push_back(w.event_mark(e));
    for (const UnfoldCondition* c : g.conditions)
        m.conditions.push_back(w.condition_mark(c));
    for (uint32_t p = 0; p < places; ++p)
        m.counts.push_back(w.count(p));
    return m;
}

// The last conditions of the prefix, excluded at level 1 as the search
// excludes those after a group.
void exclude_tail(PrefixWalker& w, const GrowingPrefix& g, size_t n)
{
    const std::vector<UnfoldCondition*>& cs = g.conditions;
    const size_t from = cs.size() > n ? cs.size() - n : 0;
    w.push_conditions(cs.data() + from, cs.data() + cs.size());
    w.exclude_future();
}

class WalkerBases : public testing::TestWithParam<NamedNet> {};

TEST_P(WalkerBases, SameMarksAsAFreshWalker)
{
    auto net = build_stg(GetParam().text);
    PrefixUnfolder u(*net, options(1));
    u.run();
    ASSERT_GT(u.events().size(), 4u);
    const size_t places = u.net().places.size();
    GrowingPrefix g(u);
    PrefixWalker kept(u.net(), g.events, g.conditions);
    // After each new event a few bases: random events, the producers of a
    // random event's preset (in its past), none now and then.
    std::mt19937 random(7);
    size_t step = 0;
    for (const UnfoldEvent* e : u.events()) {
        g.add_event(e);
        std::vector<const UnfoldEvent*> bases;
        for (int i = 0; i < 2; ++i) {
            const UnfoldEvent* x = g.events[random() % g.events.size()];
            for (const UnfoldCondition* c : x->preset)
                if (c->producer != nullptr && random() % 2 == 0)
                    bases.push_back(c->producer);
            bases.push_back(random() % 8 == 0 ? nullptr : x);
        }
        for (const UnfoldEvent* b : bases) {
            kept.set_base(b);
            PrefixWalker fresh(u.net(), g.events, g.conditions);
            if (b != nullptr) {
                fresh.push_events(&g.events[b->index], &g.events[b->index] + 1);
                fresh.close_past();
            }
            ASSERT_EQ(marks_of(kept, g, places), marks_of(fresh, g, places)) << "base " << step;
            const size_t tail = step % 4;
            exclude_tail(kept, g, tail);
            exclude_tail(fresh, g, tail);
            ASSERT_EQ(marks_of(kept, g, places), marks_of(fresh, g, places))
                << "exclusions after base " << step;
            ++step;
        }
    }
}

std::vector<NamedNet> walker_nets()
{
    return {{"muller5", muller_pipeline(5)},
            {"philosophers3", philosophers(3)},
            {"handshakes3", handshakes(3)},
            {"counters_mutex", counters(2, 2, true)}};
}

INSTANTIATE_TEST_SUITE_P(Nets, WalkerBases, testing::ValuesIn(walker_nets()),
                         [](const testing::TestParamInfo<NamedNet>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
