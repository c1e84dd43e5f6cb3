/*
 * Chooses a vertex order for a graph and finds the cycles that a vertex closes among the vertices
 * numbered from it upwards. order_scc_vertices repeatedly takes a region from choose_next_region,
 * appends it to the order and cuts it out of the remaining graph, until nothing is left. It trims
 * the real neighbour lists and renumbers as it goes, then restores the saved lists and numbers the
 * vertices by the new order. root_cycle_region and region_closes_cycle read such numbers and
 * change nothing.
 */
#include "graph/scc_ordering.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

bool contains(const std::vector<SccVertex*>& list, const SccVertex* v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

size_t number_of(const SccVertex* v)
{
    return static_cast<size_t>(v->number);
}

// Per-vertex scratch of the region search, valid only where the stamp is
// the current one, so a search costs the size of its region, not of G.
struct RegionScratch {
    std::vector<uint32_t> stamp;
    std::vector<int64_t> in_degree;
    std::vector<uint8_t> member;
    uint32_t current = 0;

    explicit RegionScratch(size_t n) : stamp(n, 0), in_degree(n, 0), member(n, 0) {}
    void touch(const SccVertex* x)
    {
        // A stale entry is reset from the current in-neighbour list on first contact. Searches
        // count from 1, so the initial stamps of 0 are stale.
        const size_t n = number_of(x);
        if (stamp[n] != current) {
            stamp[n] = current;
            in_degree[n] = static_cast<int64_t>(x->in_neighbours.size());
            member[n] = 0;
        }
    }
};

// The region of candidate c: c, then every vertex all of whose in-arcs
// come from the region, taken last pushed first. Returns its score.
int64_t candidate_region(SccVertex* c, RegionScratch& scratch, std::vector<SccVertex*>& region)
{
    ++scratch.current;
    region.clear();
    int64_t score = 0;
    std::vector<SccVertex*> stack{c};
    scratch.touch(c);
    scratch.member[number_of(c)] = 1;
    while (!stack.empty()) {
        SccVertex* y = stack.back();
        stack.pop_back();
        region.push_back(y);
        // The score ends up as the number of arcs that vanish with the region. For c -> a, c -> b,
        // a -> b, b -> c and x -> c the region is c, a, b: out-degrees 2 + 1 + 1 give 4, and x ->
        // c from outside makes 5.
        score += static_cast<int64_t>(y->out_neighbours.size());
        for (SccVertex* w : y->out_neighbours) {
            if (w == c)
                continue;
            scratch.touch(w);
            const size_t n = number_of(w);
            // The count reaches zero only when all in-neighbours of w are already in the region,
            // so each member but c comes after its in-neighbours. Arcs against the order inside a
            // region can only lead to c.
            if (--scratch.in_degree[n] == 0 && !scratch.member[n]) {
                scratch.member[n] = 1;
                stack.push_back(w);
            }
        }
    }
    for (const SccVertex* u : c->in_neighbours) {
        scratch.touch(u);
        if (!scratch.member[number_of(u)])
            ++score;
    }
    return score;
}

}  // namespace

SccVertex* choose_next_region(const std::vector<SccVertex*>& graph, std::vector<SccVertex*>& region)
{
    std::vector<SccVertex*> candidates;
    // Indexed by vertex number, so the vertices of graph and their neighbours must be numbered 0
    // to n-1 within it.
    std::vector<uint8_t> member(graph.size(), 0);
    for (const SccVertex* x : graph) {
        if (x->in_neighbours.size() != 1)
            continue;
        // Only the source of some vertex's single in-arc can have a region larger than itself, so
        // other vertices are not tried.
        SccVertex* u = x->in_neighbours[0];
        if (!member[number_of(u)]) {
            member[number_of(u)] = 1;
            candidates.push_back(u);
        }
    }
    region.clear();
    SccVertex* best = nullptr;
    // Without such a source, the vertex with the most arcs is taken alone; a tie goes to the
    // earliest. An empty graph gives null and an empty region.
    if (candidates.empty()) {
        size_t best_degree = 0;
        for (SccVertex* x : graph) {
            const size_t degree = x->in_neighbours.size() + x->out_neighbours.size();
            if (best == nullptr || degree > best_degree) {
                best = x;
                best_degree = degree;
            }
        }
        if (best != nullptr)
            region.push_back(best);
        return best;
    }
    RegionScratch scratch(graph.size());
    std::vector<SccVertex*> found;
    int64_t best_score = 0;
    // Runs backwards and replaces only on a higher score, so the candidate found last wins a tie.
    for (size_t i = candidates.size(); i-- > 0;) {
        const int64_t score = candidate_region(candidates[i], scratch, found);
        if (best == nullptr || score > best_score) {
            best = candidates[i];
            best_score = score;
            region = found;
        }
    }
    return best;
}

