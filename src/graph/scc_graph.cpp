/*
 * Splits a graph into strongly connected components and hands the caller a sorted copy of them.
 * compute_sccs starts a search from each unvisited vertex, derives the arcs between components
 * from the vertex arcs, sorts the components and exports them. Vertex numbers index all the work
 * arrays, so they must equal the list positions throughout. The internal components are reordered
 * by moving their owning pointers, so the addresses in component_of stay valid and show the sorted
 * numbers.
 */
#include "graph/scc_graph.h"

#include <algorithm>
#include <utility>

#include "model/bit_vector.h"

void add_scc_arc(SccVertex* u, SccVertex* w)
{
    // Existing arcs are not looked up, so adding the same arc twice stores it twice on both ends.
    u->out_neighbours.push_back(w);
    w->in_neighbours.push_back(u);
}

bool scc_is_cyclic(const SccComponent& component)
{
    if (component.vertices.size() > 1)
        return true;
    if (component.vertices.empty())
        return false;
    const SccVertex* v = component.vertices.front();
    return std::find(v->out_neighbours.begin(), v->out_neighbours.end(), v) !=
           v->out_neighbours.end();
}

SccGraph::SccGraph(const SccVertexList& vertices, std::vector<SccComponent*>& component_of)
    : vertices_(vertices),
      component_of_(component_of),
      stack_(static_cast<uint32_t>(vertices.size())),
      index_(vertices.size(), 0),
      lowlink_(vertices.size(), 0)
{
    component_of_.assign(vertices.size(), nullptr);
}

SccGraph::~SccGraph() = default;

// Tarjan's algorithm with an explicit stack of (vertex, next out-arc)
// frames, so that deep graphs cannot overflow the call stack.
void SccGraph::strong_connect(SccVertex* root)
{
    struct Frame {
        SccVertex* vertex;
        size_t next;
    };
    std::vector<Frame> frames;
    // Indices start at 1, which leaves 0 in index_ to mean unvisited.
    auto enter = [&](SccVertex* v) {
        const uint32_t n = static_cast<uint32_t>(v->number);
        ++counter_;
        index_[n] = lowlink_[n] = counter_;
        stack_.push(n);
        frames.push_back({v, 0});
    };
    enter(root);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        SccVertex* v = frame.vertex;
        const uint32_t vn = static_cast<uint32_t>(v->number);
        if (frame.next < v->out_neighbours.size()) {
            // The position is advanced before enter can grow frames, so the search resumes at the
            // following arc when it returns to v.
            SccVertex* w = v->out_neighbours[frame.next++];
            const uint32_t wn = static_cast<uint32_t>(w->number);
            if (index_[wn] == 0) {
                enter(w);  // invalidates frame
            } else if (index_[wn] < index_[vn] && stack_.contains(wn)) {
                lowlink_[vn] = std::min(lowlink_[vn], lowlink_[wn]);
            }
            continue;
        }
        // v is the first visited vertex of its component, and the rest lie above it on the stack.
        // For a -> b -> c -> a the indices are 1, 2, 3; c takes lowlink 1 from a, hands it back
        // through b, and at a the pops yield c, b, a.
        if (lowlink_[vn] == index_[vn]) {
            auto component = std::make_unique<SccComponent>();
            component->number = static_cast<uint32_t>(components_.size());
            current_ = component.get();
            components_.push_back(std::move(component));
            uint32_t x;
            do {
                x = stack_.pop();
                current_->vertices.push_back(vertices_[x].get());
                component_of_[x] = current_;
            } while (x != vn);
        }
        frames.pop_back();
        if (!frames.empty()) {
            const uint32_t pn = static_cast<uint32_t>(frames.back().vertex->number);
            lowlink_[pn] = std::min(lowlink_[pn], lowlink_[vn]);
        }
    }
}

SccComponentList& SccGraph::compute_sccs(SccComponentList& out)
{
    for (const auto& v : vertices_)
        if (index_[static_cast<uint32_t>(v->number)] == 0)
            strong_connect(v.get());

    // Several vertex arcs between the same two components must give one component arc. Only the
    // bits in collected are cleared afterwards, so the set is empty again for the next component
    // without a full reset.
    BitVector seen(static_cast<uint32_t>(components_.size()));
    std::vector<SccComponent*> collected;
    for (const auto& s : components_) {
        collected.clear();
        for (const SccVertex* x : s->vertices) {
            for (const SccVertex* y : x->out_neighbours) {
                SccComponent* t = component_of_[static_cast<uint32_t>(y->number)];
                if (t == s.get() || seen.test(t->number))
                    continue;
                seen.set(t->number);
                collected.push_back(t);
            }
        }
        for (SccComponent* t : collected) {
            seen.clear(t->number);
            s->successors.push_back(t);
            t->predecessors.push_back(s.get());
        }
    }
    topological_sort(components_);
    export_components(components_, out);
    return out;
}

bool SccGraph::topological_sort(SccComponentList& components)
{
    const size_t k = components.size();
    std::vector<uint32_t> in_degree(k);
    std::vector<SccComponent*> queue;
    queue.reserve(k);
    for (const auto& c : components) {
        in_degree[c->number] = static_cast<uint32_t>(c->predecessors.size());
        if (in_degree[c->number] == 0)
            queue.push_back(c.get());
    }
    // The queue doubles as the result: a component enters once its last predecessor has been
    // handled. On a cycle some never enter, and the function returns false with the list
    // unchanged.
    for (size_t head = 0; head < queue.size(); ++head) {
        for (SccComponent* t : queue[head]->successors)
            if (--in_degree[t->number] == 0)
                queue.push_back(t);
    }
    if (queue.size() != k)
        return false;
    std::vector<std::unique_ptr<SccComponent>> by_number(k);
    for (auto& c : components) {
        const uint32_t n = c->number;
        by_number[n] = std::move(c);
    }
    // The old numbers are still needed here to find the owners, so renumbering waits for its own
    // loop.
    for (size_t i = 0; i < k; ++i) {
        components[i] = std::move(by_number[queue[i]->number]);
    }
    for (size_t i = 0; i < k; ++i)
        components[i]->number = static_cast<uint32_t>(i);
    return true;
}

void SccGraph::export_components(const SccComponentList& components, SccComponentList& out)
{
    // Copies go behind whatever out already holds and are numbered by their position there: with
    // two entries present, internal component 0 becomes number 2. Neighbours are linked in a
    // second loop, when all the copies exist.
    const size_t base = out.size();
    for (const auto& c : components) {
        auto copy = std::make_unique<SccComponent>();
        copy->number = static_cast<uint32_t>(out.size());
        copy->vertices = c->vertices;
        out.push_back(std::move(copy));
    }
    for (size_t i = 0; i < components.size(); ++i) {
        SccComponent& copy = *out[base + i];
        for (const SccComponent* p : components[i]->predecessors)
            copy.predecessors.push_back(out[base + p->number].get());
        for (const SccComponent* s : components[i]->successors)
            copy.successors.push_back(out[base + s->number].get());
    }
}

SccVertex* add_vertex(SccVertexList& vertices, void* payload)
{
    // Growth moves only the owning pointers, so SccVertex addresses held in neighbour lists stay
    // valid.
    if (vertices.size() == vertices.capacity())
        vertices.reserve(vertices.capacity() * 2 + 4);
    auto vertex = std::make_unique<SccVertex>();
    vertex->number = static_cast<int32_t>(vertices.size());
    vertex->payload = payload;
    vertices.push_back(std::move(vertex));
    return vertices.back().get();
}
