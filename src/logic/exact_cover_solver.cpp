/*
 * Searches for the minimised cover with the fewest literals when some cubes may go to either side
 * but are tied by pairs (a, b): a in ON puts b in ON, and b in OFF puts a in OFF. The constructor
 * numbers the distinct cubes. solve() then spreads the given covers along the pairs, merges cubes
 * that force each other into graph nodes and branches over the nodes still undecided. The branches
 * share the state array and the two covers, which each one extends and must restore before the
 * next starts.
 */
#include "logic/exact_cover_solver.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "graph/scc_graph.h"
#include "logic/cover_operations.h"
#include "logic/cube_text.h"
#include "logic/hash_combine.h"
#include "logic/radix_sort.h"
#include "model/stack_set.h"
#include "runtime/exit_status.h"

bool cube_equal(const TernaryVector& a, const TernaryVector& b)
{
    if (a.bit_count() != b.bit_count())
        return false;
    // A cube without words is settled here, because memcmp must not be given null pointers even
    // for length 0.
    return a.word_count() == 0 ||
           memcmp(a.words(), b.words(), a.word_count() * sizeof(uint32_t)) == 0;
}

uint32_t cube_hash(const TernaryVector& cube)
{
    uint32_t h = kLogicHashSeed;
    // Cubes that cube_equal accepts have the same words and so the same hash. The bit count is not
    // mixed in, so equal hashes alone do not prove equal cubes.
    for (uint32_t k = cube.word_count(); k-- > 0;)
        h = hash_combine(h, fnv1a_hash(&cube.words()[k], sizeof(uint32_t)));
    return h;
}

bool cube_pair_less(const CubePair& a, const CubePair& b)
{
    if (cube_less(a.first, b.first))
        return true;
    // The second cubes decide only when neither first cube is less than the other, hence the two
    // calls in opposite directions.
    if (cube_less(b.first, a.first))
        return false;
    return cube_less(a.second, b.second);
}

bool cube_pair_less_by_second(const CubePair& a, const CubePair& b)
{
    if (cube_less(a.second, b.second))
        return true;
    if (cube_less(b.second, a.second))
        return false;
    return cube_less(a.first, b.first);
}

bool cover_covers_cube(const CubeList& cover, const TernaryVector& cube)
{
    // One cube of the cover has to contain the whole argument: a cover of 0 and 1 does not cover
    // the cube - here, although the two together do.
    for (const TernaryVector& c : cover.cubes)
        if (c.bit_count() == cube.bit_count() && c.covers(cube))
            return true;
    return false;
}

namespace {

// The specified positions over all cubes (a pair without its don't-care bit).
uint32_t cover_literal_count(const CubeList& cover)
{
    constexpr uint32_t kPairs = 0x55555555u;
    uint32_t n = 0;
    for (const TernaryVector& cube : cover.cubes) {
        const uint32_t bits = cube.bit_count();
        // Starts from the number of variables and takes the don't cares off below: 1-0 has 6 bits,
        // so 3 - 1 = 2 literals.
        n += bits / 2;
        for (uint32_t w = 0; 32 * w < bits; ++w) {
            const uint32_t left = bits - 32 * w;
            const uint32_t valid = left >= 32 ? ~0u : (1u << left) - 1;
            n -= static_cast<uint32_t>(std::popcount(cube.words()[w] & valid & kPairs));
        }
    }
    return n;
}

// Comparing two results as integers compares (high, low) lexicographically, which the sorts and
// binary searches in propagate rely on.
uint64_t packed(uint32_t high, uint32_t low)
{
    return (uint64_t{high} << 32) | low;
}

}  // namespace

ExactCoverSolver::ExactCoverSolver(const CubeList& on, const CubeList& off,
                                   const std::vector<CubePair>& pairs)
    : on_cover(on), off_cover(off)
{
    require_uniform_width(on_cover);
    require_uniform_width(off_cover);
    number_cubes(pairs);
}

ExactCoverSolver::~ExactCoverSolver() = default;