void order_scc_vertices(SccVertexList& graph)
{
    std::unordered_map<const SccVertex*, size_t> original;
    std::vector<std::pair<std::vector<SccVertex*>, std::vector<SccVertex*>>> saved;
    std::vector<SccVertex*> remaining;
    // The original positions are kept by address, since the numbers change in every round.
    for (size_t i = 0; i < graph.size(); ++i) {
        original.emplace(graph[i].get(), i);
        saved.emplace_back(graph[i]->in_neighbours, graph[i]->out_neighbours);
        remaining.push_back(graph[i].get());
    }
    std::vector<SccVertex*> order;
    std::vector<SccVertex*> region;
    std::vector<uint8_t> in_region;
    while (!remaining.empty()) {
        // The region holds at least r, so each round shrinks remaining and the loop ends.
        SccVertex* r = choose_next_region(remaining, region);
        order.insert(order.end(), region.begin(), region.end());
        in_region.assign(remaining.size(), 0);
        for (const SccVertex* s : region)
            in_region[number_of(s)] = 1;
        // Only r can have in-neighbours outside its region.
        for (SccVertex* u : r->in_neighbours)
            if (!in_region[number_of(u)])
                u->out_neighbours.erase(
                    std::remove(u->out_neighbours.begin(), u->out_neighbours.end(), r),
                    u->out_neighbours.end());
        std::vector<SccVertex*> next;
        for (SccVertex* x : remaining)
            if (!in_region[number_of(x)])
                next.push_back(x);
        // The trimmed lists let later rounds count only arcs among the remaining vertices.
        // Renumbering must follow, because in_region is indexed by the old numbers.
        for (SccVertex* x : next)
            x->in_neighbours.erase(
                std::remove_if(x->in_neighbours.begin(), x->in_neighbours.end(),
                               [&](const SccVertex* u) { return in_region[number_of(u)] != 0; }),
                x->in_neighbours.end());
        for (size_t i = 0; i < next.size(); ++i)
            next[i]->number = static_cast<int32_t>(i);
        remaining = std::move(next);
    }
    SccVertexList reordered;
    reordered.reserve(graph.size());
    // Each vertex is in the order exactly once, so every owner is moved over and no vertex changes
    // its address.
    for (SccVertex* v : order) {
        const size_t i = original.at(v);
        v->in_neighbours = std::move(saved[i].first);
        v->out_neighbours = std::move(saved[i].second);
        reordered.push_back(std::move(graph[i]));
    }
    graph = std::move(reordered);
    for (size_t i = 0; i < graph.size(); ++i)
        graph[i]->number = static_cast<int32_t>(i);
}

std::vector<SccVertex*> root_cycle_region(const SccVertex* v)
{
    std::vector<const SccVertex*> closing;  // in-neighbours numbered above v
    for (const SccVertex* u : v->in_neighbours)
        if (u->number > v->number)
            closing.push_back(u);
    auto is_closing = [&](const SccVertex* x) {
        return std::find(closing.begin(), closing.end(), x) != closing.end();
    };
    std::unordered_map<const SccVertex*, uint8_t> state;  // bit 0: in F, bit 1: in R
    // The forward walk marks what v reaches through numbers not below its own, and does not go on
    // past a closing vertex. The cast only serves the returned list type; v is not modified.
    std::vector<SccVertex*> stack{const_cast<SccVertex*>(v)};
    while (!stack.empty()) {
        SccVertex* x = stack.back();
        stack.pop_back();
        uint8_t& s = state[x];
        if (s & 1)
            continue;
        s |= 1;
        if (is_closing(x))
            continue;
        for (SccVertex* y : x->out_neighbours)
            if (y->number >= v->number && !(state[y] & 1))
                stack.push_back(y);
    }
    // Walking back inside the marked set keeps just the vertices that lead to v again. With v = 2
    // and arcs 2 -> 3, 3 -> 4, 4 -> 2, 3 -> 5, the forward walk marks 2, 3, 4, 5 and this one
    // returns 2, 4, 3. If no closing vertex is reached, the result is v alone.
    std::vector<SccVertex*> region;
    stack.assign(1, const_cast<SccVertex*>(v));
    while (!stack.empty()) {
        SccVertex* x = stack.back();
        stack.pop_back();
        uint8_t& s = state[x];
        if (s & 2)
            continue;
        s |= 2;
        region.push_back(x);
        for (SccVertex* y : x->in_neighbours) {
            auto it = state.find(y);
            if (it != state.end() && (it->second & 1) && !(it->second & 2))
                stack.push_back(y);
        }
    }
    return region;
}

bool region_closes_cycle(const std::vector<SccVertex*>& region, const SccVertex* v)
{
    // Compares addresses, so the region must come from v's own graph. For a region of v alone this
    // is true only if v has an arc to itself.
    for (const SccVertex* u : v->in_neighbours)
        if (contains(region, u))
            return true;
    return false;
}
