#include "synth/reachable_codes.h"

#include <algorithm>
#include <utility>

#include "boolean/bdd_manager.h"
#include "boolean/bdd_operations.h"

using kxbdd::BddHandle;

namespace {

constexpr unsigned kNoVariable = ~0u;
constexpr int kOrderRounds = 200;

BddHandle positive_cube(const std::vector<unsigned>& variables)
{
    BddHandle cube = BddHandle::constant(true);
    for (auto it = variables.rbegin(); it != variables.rend(); ++it)
        cube = kxbdd::bdd_and(BddHandle::variable(*it), cube);
    return cube;
}

}  // namespace

ReachableCodes::ReachableCodes(const StgPrefix& prefix, unsigned node_bound) : net_(&prefix)
{
    made_ = search(prefix, node_bound);
    if (!made_) {
        states_ = BddHandle();
        part_states_.clear();
    }
}

BddHandle ReachableCodes::place(const StgPlace* p) const
{
    return BddHandle::variable(place_variable_[p->index]);
}

BddHandle ReachableCodes::value(const Signal* signal) const
{
    return BddHandle::variable(signal_variable_[signal->index]);
}

BddHandle ReachableCodes::enabled(const Signal* signal, TransitionSign sign) const
{
    BddHandle any = BddHandle::constant(false);
    for (const StgTransition* t : net_->transitions)
        if (t->signal == signal && t->sign == sign && occurs_[t->index])
            any = kxbdd::bdd_or(any, enabling_[t->index]);
    return any;
}

// Moves each variable towards the centres of the transitions it takes part
// in (their places and signal), many rounds: the variables of one
// component of a composed controller come together, and the set stays
// small where the order of the net's names scatters them.
void ReachableCodes::order_variables(const std::vector<const StgTransition*>& occurring,
                                     const std::vector<std::vector<const StgPlace*>>& presets,
                                     const std::vector<std::vector<const StgPlace*>>& postsets,
                                     unsigned count)
{
    std::vector<std::vector<unsigned>> edges;
    for (const StgTransition* t : occurring) {
        std::vector<unsigned> edge{signal_variable_[t->signal->index]};
        for (const StgPlace* p : presets[t->index])
            edge.push_back(place_variable_[p->index]);
        for (const StgPlace* p : postsets[t->index])
            edge.push_back(place_variable_[p->index]);
        edges.push_back(std::move(edge));
    }
    std::vector<double> position(count);
    for (unsigned v = 0; v < count; ++v)
        position[v] = v;
    std::vector<double> sum(count), taken(count);
    std::vector<std::pair<double, unsigned>> order(count);
    for (int round = 0; round < kOrderRounds; ++round) {
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(taken.begin(), taken.end(), 0.0);
        for (const std::vector<unsigned>& edge : edges) {
            double centre = 0;
            for (unsigned v : edge)
                centre += position[v];
            centre /= static_cast<double>(edge.size());
            for (unsigned v : edge) {
                sum[v] += centre;
                taken[v] += 1;
            }
        }
        for (unsigned v = 0; v < count; ++v)
            order[v] = {taken[v] > 0 ? sum[v] / taken[v] : position[v], v};
        std::sort(order.begin(), order.end());
        for (unsigned i = 0; i < count; ++i)
            position[order[i].second] = i;
    }
    for (unsigned& v : signal_variable_)
        if (v != kNoVariable)
            v = static_cast<unsigned>(position[v]);
    for (unsigned& v : place_variable_)
        v = static_cast<unsigned>(position[v]);
}

