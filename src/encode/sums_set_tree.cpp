/*
 * Turns a list of sorted id sets into a tree whose paths from the root spell out the sets, then
 * emits the XOR gates for it. build_sums_set_tree keeps the current top-level nodes in TopNodes
 * and their non-empty pairwise intersections in PairIntersectionIndex; the two must change in
 * step. Each round takes the largest shared subset, makes it a node, and moves the nodes that hold
 * it beneath, less the shared ids. When no two top nodes share an id, join_top_nodes adds the
 * root. encode_node then walks down, passing each node's literal to its children as one more
 * operand.
 */
#include "encode/sums_set_tree.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "boolean/gate.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"
#include "model/event_set.h"

namespace SumsSetTree {

Node::Node(std::vector<uint32_t> ids_in) : ids(std::move(ids_in)) {}

Node::Node(std::vector<uint32_t> ids_in, Literal value) : ids(std::move(ids_in)), values{value} {}

void Node::adopt_child(std::unique_ptr<Node> child)
{
    children.push_back(std::move(child));
}

void Node::destroy_children()
{
    delete_nodes(children);
}

uint32_t Node::count_ids() const
{
    uint32_t n = static_cast<uint32_t>(ids.size());
    for (const auto& c : children)
        n += c->count_ids();
    return n;
}

uint32_t Node::count_nodes() const
{
    uint32_t n = 1;
    for (const auto& c : children)
        n += c->count_nodes();
    return n;
}

// Adds up the path lengths of the sets ending here and below. The caller must already have counted
// this node's own ids in inherited. With two ids and one value here, and a child with one id and
// one value, weight(2) is 2 + 3 = 5, against 3 from count_ids.
uint32_t Node::weight(uint32_t inherited) const
{
    uint32_t w = static_cast<uint32_t>(values.size()) * inherited;
    for (const auto& c : children)
        w += c->weight(inherited + static_cast<uint32_t>(c->ids.size()));
    return w;
}

void delete_nodes(std::vector<std::unique_ptr<Node>>& nodes)
{
    nodes.clear();
}

// For the sets {1,2,3} and {1,2,4}, node {1,2} carries no value and gets a literal t from
// define_literal; its children then tie their own values to t XOR 3 and t XOR 4.
void encode_node(const Node& node, Literal prefix, SatFormula& formula, int32_t group)
{
    LiteralVector operands(static_cast<uint32_t>(node.ids.size()) + 1);
    for (uint32_t id : node.ids)
        operands.push_back(Literal(id));
    // LIT_FALSE is neutral in an XOR, so leaving it out changes no sum and keeps a lone id a lone
    // operand.
    if (prefix != LIT_FALSE)
        operands.push_back(prefix);
    // Without operands, as at a root with no ids, this goes on to the children, where it means no
    // prefix.
    Literal literal = LIT_FALSE;
    if (operands.size() == 1) {
        literal = operands[0];
    } else if (operands.size() >= 2) {
        Gate gate(GATE_XOR, operands);
        if (node.values.empty()) {
            literal = Gate::define_literal(gate, formula, group, POLARITY_BOTH);
            if (formula.gate_log)
                formula.gate_log->record_definition(literal.variable(), group, gate);
        } else {
            // The value came in with the set list, so the clauses must tie that very literal to
            // the gate instead of a new one.
            literal = node.values.front();
            Gate::emit_definition_clauses(gate, formula, group, literal, POLARITY_BOTH);
        }
    }
    for (const auto& c : node.children)
        encode_node(*c, literal, formula, group);
}

}  // namespace SumsSetTree

using SumsSetTree::Node;

void clear_set_list(SumsSetList& list)
{
    // Swapping with an empty temporary gives the storage back, which clear() would not do.
    std::vector<std::vector<uint32_t>>().swap(list.sets);
    std::vector<Literal>().swap(list.values);
}