// Pairs of cubes without variables constrain nothing: they are dropped.
void ExactCoverSolver::number_cubes(const std::vector<CubePair>& pairs)
{
    if (pairs.empty() || pairs.front().first.variable_count() == 0)
        return;
    // The view holds two entries per pair, then the ON cubes, then the OFF cubes, and the numbers
    // are read back by that layout. With 3 pairs and 2 ON cubes, pair 1 is at 2 and 3, ON at 6 and
    // 7, and OFF starts at 8.
    std::vector<const TernaryVector*> view;
    view.reserve(2 * pairs.size() + on_cover.cubes.size() + off_cover.cubes.size());
    for (const CubePair& p : pairs) {
        view.push_back(&p.first);
        view.push_back(&p.second);
    }
    for (const CubeList* cover : {&on_cover, &off_cover})
        for (const TernaryVector& c : cover->cubes)
            view.push_back(&c);
    std::vector<uint32_t> number(view.size());
    // The order puts equal cubes side by side, so a comparison with the last one kept gives each
    // distinct cube a single number. The numbers rise in cube_less order, so sorting numbers later
    // sorts the cubes too.
    for (uint32_t k : cube_order(view)) {
        if (cubes_.empty() || !cube_equal(cubes_.back(), *view[k]))
            cubes_.push_back(*view[k]);
        number[k] = static_cast<uint32_t>(cubes_.size() - 1);
    }
    pairs_.resize(pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k)
        pairs_[k] = {number[2 * k], number[2 * k + 1]};
    auto from = number.begin() + static_cast<long>(2 * pairs.size());
    on_numbers_.assign(from, from + static_cast<long>(on_cover.cubes.size()));
    off_numbers_.assign(from + static_cast<long>(on_cover.cubes.size()), number.end());
}

CubeList ExactCoverSolver::solve()
{
    auto exchange = [&] {
        for (auto& p : pairs_)
            std::swap(p.first, p.second);
    };
    // propagate carries membership from the second cube of a pair to the first, which is the
    // direction OFF needs. Swapping the pairs lets the same code carry ON from first to second,
    // and the second exchange restores the direction that build_nodes turns into arcs.
    propagate(off_cover, off_numbers_);
    exchange();
    propagate(on_cover, on_numbers_);
    exchange();
    build_nodes();
    state.assign(nodes.size(), 0);
    std::vector<const CubeList*> lists{&on_cover, &off_cover};
    for (const auto& node : nodes)
        lists.push_back(&node->cubes);
    // The bound must be able to handle the cubes of the nodes as well, since the search adds them
    // to the covers it passes in. Without nodes there is a single minimisation and nothing to cut.
    if (prune_ && !nodes.empty() && MintermCoverBound::applies(on_cover.variable_count, lists))
        bound_ = std::make_unique<MintermCoverBound>(on_cover, off_cover);
    // Depths start at 1 because a state of 0 means undecided.
    search(1);
    // A stopped search may have offered nothing or not yet the best, so an empty cover over the
    // same variables is returned instead.
    if (run_stopped())
        return CubeList(on_cover.variable_count);
    return std::move(best_);
}