// Union of the variables that a transition reads or writes: each class is a
// part of the net that runs independently of the others. The variables are
// renumbered so that each part's lie together (parts in the order of their
// first variable, the order within a part kept); returns the part of each
// variable.
std::vector<unsigned> ReachableCodes::separate_parts(
    const std::vector<const StgTransition*>& occurring,
    const std::vector<std::vector<const StgPlace*>>& presets,
    const std::vector<std::vector<const StgPlace*>>& postsets, unsigned count)
{
    std::vector<unsigned> root(count);
    for (unsigned v = 0; v < count; ++v)
        root[v] = v;
    auto find = [&](unsigned v) {
        while (root[v] != v)
            v = root[v] = root[root[v]];
        return v;
    };
    auto join = [&](unsigned a, unsigned b) {
        a = find(a);
        b = find(b);
        if (a != b)
            root[std::max(a, b)] = std::min(a, b);
    };
    for (const StgTransition* t : occurring) {
        const unsigned v = signal_variable_[t->signal->index];
        for (const StgPlace* p : presets[t->index])
            join(v, place_variable_[p->index]);
        for (const StgPlace* p : postsets[t->index])
            join(v, place_variable_[p->index]);
    }
    // A class's root is its first variable.
    std::vector<unsigned> part_of_root(count, kNoVariable);
    std::vector<std::vector<unsigned>> members;
    for (unsigned v = 0; v < count; ++v) {
        const unsigned r = find(v);
        if (part_of_root[r] == kNoVariable) {
            part_of_root[r] = static_cast<unsigned>(members.size());
            members.emplace_back();
        }
        members[part_of_root[r]].push_back(v);
    }
    std::vector<unsigned> renumbered(count), part(count);
    unsigned next = 0;
    for (unsigned k = 0; k < members.size(); ++k)
        for (unsigned v : members[k]) {
            part[next] = k;
            renumbered[v] = next++;
        }
    for (unsigned& v : signal_variable_)
        if (v != kNoVariable)
            v = renumbered[v];
    for (unsigned& v : place_variable_)
        v = renumbered[v];
    return part;
}

