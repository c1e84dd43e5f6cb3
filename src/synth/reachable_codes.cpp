#include "synth/reachable_codes.h"

#include <algorithm>
#include <utility>

#include "boolean/bdd_manager.h"
#include "boolean/bdd_operations.h"

using kxbdd::BddHandle;

namespace {

constexpr unsigned kNoVariable = ~0u;
constexpr int kOrderRounds = 200;
// Parts of fewer signals are searched whole.
constexpr unsigned kLinkedPartSignals = 16;
// A search by pieces gives up past this many terms.
constexpr size_t kMaxTerms = 64;

BddHandle positive_cube(const std::vector<unsigned>& variables)
{
    BddHandle cube = BddHandle::constant(true);
    for (auto it = variables.rbegin(); it != variables.rend(); ++it)
        cube = kxbdd::bdd_and(BddHandle::variable(*it), cube);
    return cube;
}

// Classes of variables joined by the transitions that read or write them.
class VariableClasses {
public:
    explicit VariableClasses(unsigned count) : root_(count)
    {
        for (unsigned v = 0; v < count; ++v)
            root_[v] = v;
    }
    unsigned find(unsigned v)
    {
        while (root_[v] != v)
            v = root_[v] = root_[root_[v]];
        return v;
    }
    // A class's root is its least variable.
    void join(unsigned a, unsigned b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            root_[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<unsigned> root_;
};

void join_arcs(VariableClasses& classes, unsigned signal,
               const std::vector<unsigned>& place_variable,
               const std::vector<const StgPlace*>& preset,
               const std::vector<const StgPlace*>& postset)
{
    for (const StgPlace* p : preset)
        classes.join(signal, place_variable[p->index]);
    for (const StgPlace* p : postset)
        classes.join(signal, place_variable[p->index]);
}

// A transition's effect in manager variables.
struct Arcs {
    unsigned signal = 0;
    std::vector<unsigned> preset;
    // Sorted, without repeats.
    std::vector<unsigned> changed;
    // The values after it.
    std::vector<std::pair<unsigned, bool>> after;
    // Places it marks that were not in its preset (a token there is a
    // second one).
    std::vector<unsigned> unsafe;
};

// The enabling, changed variables, values after and unsafe places of a
// transition, as BDDs, restricted to the variables `keep` accepts.
struct Step {
    BddHandle enabling;
    BddHandle changed;
    BddHandle after;
    BddHandle unsafe;
};

template <typename Keep>
Step step_within(const Arcs& arcs, Keep keep)
{
    Step step{BddHandle::constant(true), BddHandle::constant(true), BddHandle::constant(true),
              BddHandle::constant(false)};
    for (unsigned v : arcs.preset)
        if (keep(v))
            step.enabling = kxbdd::bdd_and(step.enabling, BddHandle::variable(v));
    std::vector<unsigned> changed;
    for (unsigned v : arcs.changed)
        if (keep(v))
            changed.push_back(v);
    step.changed = positive_cube(changed);
    for (auto [v, one] : arcs.after)
        if (keep(v))
            step.after = kxbdd::bdd_and(
                step.after, one ? BddHandle::variable(v) : kxbdd::bdd_not(BddHandle::variable(v)));
    for (unsigned v : arcs.unsafe)
        if (keep(v))
            step.unsafe = kxbdd::bdd_or(step.unsafe, BddHandle::variable(v));
    return step;
}

enum class SearchEnd { kDone, kUnsafe, kTooLarge, kTooManyTerms };

// Sweeps until a sweep finds nothing new: each sweep fires the transitions
// in their order, each from the states found so far that the sweeps before
// had not fired from (the new ones of the sweep included), so that one
// sweep follows a causal chain far.
SearchEnd close_under(BddHandle& reached, const std::vector<uint32_t>& sweep,
                      const std::vector<Step>& steps, unsigned node_bound)
{
    BddHandle frontier = reached;
    while (!frontier.is_zero()) {
        const BddHandle before = reached;
        for (uint32_t i : sweep) {
            const BddHandle from = kxbdd::bdd_and(frontier, steps[i].enabling);
            if (from.is_zero())
                continue;
            if (!kxbdd::bdd_and(from, steps[i].unsafe).is_zero())
                return SearchEnd::kUnsafe;
            const BddHandle to =
                kxbdd::bdd_and(kxbdd::bdd_exist_abstract(from, steps[i].changed), steps[i].after);
            const BddHandle grown = kxbdd::bdd_or(reached, to);
            if (grown == reached)
                continue;
            frontier = kxbdd::bdd_or(frontier, kxbdd::bdd_and(to, kxbdd::bdd_not(reached)));
            reached = grown;
        }
        frontier = kxbdd::bdd_and(reached, kxbdd::bdd_not(before));
        if (kxbdd::bdd_node_count(reached) > node_bound)
            return SearchEnd::kTooLarge;
    }
    return SearchEnd::kDone;
}

// The states of a part whose pieces only the linking transitions join, as a
// sum of products: per term a set of each piece's states and one of the
// rest (the linking signals and places). A piece's transitions read and
// write only its own variables, so each factor is closed under them on its
// own and the term stays a product; a linking transition takes a product
// to a product. A term within one found before, factor by factor, adds
// nothing. When the work list is empty the sum is closed under every
// transition: the reachable states exactly. `piece` gives each variable's
// piece (kNoVariable: the rest); `reached` holds the initial cube.
SearchEnd search_pieces(const std::vector<uint32_t>& sweep, const std::vector<unsigned>& piece,
                        unsigned pieces, const std::vector<Arcs>& arcs,
                        const std::vector<Step>& steps, unsigned node_bound, BddHandle& reached)
{
    const unsigned n = pieces + 1;
    auto component = [&](unsigned v) { return piece[v] == kNoVariable ? pieces : piece[v]; };
    std::vector<std::vector<uint32_t>> local(pieces);
    std::vector<uint32_t> links;
    for (uint32_t i : sweep) {
        const unsigned c = component(arcs[i].signal);
        (c == pieces ? links : local[c]).push_back(i);
    }
    // Per linking transition and component: whether it reads or writes
    // there, and its step there.
    std::vector<std::vector<bool>> touches(links.size(), std::vector<bool>(n, false));
    std::vector<std::vector<Step>> link_steps(links.size());
    for (size_t j = 0; j < links.size(); ++j) {
        const Arcs& a = arcs[links[j]];
        for (unsigned v : a.preset)
            touches[j][component(v)] = true;
        for (unsigned v : a.changed)
            touches[j][component(v)] = true;
        for (unsigned c = 0; c < n; ++c)
            link_steps[j].push_back(step_within(a, [&](unsigned v) { return component(v) == c; }));
    }
    using Term = std::vector<BddHandle>;
    Term first(n, BddHandle::constant(true));
    kxbdd::BddCube cube;
    kxbdd::bdd_first_cube(reached, cube);
    for (unsigned v = static_cast<unsigned>(cube.size()); v-- > 0;)
        if (cube[v] != 2) {
            BddHandle& factor = first[component(v)];
            const BddHandle x = BddHandle::variable(v);
            factor = kxbdd::bdd_and(cube[v] == 1 ? x : kxbdd::bdd_not(x), factor);
        }
    std::vector<Term> terms;
    auto known = [&](const Term& term) {
        for (const Term& other : terms) {
            unsigned c = 0;
            while (c < n && kxbdd::bdd_leq(term[c], other[c]))
                ++c;
            if (c == n)
                return true;
        }
        return false;
    };
    std::vector<Term> pending{first};
    while (!pending.empty()) {
        Term term = std::move(pending.back());
        pending.pop_back();
        // A term within a closed one stays within it when closed.
        if (known(term))
            continue;
        for (unsigned c = 0; c < pieces; ++c)
            if (!local[c].empty())
                if (SearchEnd end = close_under(term[c], local[c], steps, node_bound);
                    end != SearchEnd::kDone)
                    return end;
        if (known(term))
            continue;
        if (terms.size() == kMaxTerms)
            return SearchEnd::kTooManyTerms;
        for (size_t j = 0; j < links.size(); ++j) {
            std::vector<BddHandle> from(n);
            bool enabled = true;
            for (unsigned c = 0; c < n && enabled; ++c)
                if (touches[j][c]) {
                    from[c] = kxbdd::bdd_and(term[c], link_steps[j][c].enabling);
                    enabled = !from[c].is_zero();
                }
            if (!enabled)
                continue;
            Term image = term;
            for (unsigned c = 0; c < n; ++c) {
                if (!touches[j][c])
                    continue;
                const Step& step = link_steps[j][c];
                if (!kxbdd::bdd_and(from[c], step.unsafe).is_zero())
                    return SearchEnd::kUnsafe;
                image[c] =
                    kxbdd::bdd_and(kxbdd::bdd_exist_abstract(from[c], step.changed), step.after);
            }
            pending.push_back(std::move(image));
        }
        terms.push_back(std::move(term));
    }
    BddHandle sum = BddHandle::constant(false);
    for (const Term& term : terms) {
        BddHandle product = BddHandle::constant(true);
        for (unsigned c = n; c-- > 0;)
            product = kxbdd::bdd_and(term[c], product);
        sum = kxbdd::bdd_or(sum, product);
        if (kxbdd::bdd_node_count(sum) > node_bound)
            return SearchEnd::kTooLarge;
    }
    reached = sum;
    return SearchEnd::kDone;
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
    VariableClasses classes(count);
    for (const StgTransition* t : occurring)
        join_arcs(classes, signal_variable_[t->signal->index], place_variable_, presets[t->index],
                  postsets[t->index]);
    // A class's root is its first variable.
    std::vector<unsigned> part_of_root(count, kNoVariable);
    std::vector<std::vector<unsigned>> members;
    for (unsigned v = 0; v < count; ++v) {
        const unsigned r = classes.find(v);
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

// A signal whose transitions alone hold together pieces of its part that
// each have a quarter of the part's signals or more links them: in a
// composition of copies of one controller that share a signal, the shared
// one. Returns per variable its piece, kNoVariable for the linking
// signals and the places only their transitions touch; nothing where no
// part is linked so.
std::vector<unsigned> ReachableCodes::linked_pieces(
    const std::vector<const StgTransition*>& occurring,
    const std::vector<std::vector<const StgPlace*>>& presets,
    const std::vector<std::vector<const StgPlace*>>& postsets, unsigned count,
    unsigned& pieces) const
{
    const uint32_t signals = net_->dummies_begin;
    std::vector<bool> occurs(signals, false);
    for (const StgTransition* t : occurring)
        occurs[t->signal->index] = true;
    std::vector<unsigned> part_signals(count, 0);
    for (uint32_t u = 0; u < signals; ++u)
        ++part_signals[part_[signal_variable_[u]]];
    auto classes_without = [&](const std::vector<bool>& removed) {
        VariableClasses classes(count);
        for (const StgTransition* t : occurring)
            if (!removed[t->signal->index])
                join_arcs(classes, signal_variable_[t->signal->index], place_variable_,
                          presets[t->index], postsets[t->index]);
        return classes;
    };
    std::vector<bool> linking(signals, false), removed(signals, false);
    bool any = false;
    std::vector<unsigned> size(count);
    for (uint32_t s = 0; s < signals; ++s) {
        const unsigned own = part_[signal_variable_[s]];
        if (!occurs[s] || part_signals[own] < kLinkedPartSignals)
            continue;
        removed[s] = true;
        VariableClasses classes = classes_without(removed);
        removed[s] = false;
        std::fill(size.begin(), size.end(), 0);
        const unsigned quarter = (part_signals[own] + 3) / 4;
        unsigned large = 0;
        for (uint32_t u = 0; u < signals; ++u)
            if (u != s && part_[signal_variable_[u]] == own &&
                ++size[classes.find(signal_variable_[u])] == quarter)
                ++large;
        if (large >= 2)
            linking[s] = any = true;
    }
    pieces = 0;
    if (!any)
        return {};
    VariableClasses classes = classes_without(linking);
    std::vector<unsigned> piece_of_root(count, kNoVariable), piece(count, kNoVariable);
    for (const StgTransition* t : occurring) {
        if (linking[t->signal->index])
            continue;
        unsigned& k = piece_of_root[classes.find(signal_variable_[t->signal->index])];
        if (k == kNoVariable)
            k = pieces++;
    }
    for (unsigned v = 0; v < count; ++v)
        piece[v] = piece_of_root[classes.find(v)];
    return piece;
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

    // Per transition its arcs and their BDDs.
    std::vector<Arcs> arcs(transitions);
    std::vector<Step> steps(transitions);
    enabling_.assign(transitions, BddHandle::constant(false));
    for (const StgTransition* t : occurring) {
        const auto& pre = presets[t->index];
        const auto& post = postsets[t->index];
        Arcs& a = arcs[t->index];
        const unsigned signal = signal_variable_[t->signal->index];
        a.signal = signal;
        a.changed.push_back(signal);
        a.after.emplace_back(signal, t->sign == SIGN_PLUS);
        for (const StgPlace* p : pre) {
            const unsigned v = place_variable_[p->index];
            a.preset.push_back(v);
            a.changed.push_back(v);
            if (std::find(post.begin(), post.end(), p) == post.end())
                a.after.emplace_back(v, false);
        }
        for (const StgPlace* p : post) {
            const unsigned v = place_variable_[p->index];
            if (std::find(pre.begin(), pre.end(), p) == pre.end()) {
                a.changed.push_back(v);
                a.unsafe.push_back(v);
            }
            a.after.emplace_back(v, true);
        }
        std::sort(a.changed.begin(), a.changed.end());
        a.changed.erase(std::unique(a.changed.begin(), a.changed.end()), a.changed.end());
        steps[t->index] = step_within(a, [](unsigned) { return true; });
        enabling_[t->index] = steps[t->index].enabling;
    }

    // The transitions in the order the marking reaches them from the
    // initially marked places.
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

    unsigned pieces = 0;
    const std::vector<unsigned> piece = linked_pieces(occurring, presets, postsets, next, pieces);

    // The parts' sets joined from the last part (the lowest variables) up,
    // so that each conjunction only hangs one set below the other.
    BddHandle states = BddHandle::constant(true);
    part_states_.assign(parts, BddHandle());
    for (unsigned k = parts; k-- > 0;) {
        BddHandle reached = initial[k];
        SearchEnd end = SearchEnd::kTooManyTerms;
        const auto linking = [&](uint32_t t) { return piece[arcs[t].signal] == kNoVariable; };
        if (!piece.empty() && std::any_of(part_sweeps[k].begin(), part_sweeps[k].end(), linking))
            end = search_pieces(part_sweeps[k], piece, pieces, arcs, steps, node_bound, reached);
        if (end == SearchEnd::kTooManyTerms) {
            reached = initial[k];
            end = close_under(reached, part_sweeps[k], steps, node_bound);
        }
        if (end != SearchEnd::kDone)
            return false;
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
    return append_codes(set, BddHandle::constant(true), support, order, codes);
}

bool ReachableCodes::append_codes(const BddHandle& set, const BddHandle& also,
                                  const std::vector<Signal*>& support, CodeOrder order,
                                  CubeList& codes) const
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
    const BddHandle cube = positive_cube(others);
    const BddHandle projected = also.is_one() ? kxbdd::bdd_exist_abstract(set, cube)
                                              : kxbdd::bdd_and_exist_abstract(set, also, cube);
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

bool runs_in_parts(const StgPrefix& prefix)
{
    const StgNet& net = prefix;
    const unsigned signals = static_cast<unsigned>(net.signals.size());
    VariableClasses classes(signals + static_cast<unsigned>(net.places.size()));
    for (const StgEvent* e : prefix.events) {
        const unsigned s = e->transition->signal->index;
        for (const auto* conditions : {&e->preset, &e->postset})
            for (const StgCondition* c : *conditions)
                classes.join(s, signals + c->place->index);
    }
    unsigned first = kNoVariable;
    for (const StgEvent* e : prefix.events) {
        const unsigned part = classes.find(e->transition->signal->index);
        if (first == kNoVariable)
            first = part;
        else if (part != first)
            return true;
    }
    return false;
}