// Closes the cover under the pairs and removes the pairs that its cubes settle. With pairs (1, 2)
// and (2, 3) and a cover holding 3, the walk adds 2, then 1, and both pairs go. The cover is
// rebuilt from the final numbers, so it comes out sorted and without duplicates.
void ExactCoverSolver::propagate(CubeList& cover, std::vector<uint32_t>& numbers)
{
    // Without pairs the cubes may never have been numbered, and a rebuild from the numbers would
    // empty the cover.
    if (pairs_.empty())
        return;
    using Numbered = std::pair<uint32_t, uint32_t>;
    std::vector<Numbered>& numbered = pairs_;
    std::vector<uint64_t> keys(numbered.size());
    for (size_t k = 0; k < numbered.size(); ++k)
        keys[k] = packed(numbered[k].first, numbered[k].second);
    radix_sort(keys, [](uint64_t key) { return key; });
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    numbered.resize(keys.size());
    // Unpacking the sorted keys leaves the pairs in (first, second) order, which the binary search
    // by first cube needs.
    for (size_t k = 0; k < keys.size(); ++k)
        numbered[k] = {static_cast<uint32_t>(keys[k] >> 32), static_cast<uint32_t>(keys[k])};
    // The pairs by second cube: (second, position) in order of (second,
    // first), which the position's order within one second cube is.
    std::vector<uint64_t> by_second(numbered.size());
    for (uint32_t k = 0; k < by_second.size(); ++k)
        by_second[k] = packed(numbered[k].second, k);
    radix_sort(by_second, [](uint64_t key) { return key; });

    std::vector<char> removed(numbered.size(), 0), visited(cubes_.size(), 0);
    std::vector<uint32_t>& in_cover = numbers;
    std::vector<uint32_t> worklist = in_cover;
    while (!worklist.empty()) {
        const uint32_t c = worklist.back();
        worklist.pop_back();
        // Several pairs can push the same cube before it is popped; the mark also ends the walk on
        // cyclic pairs.
        if (visited[c])
            continue;
        visited[c] = 1;
        // A pair whose first cube is in the cover is already met: with a in OFF, b may go to
        // either side. It is dropped without adding b.
        for (auto it = std::lower_bound(numbered.begin(), numbered.end(), Numbered{c, 0});
             it != numbered.end() && it->first == c; ++it)
            removed[static_cast<size_t>(it - numbered.begin())] = 1;
        for (auto it = std::lower_bound(by_second.begin(), by_second.end(), packed(c, 0));
             it != by_second.end() && (*it >> 32) == c; ++it) {
            // The low half of the entry is the pair's position in the list sorted by first cube.
            const uint32_t k = static_cast<uint32_t>(*it);
            removed[k] = 1;
            worklist.push_back(numbered[k].first);
            in_cover.push_back(numbered[k].first);
        }
    }
    std::sort(in_cover.begin(), in_cover.end());
    in_cover.erase(std::unique(in_cover.begin(), in_cover.end()), in_cover.end());
    cover.cubes.clear();
    cover.cubes.reserve(in_cover.size());
    for (uint32_t c : in_cover)
        cover.cubes.push_back(cubes_[c]);
    // Compacts in place: kept never passes k, so no unread pair is overwritten and the order
    // stays.
    size_t kept = 0;
    for (size_t k = 0; k < numbered.size(); ++k)
        if (!removed[k])
            numbered[kept++] = numbered[k];
    numbered.resize(kept);
}

// Cubes on a cycle of pairs all have to go to the same side, so each strongly connected component
// becomes one node. Pairs (1, 2), (2, 1) and (2, 3) give a node of cubes 1 and 2 and a successor
// node of cube 3.
void ExactCoverSolver::build_nodes()
{
    std::vector<uint32_t> cubes;
    cubes.reserve(2 * pairs_.size());
    for (const auto& p : pairs_) {
        cubes.push_back(p.first);
        cubes.push_back(p.second);
    }
    std::sort(cubes.begin(), cubes.end());
    cubes.erase(std::unique(cubes.begin(), cubes.end()), cubes.end());
    // Done before the early return, so the covers are sorted even when no pair is left.
    sort_cubes(on_cover.cubes);
    sort_cubes(off_cover.cubes);
    if (cubes.empty())
        return;

    SccVertexList vertices;
    for (size_t k = 0; k < cubes.size(); ++k) {
        auto v = std::make_unique<SccVertex>();
        v->number = static_cast<int32_t>(k);
        // The payload points into cubes_, so that vector must not grow while the vertices are in
        // use.
        v->payload = &cubes_[cubes[k]];
        vertices.push_back(std::move(v));
    }
    auto vertex_of = [&](uint32_t cube) {
        auto it = std::lower_bound(cubes.begin(), cubes.end(), cube);
        return vertices[static_cast<size_t>(it - cubes.begin())].get();
    };
    for (const auto& p : pairs_)
        add_scc_arc(vertex_of(p.first), vertex_of(p.second));

    std::vector<SccComponent*> component_of(vertices.size(), nullptr);
    SccComponentList components;
    {
        SccGraph graph(vertices, component_of);
        graph.compute_sccs(components);
    }
    for (const auto& component : components) {
        auto node = std::make_unique<CoverNode>();
        node->index = static_cast<int32_t>(nodes.size());
        node->cubes = CubeList(cubes_[cubes.front()].variable_count());
        for (const SccVertex* v : component->vertices)
            node->cubes.cubes.push_back(*static_cast<const TernaryVector*>(v->payload));
        nodes.push_back(std::move(node));
    }
    // The links need a second pass because a neighbour's node has to exist first. The component's
    // number serves as position in nodes, so it must equal the component's place in the list.
    for (const auto& component : components) {
        CoverNode* node = nodes[component->number].get();
        for (const SccComponent* p : component->predecessors)
            node->predecessors.push_back(nodes[p->number].get());
        for (const SccComponent* s : component->successors)
            node->successors.push_back(nodes[s->number].get());
    }
}

