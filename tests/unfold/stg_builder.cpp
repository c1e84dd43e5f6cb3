/*
 * Builds an StgNet from a short text and works out sets of states that can be compared: by a
 * search over the net's markings, from the global visible_states, and from the configurations of
 * an unfolded prefix. All of them are brought into the State form with both lists ascending, so
 * equal states meet in a std::set. The functions that take a PrefixUnfolder only read its events
 * and conditions, so it must have been run first; unfold_text does the run itself. prefix_states
 * and local_state each collect a set of events and leave the step to a State to state_of.
 */
#include "stg_builder.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>

#include "../synth/stg_states.h"
#include "model/petri_net.h"

namespace unfold_test {

namespace {

std::vector<std::string> words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

}  // namespace

// Places and signals are made at their first mention, so the text needs no declarations. The line
// "a+/2: p -> q" gives a transition named "a+/2" on output signal "a" with SIGN_PLUS, one arc from
// p and one to q; the part from '/' on only keeps the names of several edges apart.
std::unique_ptr<StgNet> build_stg(const std::string& text)
{
    auto net = std::make_unique<StgNet>();
    std::map<std::string, StgPlace*> places;
    std::map<std::string, Signal*> signals;
    auto place = [&](const std::string& name) {
        auto it = places.find(name);
        if (it != places.end())
            return it->second;
        StgPlace* p = new StgPlace;
        p->name = name;
        add_place(*net, p);
        places[name] = p;
        return p;
    };
    // The kind counts only when the name is new: a name first used as a dummy stays a dummy signal
    // even if an edge of it follows. A text should therefore not use one name for both.
    auto signal = [&](const std::string& name, SignalKind kind) {
        auto it = signals.find(name);
        if (it != signals.end())
            return it->second;
        Signal* s = new Signal(name, kind);
        net->signals.push_back(s);
        signals[name] = s;
        return s;
    };
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> marked;
    while (std::getline(in, line)) {
        // Lines without a colon, blank ones among them, are skipped. A colon with no word before
        // it makes at(0) throw std::out_of_range.
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string head = words(line.substr(0, colon)).at(0);
        std::vector<std::string> rest = words(line.substr(colon + 1));
        if (head == "marking") {
            // Kept until every line is read, so the marking may stand anywhere in the text. A
            // second marking line replaces the first.
            marked = rest;
            continue;
        }
        StgTransition* t = new StgTransition;
        t->name = head;
        std::string base = head.substr(0, head.find('/'));
        char last = base.empty() ? 0 : base.back();
        if (last == '+' || last == '-' || last == '~') {
            t->signal = signal(base.substr(0, base.size() - 1), SIGNAL_OUTPUT);
            t->sign = last == '+' ? SIGN_PLUS : last == '-' ? SIGN_MINUS : SIGN_TOGGLE;
        } else {
            t->signal = signal(base, SIGNAL_DUMMY);
        }
        add_transition(*net, t);
        bool post = false;
        for (const std::string& w : rest) {
            if (w == "->") {
                post = true;
            } else if (post) {
                connect_stg_transition_to_place(t, place(w));
            } else {
                connect_place_to_transition(place(w), t);
            }
        }
    }
    for (const std::string& m : marked)
        place(m)->tokens = 1;
    // Sorting comes last, when all signals and arcs are in the net.
    net->sort_signals();
    sort_place_arcs(*net);
    sort_stg_transition_arcs(*net);
    return net;
}

// Depth-first search in which seen is both the result and the filter against repeats. For a net
// with place 0 marked, a+ from 0 to 1 and a- from 1 to 0, it finds ({0}, {}) and ({1}, {a});
// firing a- then leads back to the first, and the search ends with two states.
std::set<State> reachable_states(const StgNet& net)
{
    std::set<State> seen;
    std::vector<State> work;
    // The places are not sorted here, so the binary_search below relies on net.places being in
    // index order.
    State init;
    for (const StgPlace* p : net.places)
        if (p->tokens)
            init.first.push_back(p->index);
    seen.insert(init);
    work.push_back(init);
    while (!work.empty()) {
        State s = work.back();
        work.pop_back();
        for (const StgTransition* t : net.transitions) {
            bool enabled = true;
            for (const StgPlace* p : t->preset)
                if (!std::binary_search(s.first.begin(), s.first.end(), p->index))
                    enabled = false;
            if (!enabled)
                continue;
            // Consumed places are dropped before produced ones are added, so a place in both
            // preset and postset stays in the marking exactly once.
            std::vector<uint32_t> m;
            for (uint32_t p : s.first) {
                bool consumed = false;
                for (const StgPlace* q : t->preset)
                    if (q->index == p)
                        consumed = true;
                if (!consumed)
                    m.push_back(p);
            }
            for (const StgPlace* q : t->postset)
                m.push_back(q->index);
            std::sort(m.begin(), m.end());
            State n{m, s.second};
            // The code is a set of signals toggled by each firing: the first edge of x puts its
            // index in, the next takes it out. The sign of the edge plays no part.
            if (t->signal->kind != SIGNAL_DUMMY) {
                auto it = std::find(n.second.begin(), n.second.end(), t->signal->index);
                if (it == n.second.end()) {
                    n.second.push_back(t->signal->index);
                    std::sort(n.second.begin(), n.second.end());
                } else {
                    n.second.erase(it);
                }
            }
            if (seen.insert(n).second)
                work.push_back(n);
        }
    }
    return seen;
}

// The leading :: on the call picks the global function, not this one of the same name.
std::set<State> visible_states(const StgNet& net)
{
    std::set<State> visible;
    for (const StgState& s : ::visible_states(net)) {
        State state;
        for (uint32_t p = 0; p < s.marking.size(); ++p)
            if (s.marking[p] != 0)
                state.first.push_back(p);
        // A code value becomes a flip by comparison with the initial value: a signal starting at
        // VALUE_1 is listed when its code is 0, one starting at any other value when its code is
        // not 0.
        for (uint32_t i = 0; i < net.dummies_begin; ++i)
            if (s.code[i] != (net.signals[i]->initial_value == VALUE_1 ? 1 : 0))
                state.second.push_back(i);
        visible.insert(state);
    }
    return visible;
}

namespace {

// The cut is the initial conditions plus all postsets minus all presets. Adding everything before
// erasing anything makes the result independent of the order of config; in one mixed loop, a
// consumer met before its producer would leave the consumed condition in the cut.
State state_of(const UnfoldNet& net, const std::vector<const UnfoldEvent*>& config,
               const std::vector<const UnfoldCondition*>& initial)
{
    std::set<const UnfoldCondition*> cut(initial.begin(), initial.end());
    std::vector<uint32_t> flips(net.signal_count, 0);
    for (const UnfoldEvent* e : config) {
        for (const UnfoldCondition* c : e->postset)
            cut.insert(c);
        const UnfoldNet::TransitionInfo& t = net.transitions[e->transition];
        if (!t.dummy)
            flips[t.signal] ^= 1;
    }
    for (const UnfoldEvent* e : config)
        for (const UnfoldCondition* c : e->preset)
            cut.erase(c);
    State s;
    for (const UnfoldCondition* c : cut)
        s.first.push_back(c->place);
    std::sort(s.first.begin(), s.first.end());
    for (uint32_t i = 0; i < flips.size(); ++i)
        if (flips[i])
            s.second.push_back(i);
    return s;
}

std::vector<const UnfoldCondition*> initial_conditions(const PrefixUnfolder& u)
{
    std::vector<const UnfoldCondition*> out;
    for (const UnfoldCondition* c : u.conditions())
        if (c->producer == nullptr)
            out.push_back(c);
    return out;
}

}  // namespace

// Visits every configuration, not just local ones, so the work grows exponentially with
// concurrency: three independent events alone give 2^3 = 8 configurations. Use it on small
// prefixes.
PrefixStates prefix_states(const PrefixUnfolder& u)
{
    PrefixStates result;
    std::vector<const UnfoldCondition*> initial = initial_conditions(u);
    // Configurations as sorted index lists, grown one enabled event at a time.
    std::set<std::vector<uint32_t>> seen;
    // Holds one element, the empty configuration, whose state is the initial one.
    std::vector<std::vector<uint32_t>> work{{}};
    seen.insert({});
    const auto& events = u.events();
    while (!work.empty()) {
        std::vector<uint32_t> conf = work.back();
        work.pop_back();
        std::vector<const UnfoldEvent*> config;
        bool has_cutoff = false;
        for (uint32_t i : conf) {
            // Lists hold event indices, so this needs each event to sit at its own index in
            // events.
            config.push_back(events[i]);
            if (events[i]->is_cutoff())
                has_cutoff = true;
        }
        State s = state_of(u.net(), config, initial);
        result.all_states.insert(s);
        if (!has_cutoff) {
            result.states.insert(s);
            bool dummy_at_end = false;
            // A dummy counts as followed when an event of the same configuration consumes one of
            // its conditions. One unfollowed dummy keeps the state out of visible; the empty
            // configuration has none and goes in.
            for (const UnfoldEvent* e : config) {
                if (!u.net().transitions[e->transition].dummy)
                    continue;
                bool followed = false;
                for (const UnfoldEvent* f : config)
                    for (const UnfoldCondition* c : f->preset)
                        followed = followed || c->producer == e;
                dummy_at_end = dummy_at_end || !followed;
            }
            if (!dummy_at_end)
                result.visible.insert(s);
        }
        std::set<const UnfoldCondition*> cut(initial.begin(), initial.end());
        for (const UnfoldEvent* e : config)
            for (const UnfoldCondition* c : e->postset)
                cut.insert(c);
        for (const UnfoldEvent* e : config)
            for (const UnfoldCondition* c : e->preset)
                cut.erase(c);
        // An event can be added when its whole preset lies in the cut. That also rules out
        // conflicts, since a condition already consumed is no longer there.
        for (const UnfoldEvent* e : events) {
            if (std::binary_search(conf.begin(), conf.end(), e->index))
                continue;
            bool enabled = true;
            for (const UnfoldCondition* c : e->preset)
                if (!cut.count(c))
                    enabled = false;
            if (!enabled)
                continue;
            std::vector<uint32_t> next(conf);
            next.push_back(e->index);
            // Sorting gives a configuration one form whatever the order of growth: 1 then 3 and 3
            // then 1 both become {1, 3}. The binary_search above needs the order too.
            std::sort(next.begin(), next.end());
            if (seen.insert(next).second)
                work.push_back(next);
        }
    }
    return result;
}

// Collects the causal past of e by walking from presets to producers. The seen set matters for
// more than speed: an event reached by two paths and counted twice would flip its signal twice and
// so cancel the flip.
State local_state(const PrefixUnfolder& u, const UnfoldEvent* e)
{
    std::vector<const UnfoldEvent*> config;
    if (e != nullptr) {
        std::vector<const UnfoldEvent*> stack{e};
        std::set<const UnfoldEvent*> seen{e};
        while (!stack.empty()) {
            const UnfoldEvent* x = stack.back();
            stack.pop_back();
            config.push_back(x);
            for (const UnfoldCondition* c : x->preset)
                if (c->producer != nullptr && seen.insert(c->producer).second)
                    stack.push_back(c->producer);
        }
    }
    return state_of(u.net(), config, initial_conditions(u));
}

UnfolderOptions options(uint32_t threads, uint32_t conc_rel_size, uint32_t unoptimized_trees)
{
    UnfolderOptions o;
    o.number_of_threads = threads;
    o.conc_rel_size = conc_rel_size;
    o.unoptimized_trees = unoptimized_trees;
    return o;
}

std::string unfold_text(const StgNet& net, const UnfolderOptions& o)
{
    PrefixUnfolder u(net, o);
    u.run();
    return format_prefix(u);
}

}  // namespace unfold_test