bool ReachableCodes::search(const StgPrefix& prefix, unsigned node_bound)
{
    const StgNet& net = prefix;
    for (const StgTransition* t : net.transitions)
        if (signal_is_dummy(t->signal) || t->sign == SIGN_TOGGLE)
            return false;
    for (uint32_t s = 0; s < net.dummies_begin; ++s)
        if (net.signals[s]->initial_value != VALUE_0 && net.signals[s]->initial_value != VALUE_1)
            return false;
    // The arcs as the prefix's events show them (a file of the prefix alone
    // keeps no arcs of transitions that never occur, and those never do),
    // and the initial marking as its initial conditions.
    const size_t transitions = net.transitions.size();
    std::vector<std::vector<const StgPlace*>> presets(transitions), postsets(transitions);
    occurs_.assign(transitions, false);
    std::vector<const StgTransition*> occurring;
    for (const StgEvent* e : prefix.events) {
        const uint32_t t = e->transition->index;
        if (occurs_[t])
            continue;
        occurs_[t] = true;
        occurring.push_back(e->transition);
        for (const StgCondition* c : e->preset)
            presets[t].push_back(c->place);
        for (const StgCondition* c : e->postset)
            postsets[t].push_back(c->place);
    }
    std::vector<uint32_t> tokens(net.places.size(), 0);
    for (const StgCondition* c : prefix.conditions)
        if (c->producer == nullptr && ++tokens[c->place->index] > 1)
            return false;

    // The variables in the order the transitions meet them, so that a
    // signal lies next to the places around its transitions.
    signal_variable_.assign(net.signals.size(), kNoVariable);
    place_variable_.assign(net.places.size(), kNoVariable);
    unsigned next = 0;
    auto take = [&](std::vector<unsigned>& table, uint32_t index) {
        if (table[index] == kNoVariable)
            table[index] = next++;
    };
    for (const StgTransition* t : net.transitions) {
        for (const StgPlace* p : presets[t->index])
            take(place_variable_, p->index);
        take(signal_variable_, t->signal->index);
        for (const StgPlace* p : postsets[t->index])
            take(place_variable_, p->index);
    }
    for (const StgPlace* p : net.places)
        take(place_variable_, p->index);
    for (uint32_t s = 0; s < net.dummies_begin; ++s)
        take(signal_variable_, s);
    order_variables(occurring, presets, postsets, next);

    part_ = separate_parts(occurring, presets, postsets, next);
    const std::vector<unsigned>& part = part_;
    const unsigned parts = next == 0 ? 0 : *std::max_element(part.begin(), part.end()) + 1;

    // The initial state, one cube per part.
    std::vector<BddHandle> initial(parts, BddHandle::constant(true));
    for (const StgPlace* p : net.places) {
        BddHandle& cube = initial[part[place_variable_[p->index]]];
        cube = kxbdd::bdd_and(cube, tokens[p->index] == 1 ? place(p) : kxbdd::bdd_not(place(p)));
    }
    for (uint32_t s = 0; s < net.dummies_begin; ++s) {
        const Signal* signal = net.signals[s];
        BddHandle& cube = initial[part[signal_variable_[s]]];
        cube = kxbdd::bdd_and(
            cube, signal->initial_value == VALUE_1 ? value(signal) : kxbdd::bdd_not(value(signal)));
    }

    // Per transition: the enabling, the variables it changes as a cube,
    // their values after it, and the places it marks that were not in its
    // preset (a token there is a second one).
    struct Step {
        BddHandle changed;
        BddHandle after;
        BddHandle unsafe;
    };
    std::vector<Step> steps(transitions);
    enabling_.assign(transitions, BddHandle::constant(false));
    for (const StgTransition* t : occurring) {
        const auto& pre = presets[t->index];
        const auto& post = postsets[t->index];
        BddHandle enabling = BddHandle::constant(true);
        for (const StgPlace* p : pre)
            enabling = kxbdd::bdd_and(enabling, place(p));
        std::vector<unsigned> changed{signal_variable_[t->signal->index]};
        BddHandle after =
            t->sign == SIGN_PLUS ? value(t->signal) : kxbdd::bdd_not(value(t->signal));
        BddHandle unsafe = BddHandle::constant(false);
        for (const StgPlace* p : pre) {
            changed.push_back(place_variable_[p->index]);
            if (std::find(post.begin(), post.end(), p) == post.end())
                after = kxbdd::bdd_and(after, kxbdd::bdd_not(place(p)));
        }
        for (const StgPlace* p : post) {
            if (std::find(pre.begin(), pre.end(), p) == pre.end()) {
                changed.push_back(place_variable_[p->index]);
                unsafe = kxbdd::bdd_or(unsafe, place(p));
            }
            after = kxbdd::bdd_and(after, place(p));
        }
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        enabling_[t->index] = enabling;
        steps[t->index] = {positive_cube(changed), after, unsafe};
    }

    // Each sweep fires the transitions forward from the initially marked
    // places, each from the states found so far (the new ones of the sweep
    // included), so that one sweep follows a causal chain far.
    std::vector<uint32_t> sweep;
    {
        std::vector<std::vector<uint32_t>> consumers(net.places.size());
        for (const StgTransition* t : occurring)
            for (const StgPlace* p : presets[t->index])
                consumers[p->index].push_back(t->index);
        std::vector<bool> queued(transitions, false);
        std::vector<bool> reached_place(net.places.size(), false);
        std::vector<uint32_t> places;
        for (const StgPlace* p : net.places)
            if (tokens[p->index] > 0) {
                reached_place[p->index] = true;
                places.push_back(p->index);
            }
        for (size_t q = 0; q < places.size(); ++q)
            for (uint32_t t : consumers[places[q]]) {
                if (queued[t])
                    continue;
                queued[t] = true;
                sweep.push_back(t);
                for (const StgPlace* p : postsets[t])
                    if (!reached_place[p->index]) {
                        reached_place[p->index] = true;
                        places.push_back(p->index);
                    }
            }
        for (const StgTransition* t : occurring)
            if (!queued[t->index])
                sweep.push_back(t->index);
    }
    std::vector<std::vector<uint32_t>> part_sweeps(parts);
    for (uint32_t t : sweep)
        part_sweeps[part[signal_variable_[net.transitions[t]->signal->index]]].push_back(t);

    // The parts' sets joined from the last part (the lowest variables) up,
    // so that each conjunction only hangs one set below the other.
    BddHandle states = BddHandle::constant(true);
    part_states_.assign(parts, BddHandle());
    for (unsigned k = parts; k-- > 0;) {
        BddHandle reached = initial[k];
        BddHandle frontier = reached;
        while (!frontier.is_zero()) {
            const BddHandle before = reached;
            for (uint32_t i : part_sweeps[k]) {
                const BddHandle from = kxbdd::bdd_and(frontier, enabling_[i]);
                if (from.is_zero())
                    continue;
                if (!kxbdd::bdd_and(from, steps[i].unsafe).is_zero())
                    return false;
                const BddHandle to = kxbdd::bdd_and(
                    kxbdd::bdd_exist_abstract(from, steps[i].changed), steps[i].after);
                const BddHandle grown = kxbdd::bdd_or(reached, to);
                if (grown == reached)
                    continue;
                frontier = kxbdd::bdd_or(frontier, kxbdd::bdd_and(to, kxbdd::bdd_not(reached)));
                reached = grown;
            }
            frontier = kxbdd::bdd_and(reached, kxbdd::bdd_not(before));
            if (kxbdd::bdd_node_count(reached) > node_bound)
                return false;
        }
        part_states_[k] = reached;
        states = kxbdd::bdd_and(reached, states);
        if (kxbdd::bdd_node_count(states) > node_bound)
            return false;
    }
    states_ = states;
    return true;
}