// An undecided single-cube node whose neighbours are all decided (or are
// the node about to be decided).
bool ExactCoverSolver::would_be_free(const CoverNode& node, const CoverNode* deciding) const
{
    // A node of several cubes does not qualify even without undecided neighbours, since its cubes
    // still have to end on one side together.
    if (state[static_cast<size_t>(node.index)] != 0 || node.cubes.size() != 1)
        return false;
    for (const auto* list : {&node.predecessors, &node.successors})
        for (const CoverNode* m : *list)
            if (m != deciding && state[static_cast<size_t>(m->index)] == 0)
                return false;
    return true;
}

// Decides a node together with all it forces: its predecessors when it goes to OFF, its successors
// when it goes to ON. The walk also passes through nodes decided earlier, but only undecided ones
// take the depth and add their cubes. The returned list is what undo needs to reverse the step.
std::vector<CoverNode*> ExactCoverSolver::commit(CoverNode* node, bool through_predecessors,
                                                 CubeList& cover, uint32_t depth)
{
    StackSet closure(static_cast<uint32_t>(nodes.size()));
    std::vector<CoverNode*> order;
    std::vector<CoverNode*> stack{node};
    closure.push(static_cast<uint32_t>(node->index));
    while (!stack.empty()) {
        CoverNode* n = stack.back();
        stack.pop_back();
        order.push_back(n);
        // push reports whether the index is new, so a node reached along several paths is stacked
        // once.
        for (CoverNode* m : through_predecessors ? n->predecessors : n->successors)
            if (closure.push(static_cast<uint32_t>(m->index)))
                stack.push_back(m);
    }
    std::vector<CoverNode*> decided;
    for (CoverNode* n : order) {
        uint32_t& s = state[static_cast<size_t>(n->index)];
        if (s != 0)
            continue;
        s = depth;
        for (const TernaryVector& cube : n->cubes.cubes)
            cover.cubes.push_back(cube);
        decided.push_back(n);
    }
    return decided;
}

void ExactCoverSolver::undo(const std::vector<CoverNode*>& decided, CubeList& cover)
{
    size_t count = 0;
    for (CoverNode* n : decided) {
        state[static_cast<size_t>(n->index)] = 0;
        count += n->cubes.cubes.size();
    }
    // Cuts the cubes off the end, so the commit being undone must be the latest one still in this
    // cover.
    cover.cubes.resize(cover.cubes.size() - count);
}

// Every cover below holds the ON cover and meets no OFF minterm, so none
// is better than the best so far once the bound reaches its literals; ties
// go to the cover found first (the exclusion side), as they do without it.
void ExactCoverSolver::offer(CubeList cover)
{
    const uint32_t literals = cover_literal_count(cover);
    if (!have_best_ || literals < best_literals_) {
        have_best_ = true;
        best_literals_ = literals;
        best_ = std::move(cover);
    }
}

