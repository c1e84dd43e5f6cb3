#pragma once
// Independent checks of small STGs by explicit state search: safety,
// reachable markings, deadlocks, firing sequences up to a depth, and strict
// alternation of two signals. Also the unfolding of an STG written as text.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/prefix.h"
#include "model/stg_check.h"
#include "token_game.h"
#include "unfold/prefix_unfolder.h"
#include "unfold/stg_builder.h"

namespace behaviour {

using token_game::enabled;
using token_game::fire;
using token_game::initial_marking;
using token_game::Marking;

struct Exploration {
    bool safe = true;
    std::set<Marking> states;
    std::set<Marking> deadlocks;
};

inline Exploration explore(const StgNet& net)
{
    Exploration x;
    std::vector<Marking> work = {initial_marking(net)};
    x.states.insert(work.back());
    while (!work.empty() && x.states.size() < 100000) {
        Marking m = work.back();
        work.pop_back();
        bool any = false;
        for (const StgTransition* t : net.transitions) {
            if (!enabled(t, m))
                continue;
            any = true;
            Marking n = fire(t, m);
            for (uint32_t v : n)
                if (v > 1)
                    x.safe = false;
            if (x.safe && x.states.insert(n).second)
                work.push_back(n);
        }
        if (!any)
            x.deadlocks.insert(m);
    }
    return x;
}

// Every firing sequence of at most `depth` transitions, by name.
inline std::set<std::vector<std::string>> traces(const StgNet& net, uint32_t depth)
{
    std::set<std::vector<std::string>> out;
    std::vector<std::string> path;
    std::function<void(const Marking&)> walk = [&](const Marking& m) {
        out.insert(path);
        if (path.size() == depth)
            return;
        for (const StgTransition* t : net.transitions)
            if (enabled(t, m)) {
                path.push_back(t->name);
                walk(fire(t, m));
                path.pop_back();
            }
    };
    walk(initial_marking(net));
    return out;
}

// In every run the changes of a and b strictly alternate.
inline bool alternate(const StgNet& net, const Signal* a, const Signal* b)
{
    std::set<std::pair<Marking, int>> seen;
    std::vector<std::pair<Marking, int>> work = {{initial_marking(net), 0}};
    seen.insert(work.back());
    while (!work.empty()) {
        auto [m, last] = work.back();
        work.pop_back();
        for (const StgTransition* t : net.transitions) {
            if (!enabled(t, m))
                continue;
            int now = t->signal == a ? 1 : t->signal == b ? 2 : 0;
            if (now != 0 && now == last)
                return false;
            std::pair<Marking, int> n{fire(t, m), now != 0 ? now : last};
            if (seen.insert(n).second)
                work.push_back(n);
        }
    }
    return true;
}

inline StgTransition* transition(const StgNet& net, const std::string& name)
{
    for (StgTransition* t : net.transitions)
        if (t->name == name)
            return t;
    ADD_FAILURE() << "no transition " << name;
    return nullptr;
}

inline Signal* signal(const StgNet& net, const std::string& name)
{
    for (Signal* s : net.signals)
        if (s->name == name)
            return s;
    ADD_FAILURE() << "no signal " << name;
    return nullptr;
}

// The STG of the text (all signals outputs, `inputs` turned into inputs),
// unfolded with the given number of threads.
inline StgPrefix unfold_text_stg(const std::string& text,
                                 const std::vector<std::string>& inputs = {}, uint32_t threads = 1)
{
    std::unique_ptr<StgNet> net = unfold_test::build_stg(text);
    for (Signal* s : net->signals)
        for (const std::string& name : inputs)
            if (s->name == name)
                s->kind = SIGNAL_INPUT;
    net->sort_signals();
    PrefixUnfolder unfolder(*net, unfold_test::options(threads));
    return unfolder.run_all();
}

// The same with the prefix checked as the loaders check theirs.
inline StgPrefix unfold_checked_stg(const std::string& text)
{
    StgPrefix prefix = unfold_text_stg(text);
    EXPECT_TRUE(check_stg(prefix));
    return prefix;
}

}  // namespace behaviour