const BddHandle& ReachableCodes::part_states(const Signal* signal) const
{
    return part_states_[part_[signal_variable_[signal->index]]];
}

bool ReachableCodes::within_part(const std::vector<Signal*>& support, const Signal* signal) const
{
    const unsigned own = part_[signal_variable_[signal->index]];
    return std::all_of(support.begin(), support.end(),
                       [&](const Signal* s) { return part_[signal_variable_[s->index]] == own; });
}

BddHandle ReachableCodes::part_codes(const BddHandle& set, const Signal* signal) const
{
    const unsigned own = part_[signal_variable_[signal->index]];
    std::vector<unsigned> others = place_variable_;
    for (unsigned v : signal_variable_)
        if (v != kNoVariable && part_[v] != own)
            others.push_back(v);
    std::sort(others.begin(), others.end());
    return kxbdd::bdd_exist_abstract(set, positive_cube(others));
}

bool ReachableCodes::append_codes(const BddHandle& set, const std::vector<Signal*>& support,
                                  CodeOrder order, CubeList& codes) const
{
    const uint32_t n = static_cast<uint32_t>(support.size());
    if (n > 64)
        return false;
    // Every variable but the support's quantified.
    std::vector<bool> kept(kxbdd::bdd_variable_count(), false);
    for (const Signal* s : support)
        kept[signal_variable_[s->index]] = true;
    std::vector<unsigned> others;
    for (unsigned v : signal_variable_)
        if (v != kNoVariable && !kept[v])
            others.push_back(v);
    for (unsigned v : place_variable_)
        others.push_back(v);
    std::sort(others.begin(), others.end());
    const BddHandle projected = kxbdd::bdd_exist_abstract(set, positive_cube(others));
    std::vector<uint64_t> keys;
    for (const kxbdd::BddCube& path : kxbdd::bdd_path_cubes(projected)) {
        // The fixed bits, then every value of the open ones.
        uint64_t fixed = 0;
        std::vector<uint64_t> open;
        for (uint32_t j = 0; j < n; ++j) {
            const uint64_t bit = uint64_t{1} << (n - 1 - j);
            const unsigned v = signal_variable_[support[j]->index];
            const uint8_t value = v < path.size() ? path[v] : 2;
            if (value == 1)
                fixed |= bit;
            else if (value == 2)
                open.push_back(bit);
        }
        const uint64_t count = uint64_t{1} << open.size();
        for (uint64_t m = 0; m < count; ++m) {
            uint64_t key = fixed;
            for (size_t b = 0; b < open.size(); ++b)
                if ((m >> b) & 1u)
                    key |= open[b];
            keys.push_back(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    if (order == CodeOrder::kDescending)
        std::reverse(keys.begin(), keys.end());
    for (uint64_t key : keys) {
        TernaryVector code(n);
        for (uint32_t j = 0; j < n; ++j)
            code.set(j, (key >> (n - 1 - j)) & 1u);
        codes.cubes.push_back(std::move(code));
    }
    return true;
}