// Minimises with the undecided nodes left open and branches only when that result splits a node or
// breaks an arc. Every state set at this depth is 0 again on return, and both covers have their
// former cubes.
void ExactCoverSolver::search(uint32_t depth)
{
    if (run_stopped())
        return;
    // A free node gets a depth but joins neither cover: its one cube ties no undecided node, so it
    // can stay a don't care in the minimisations below.
    for (const auto& node : nodes)
        if (is_free(*node))
            state[static_cast<size_t>(node->index)] = depth;

    bool undecided = std::any_of(state.begin(), state.end(), [](uint32_t s) { return s == 0; });
    // Until a first cover has been offered there is nothing to compare the bound with, so no
    // branch is cut.
    if (have_best_ && bound_ &&
        bound_->lower_bound(on_cover, off_cover, best_literals_) >= best_literals_) {
        // Nothing below can win.
    } else if (!undecided) {
        offer(cover_minimise(on_cover, off_cover));
    } else {
        // The cubes of undecided nodes are in neither cover: don't cares.
        CubeList relaxed = cover_minimise(on_cover, off_cover);
        auto covered = [&](const TernaryVector& cube) { return cover_covers_cube(relaxed, cube); };
        std::vector<char> conflicting(nodes.size(), 0);
        bool any = false;
        for (const auto& node : nodes) {
            if (state[static_cast<size_t>(node->index)] != 0 || node->cubes.size() < 2)
                continue;
            // A node of two or more cubes needs one answer for all of them; a mix shows that the
            // relaxed cover splits it.
            bool first = covered(node->cubes.cubes.front());
            for (size_t k = 1; k < node->cubes.cubes.size(); ++k) {
                if (covered(node->cubes.cubes[k]) != first) {
                    conflicting[static_cast<size_t>(node->index)] = 1;
                    any = true;
                    break;
                }
            }
        }
        if (!any) {
            // A covered node forces an uncovered one.
            for (const auto& node : nodes) {
                if (state[static_cast<size_t>(node->index)] != 0 ||
                    covered(node->cubes.cubes.front()))
                    continue;
                // No node is split at this point, so its first cube speaks for the whole node. A
                // covered predecessor of an uncovered node breaks the arc between them, and both
                // become candidates for branching.
                for (const CoverNode* p : node->predecessors) {
                    if (state[static_cast<size_t>(p->index)] == 0 &&
                        covered(p->cubes.cubes.front())) {
                        conflicting[static_cast<size_t>(p->index)] = 1;
                        conflicting[static_cast<size_t>(node->index)] = 1;
                        any = true;
                    }
                }
            }
        }
        if (!any) {
            // The relaxed cover respects every undecided node and arc. Deciding more nodes would
            // only take don't cares away, so the search stops here.
            offer(std::move(relaxed));
        } else {
            CoverNode* branch = nullptr;
            CoverNode* first_conflicting = nullptr;
            // Nodes are ranked by how many neighbours a decision frees, then by weight: {1, 2}
            // beats {0, 5}. On a tie the earlier node stays, and if no key exceeds {0, 0} the
            // first conflicting node is taken.
            std::pair<int64_t, int64_t> best{0, 0};
            for (const auto& node : nodes) {
                if (!conflicting[static_cast<size_t>(node->index)])
                    continue;
                if (!first_conflicting)
                    first_conflicting = node.get();
                int64_t freed = 0, decided_successors = 0, decided_predecessors = 0;
                for (const CoverNode* m : node->predecessors) {
                    freed += would_be_free(*m, node.get());
                    decided_predecessors += state[static_cast<size_t>(m->index)] != 0;
                }
                for (const CoverNode* m : node->successors) {
                    freed += would_be_free(*m, node.get());
                    decided_successors += state[static_cast<size_t>(m->index)] != 0;
                }
                // A decided successor counts twice and a decided predecessor cancels itself: two
                // predecessors, one of them decided, and one decided successor give 3 + 1 - 1 = 3.
                int64_t weight =
                    static_cast<int64_t>(node->predecessors.size() + node->successors.size()) +
                    decided_successors - decided_predecessors;
                std::pair<int64_t, int64_t> key{freed, weight};
                if (key > best) {
                    best = key;
                    branch = node.get();
                }
            }
            if (!branch)
                branch = first_conflicting;

            // Tries the node in OFF with its predecessors, then in ON with its successors. The
            // undo between them is essential: the second commit skips nodes that still have a
            // state, and their cubes would be missing from ON.
            std::vector<CoverNode*> decided = commit(branch, true, off_cover, depth);
            search(depth + 1);
            undo(decided, off_cover);
            decided = commit(branch, false, on_cover, depth);
            search(depth + 1);
            undo(decided, on_cover);
        }
    }
    // Releases the free nodes marked at this depth; undo has already reset the committed ones.
    for (uint32_t& s : state)
        if (s == depth)
            s = 0;
}