// The smaller id can have no partner further on, because both ranges ascend, so it is stepped
// over: {1,3,5} and {3,5,8} give 3, 5.
void append_intersection_ids(const uint32_t* a, const uint32_t* a_last, const uint32_t* b,
                             const uint32_t* b_last, std::vector<uint32_t>& out)
{
    while (a != a_last && b != b_last) {
        if (*a < *b) {
            ++a;
        } else if (*b < *a) {
            ++b;
        } else {
            out.push_back(*a);
            ++a;
            ++b;
        }
    }
}

void append_difference_ids(const uint32_t* a, const uint32_t* a_last, const uint32_t* b,
                           const uint32_t* b_last, std::vector<uint32_t>& out)
{
    while (a != a_last) {
        // An id of a is missing from b once b is used up or b's next id is larger. For {1,2,3,4}
        // less {2,4}, 1 and 3 are kept while 2 and 4 meet their equals and drop out.
        if (b == b_last || *a < *b) {
            out.push_back(*a++);
        } else if (*b < *a) {
            ++b;
        } else {
            ++a;
            ++b;
        }
    }
}

namespace {

// Finds the root one binary digit at a time, with bit running down the powers of four. For x = 6,
// bit starts at 4 and leaves x = 2, root = 4; at bit 1, 2 is below 5, so root is halved to 2, the
// result.
uint32_t integer_sqrt(uint32_t x)
{
    uint32_t root = 0;
    uint32_t bit = 1u << 30;
    while (bit > x)
        bit >>= 2;
    while (bit != 0) {
        if (x >= root + bit) {
            x -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

}  // namespace

// Three sets with one common subset make 3 pairs: the root of 6 rounds down to 2, giving level 3.
// The doubling is done in 32 bits, so the pair count must stay below 2^31.
uint32_t share_level(uint32_t pair_count)
{
    return integer_sqrt(2 * pair_count) + 1;
}

size_t PairIntersectionIndex::IdVectorHash::operator()(const std::vector<uint32_t>& ids) const
{
    return hash_id_range(ids.data(), ids.data() + ids.size());
}

PairIntersectionIndex::~PairIntersectionIndex() = default;

// The last entry fills the gap, so removal takes constant time but reorders the bucket. The
// entry's position must refer to this very bucket.
void PairIntersectionIndex::take_out(Bucket& bucket, Entry& entry)
{
    Entry* last = bucket.back();
    if (last != &entry) {
        bucket[entry.position] = last;
        last->position = entry.position;
    }
    bucket.pop_back();
}

void PairIntersectionIndex::put_in(Bucket& bucket, Entry& entry)
{
    entry.position = static_cast<uint32_t>(bucket.size());
    bucket.push_back(&entry);
}

// A new entry goes to the bucket of its size, not to a share bucket, so its pair count can still
// grow without a move. The map keeps its elements in place when it rehashes, so the pointers to
// key and entry hold until the entry is erased.
PairIntersectionIndex::Entry& PairIntersectionIndex::enter_new(
    const std::vector<uint32_t>& intersection)
{
    auto it = entries_.emplace(intersection, Entry{}).first;
    Entry& entry = it->second;
    entry.intersection = &it->first;
    entry.pair_count = 1;
    put_in(size_buckets_[intersection.size()], entry);
    return entry;
}

void PairIntersectionIndex::build(const std::vector<std::vector<uint32_t>>& sets)
{
    entries_.clear();
    size_level_ = 0;
    top_share_ = 0;
    for (const auto& s : sets)
        size_level_ = std::max(size_level_, static_cast<uint32_t>(s.size()));
    size_buckets_.assign(size_level_ + 1, Bucket());
    share_buckets_.assign(sets.size() + 1, Bucket());
    // The pairs in the order (i, j), i < j, through the sets holding each id.
    std::unordered_map<uint32_t, std::vector<uint32_t>> holders;
    for (uint32_t i = 0; i < sets.size(); ++i)
        for (uint32_t id : sets[i])
            holders[id].push_back(i);
    // Per later set, the ids shared with set i: counted, then laid out in
    // one buffer, so that no set keeps storage between rounds.
    std::vector<uint32_t> count(sets.size(), 0), start(sets.size(), 0);
    std::vector<uint32_t> touched, buffer, common;
    // For {1,2,3}, {1,2,4} and {1,2,5}, i = 0 finds {1,2} twice and i = 1 once, so one entry ends
    // up with a pair count of 3.
    for (uint32_t i = 0; i < sets.size(); ++i) {
        for (uint32_t id : sets[i]) {
            const std::vector<uint32_t>& h = holders[id];
            // Holder lists ascend by set number, so upper_bound skips set i and those before it,
            // and each pair is met once.
            for (auto it = std::upper_bound(h.begin(), h.end(), i); it != h.end(); ++it)
                if (count[*it]++ == 0)
                    touched.push_back(*it);
        }
        std::sort(touched.begin(), touched.end());
        uint32_t total = 0;
        for (uint32_t j : touched) {
            start[j] = total;
            total += count[j];
            // Back at zero, the count serves next as the write offset within set j's stretch of
            // the buffer.
            count[j] = 0;
        }
        buffer.resize(total);
        // Ids are laid out in the order of set i, so each intersection comes out ascending and
        // equal ones give equal keys.
        for (uint32_t id : sets[i]) {
            const std::vector<uint32_t>& h = holders[id];
            for (auto it = std::upper_bound(h.begin(), h.end(), i); it != h.end(); ++it)
                buffer[start[*it] + count[*it]++] = id;
        }
        for (uint32_t j : touched) {
            common.assign(buffer.begin() + start[j], buffer.begin() + start[j] + count[j]);
            count[j] = 0;
            auto it = entries_.find(common);
            if (it == entries_.end())
                enter_new(common);
            else
                ++it->second.pair_count;
        }
        touched.clear();
    }
}

const std::vector<uint32_t>* PairIntersectionIndex::next_shared_subset()
{
    while (top_share_ > 0 && share_buckets_[top_share_].empty())
        --top_share_;
    // Level 0 means the current size is used up. The next smaller size in use is then spread over
    // the share buckets and served to its end.
    if (top_share_ == 0) {
        while (size_level_ > 0 && size_buckets_[size_level_].empty())
            --size_level_;
        if (size_level_ == 0)
            return nullptr;
        // No remaining intersection is larger, so any two nodes holding this subset meet in
        // exactly it, and m holders give m(m-1)/2 pairs.
        for (Entry* e : size_buckets_[size_level_])
            put_in(share_buckets_[share_level(e->pair_count)], *e);
        size_buckets_[size_level_].clear();
        top_share_ = static_cast<uint32_t>(share_buckets_.size()) - 1;
        while (top_share_ > 0 && share_buckets_[top_share_].empty())
            --top_share_;
    }
    return share_buckets_[top_share_].back()->intersection;
}

void PairIntersectionIndex::remove_pair(const std::vector<uint32_t>& intersection)
{
    auto it = entries_.find(intersection);
    Entry& entry = it->second;
    const bool at_level = intersection.size() == size_level_;
    if (entry.pair_count == 1) {
        // An entry of the served size with one pair left stands at level 2, placed there at first
        // or by the step down from 3 pairs.
        take_out(at_level ? share_buckets_[2] : size_buckets_[intersection.size()], entry);
        entries_.erase(it);
        return;
    }
    if (at_level) {
        const uint32_t m = share_level(entry.pair_count);
        // The full count for m holders means that one of them is now leaving. With four holders
        // and 6 pairs, the first removal moves the entry to level 3, and two more bring the count
        // to 3, the full count for three holders.
        if (entry.pair_count == m * (m - 1) / 2) {
            take_out(share_buckets_[m], entry);
            put_in(share_buckets_[m - 1], entry);
        }
    }
    --entry.pair_count;
}

// build_sums_set_tree adds only subsets smaller than the served size, since all holders of the
// served subset have left the list by then; so no share bucket has to change here.
void PairIntersectionIndex::add_pair(const std::vector<uint32_t>& intersection)
{
    auto it = entries_.find(intersection);
    if (it == entries_.end())
        enter_new(intersection);
    else
        ++it->second.pair_count;
}

std::unique_ptr<Node> join_top_nodes(std::vector<std::unique_ptr<Node>> top)
{
    if (top.size() == 1 && top.front()->ids.empty())
        return std::move(top.front());
    auto root = std::make_unique<Node>(std::vector<uint32_t>());
    for (auto& t : top) {
        if (t->ids.empty()) {
            // A node without ids has the same path as the root, so its values and children can
            // belong to the root directly.
            root->values.insert(root->values.end(), t->values.begin(), t->values.end());
            for (auto& c : t->children)
                root->adopt_child(std::move(c));
        } else {
            root->adopt_child(std::move(t));
        }
    }
    return root;
}

namespace {

// The top-level nodes of the tree under construction, in their list order,
// with the nodes holding each id, so that a node's intersections with all
// the others come from the lists of its own ids.
class TopNodes {
public:
    // Serials are not reused, so the holder lists stay right when take moves a node to another
    // position. A listed node must keep its ids, because take uses them to find its entries in
    // those lists.
    void push(std::unique_ptr<Node> node)
    {
        const uint32_t serial = static_cast<uint32_t>(count.size());
        count.push_back(0);
        start.push_back(0);
        for (uint32_t id : node->ids)
            holders[id].push_back(serial);
        items.push_back({std::move(node), serial});
    }

    size_t size() const { return items.size(); }
    Node& node(size_t k) const { return *items[k].node; }

    // Takes out the k-th node; the last one takes its place.
    std::unique_ptr<Node> take(size_t k)
    {
        Item item = std::move(items[k]);
        if (k + 1 != items.size())
            items[k] = std::move(items.back());
        items.pop_back();
        for (uint32_t id : item.node->ids) {
            std::vector<uint32_t>& h = holders[id];
            auto it = std::find(h.begin(), h.end(), item.serial);
            *it = h.back();
            h.pop_back();
        }
        return std::move(item.node);
    }

    // Whether each node holds every id of `s` (non-empty, sorted), by list
    // position.
    std::vector<bool> supersets(const std::vector<uint32_t>& s)
    {
        // Only holders of the first id can hold all of s, so the full comparison is run for those
        // alone.
        std::vector<bool> by_serial(count.size(), false);
        for (uint32_t serial : holders[s.front()])
            by_serial[serial] = true;
        std::vector<bool> out(items.size(), false);
        for (size_t k = 0; k < items.size(); ++k) {
            const Node& n = *items[k].node;
            out[k] = by_serial[items[k].serial] &&
                     std::includes(n.ids.begin(), n.ids.end(), s.begin(), s.end());
        }
        return out;
    }

    // Calls visit(intersection) for every non-empty intersection of `ids`
    // with a node other than the `skip`-th, in list order.
    template <class Visit>
    void for_each_intersection(const std::vector<uint32_t>& ids, size_t skip, Visit visit)
    {
        const uint32_t skipped = skip < items.size() ? items[skip].serial : kNone;
        // Counted, then laid out in one buffer in list order.
        bool any = false;
        for (uint32_t id : ids) {
            auto h = holders.find(id);
            if (h == holders.end())
                continue;
            for (uint32_t serial : h->second)
                if (serial != skipped) {
                    ++count[serial];
                    any = true;
                }
        }
        if (!any)
            return;
        uint32_t total = 0;
        for (const Item& item : items) {
            start[item.serial] = total;
            total += count[item.serial];
            count[item.serial] = 0;
        }
        buffer.resize(total);
        for (uint32_t id : ids) {
            auto h = holders.find(id);
            if (h == holders.end())
                continue;
            for (uint32_t serial : h->second)
                if (serial != skipped)
                    buffer[start[serial] + count[serial]++] = id;
        }
        for (const Item& item : items) {
            const uint32_t n = count[item.serial];
            if (n == 0)
                continue;
            // Cleared as it is read, so that the next call again starts from zero counts.
            count[item.serial] = 0;
            shared.assign(buffer.begin() + start[item.serial],
                          buffer.begin() + start[item.serial] + n);
            // The vector is refilled for the next node, so visit must copy what it keeps, and it
            // must not push or take nodes during this walk.
            visit(shared);
        }
    }

    std::vector<std::unique_ptr<Node>> release()
    {
        std::vector<std::unique_ptr<Node>> out;
        out.reserve(items.size());
        for (Item& item : items)
            out.push_back(std::move(item.node));
        items.clear();
        return out;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Item {
        std::unique_ptr<Node> node;
        uint32_t serial;
    };
    std::vector<Item> items;
    // Per id, the serials of the nodes holding it.
    std::unordered_map<uint32_t, std::vector<uint32_t>> holders;
    // Per serial, the size and start in `buffer` of the intersection being
    // gathered.
    std::vector<uint32_t> count;
    std::vector<uint32_t> start;
    std::vector<uint32_t> buffer;
    std::vector<uint32_t> shared;
};

}  // namespace

// The ids on the path from the top to a value always make up that value's set. For {1,2,3},
// {1,2,4} and {5}, one round makes node {1,2} with children {3} and {4}; nothing is shared after
// that, and the root gets {1,2} and {5}.
std::unique_ptr<Node> build_sums_set_tree(const SumsSetList& list)
{
    if (list.sets.empty())
        return nullptr;
    PairIntersectionIndex index;
    index.build(list.sets);
    TopNodes top;
    for (size_t i = 0; i < list.sets.size(); ++i)
        top.push(std::make_unique<Node>(list.sets[i], list.values[i]));

    std::vector<uint32_t> scratch;
    // A served subset has at least two holders and one node replaces them, so the list shrinks
    // each round.
    while (top.size() >= 2) {
        const std::vector<uint32_t>* shared = index.next_shared_subset();
        if (shared == nullptr)
            break;
        auto n = std::make_unique<Node>(*shared);  // the entry leaves the index below
        const std::vector<uint32_t>& s = n->ids;
        // A node moved into a visited position comes from a visited one
        // that does not hold s, so the marks stay right as nodes leave.
        const std::vector<bool> holds_s = top.supersets(s);
        for (size_t k = holds_s.size(); k-- > 0;) {
            if (!holds_s[k])
                continue;
            // The pairs must go while the node still has its full ids. Holders taken earlier are
            // no longer listed, so no pair is removed twice.
            top.for_each_intersection(
                top.node(k).ids, k, [&](const std::vector<uint32_t>& c) { index.remove_pair(c); });
            std::unique_ptr<Node> m = top.take(k);
            // m holds all of s, so equal size means equal sets, and its values and children can
            // move straight into n.
            if (m->ids.size() == s.size()) {
                n->values.insert(n->values.end(), m->values.begin(), m->values.end());
                for (auto& c : m->children)
                    n->adopt_child(std::move(c));
            } else {
                scratch.clear();
                append_difference_ids(m->ids.data(), m->ids.data() + m->ids.size(), s.data(),
                                      s.data() + s.size(), scratch);
                // Copying instead of moving keeps scratch's storage for the next node. The
                // children of m stay with it, since s plus the remaining ids is the path they had
                // before.
                m->ids = scratch;
                n->adopt_child(std::move(m));
            }
        }
        // n is not listed yet, so the skip position lies past the end and no node is left out.
        top.for_each_intersection(n->ids, top.size(),
                                  [&](const std::vector<uint32_t>& c) { index.add_pair(c); });
        n->children.shrink_to_fit();
        n->values.shrink_to_fit();
        top.push(std::move(n));
    }

    return join_top_nodes(top.release());
}
