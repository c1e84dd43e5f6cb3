/*
 * Brings a composed STG into its final name order, finds places with equal arcs, deletes places
 * and logs the surviving names. In the flat form, finalise must run before find_duplicate_places,
 * which compares arc lists element by element and so needs them sorted. The places found can go
 * straight to remove_places. Both finalise and remove_places return a map from old to new place
 * indices, so chaining the maps tells where each original place ended up, which is the form
 * write_place_name_log takes.
 */
#include "compose/duplicate_places.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/fnv_hash.h"
#include "runtime/messages.h"

namespace {

// Mixes in transition indices from the last arc to the first, so the lists must be sorted and the
// indices final before hashes are compared.
uint32_t arcs_hash(const NodeArray<StgTransition>& arcs)
{
    uint32_t h = 12345;
    for (uint32_t i = arcs.size; i-- > 0;)
        h = hash_combine(h, fnv1a_word(arcs.items[i]->index));
    return h;
}

// Compares node pointers position by position; the same arcs in another order count as different.
bool arcs_equal(const NodeArray<StgTransition>& a, const NodeArray<StgTransition>& b)
{
    return a.size == b.size && std::equal(a.begin(), a.end(), b.begin());
}

template <class Node>
void sort_by_name(std::vector<Node*>& nodes)
{
    sort_nodes_by_name(nodes);
    for (uint32_t i = 0; i < nodes.size(); ++i)
        nodes[i]->index = i;
}

}  // namespace

// The nodes are renumbered before the arcs are sorted, since the arc order follows the new
// indices.
void finalise(StgNet& net)
{
    sort_by_name(net.places);
    sort_by_name(net.transitions);
    sort_place_arcs(net);
    sort_stg_transition_arcs(net);
}

bool place_arcs_equal(const StgPlace* a, const StgPlace* b)
{
    return arcs_equal(a->preset, b->preset) && arcs_equal(a->postset, b->postset);
}

// Equal arcs give equal hashes, but not the reverse, so a match still needs place_arcs_equal.
uint32_t place_arcs_hash(const StgPlace* place)
{
    return hash_combine(arcs_hash(place->preset), arcs_hash(place->postset));
}

namespace {

// The lists rebuilt with the nodes renumbered by `rank` (old -> new, or
// kNoIndex for a node left out), each list sorted.
ArcLists renumbered(const ArcLists& arcs, const std::vector<uint32_t>& order,
                    const std::vector<uint32_t>& rank)
{
    // `order` lists the owners of the lists by old index in their new sequence, while `rank`
    // renumbers the nodes inside the lists; the owners are places when the members are
    // transitions, and the other way round.
    ArcLists result;
    result.begin.reserve(order.size() + 1);
    result.postset_begin.reserve(order.size());
    result.nodes.reserve(arcs.nodes.size());
    // Only the part just appended is sorted. With ranks 4 -> 2, 1 -> kNoIndex and 3 -> 0, the list
    // 1 3 4 becomes 0 2.
    auto append = [&](std::span<const uint32_t> list) {
        const size_t first = result.nodes.size();
        for (uint32_t n : list)
            if (rank[n] != kNoIndex)
                result.nodes.push_back(rank[n]);
        std::sort(result.nodes.begin() + first, result.nodes.end());
    };
    for (uint32_t old : order) {
        append(arcs.preset(old));
        const size_t postset = result.nodes.size();
        append(arcs.postset(old));
        result.close(postset);
    }
    return result;
}

// The place arcs that match the transition arcs, each list by transition.
ArcLists place_arcs_of(const ArcLists& transition_arcs, size_t place_count)
{
    // Counts the arcs per place. The roles swap: a place in a transition's preset has that
    // transition in its postset.
    std::vector<size_t> pre(place_count + 1), post(place_count + 1);
    for (size_t t = 0; t < transition_arcs.size(); ++t) {
        for (uint32_t p : transition_arcs.preset(t))
            ++post[p];
        for (uint32_t p : transition_arcs.postset(t))
            ++pre[p];
    }
    std::vector<size_t> begin(place_count + 1), postset_begin(place_count);
    // Running sums lay out each place's preset followed by its postset. If place 0 has 1 and 2
    // arcs and place 1 has 1 and 0, begin is 0 3 4 and postset_begin is 1 4.
    size_t at = 0;
    for (size_t p = 0; p < place_count; ++p) {
        begin[p] = at;
        at += pre[p];
        postset_begin[p] = at;
        at += post[p];
    }
    begin[place_count] = at;
    ArcLists result;
    result.begin = std::move(begin);
    result.postset_begin = std::move(postset_begin);
    result.nodes.resize(at);
    std::vector<size_t> next_pre(result.begin.begin(), result.begin.end() - 1);
    // The preset counts are no longer needed after the layout, so their storage serves as the
    // write positions of the postsets.
    std::vector<size_t>& next_post = pre;
    next_post.assign(result.postset_begin.begin(), result.postset_begin.end());
    // Transitions are visited in rising order, so each list comes out sorted without a sort.
    for (uint32_t t = 0; t < transition_arcs.size(); ++t) {
        for (uint32_t p : transition_arcs.preset(t))
            result.nodes[next_post[p]++] = t;
        for (uint32_t p : transition_arcs.postset(t))
            result.nodes[next_pre[p]++] = t;
    }
    return result;
}

// An `order` shorter than `values` drops the elements it does not name.
template <class T>
std::vector<T> permuted(const std::vector<T>& values, const std::vector<uint32_t>& order)
{
    std::vector<T> result;
    result.reserve(order.size());
    for (uint32_t old : order)
        result.push_back(values[old]);
    return result;
}

// Inverts an order: for order 2 0 and count 3 the ranks are 1, kNoIndex, 0.
std::vector<uint32_t> rank_of(const std::vector<uint32_t>& order, size_t count)
{
    std::vector<uint32_t> rank(count, kNoIndex);
    for (uint32_t i = 0; i < order.size(); ++i)
        rank[order[i]] = i;
    return rank;
}

}  // namespace

std::vector<uint32_t> finalise(ComposedStg& net)
{
    // Both orders are taken before any array is permuted, because name_order reads the names
    // through the net.
    const std::vector<uint32_t> place_order =
        name_order(net.place_count(), [&net](size_t p) { return net.place_name(p); });
    const std::vector<uint32_t> transition_order =
        name_order(net.transition_count(), [&net](size_t t) { return net.transition_name(t); });
    std::vector<uint32_t> place_rank = rank_of(place_order, net.place_count());

    net.transition_arcs = renumbered(net.transition_arcs, transition_order, place_rank);
    net.transition_names = permuted(net.transition_names, transition_order);
    net.transition_signal = permuted(net.transition_signal, transition_order);
    net.transition_sign = permuted(net.transition_sign, transition_order);
    net.place_names = permuted(net.place_names, place_order);
    net.place_tokens = permuted(net.place_tokens, place_order);
    // The place arcs are rebuilt from the renumbered transition arcs, so both directions agree.
    net.place_arcs.clear();
    net.place_arcs = place_arcs_of(net.transition_arcs, net.place_count());
    return place_rank;
}

std::vector<uint32_t> find_duplicate_places(const ComposedStg& net)
{
    const ArcLists& arcs = net.place_arcs;
    auto same = [&arcs](uint32_t a, uint32_t b) {
        const auto pa = arcs.preset(a), pb = arcs.preset(b), qa = arcs.postset(a),
                   qb = arcs.postset(b);
        return std::equal(pa.begin(), pa.end(), pb.begin(), pb.end()) &&
               std::equal(qa.begin(), qa.end(), qb.begin(), qb.end());
    };
    auto hash_of = [&arcs](uint32_t p) {
        // Both list sizes are mixed in, so that preset 1 with postset 2 feeds the hash differently
        // from preset 1 2 with an empty postset.
        uint64_t h = arcs.preset(p).size();
        auto add = [&h](uint64_t value) {
            h = (h ^ value) * 0x9E3779B97F4A7C15u;
            h ^= h >> 29;
        };
        for (uint32_t t : arcs.preset(p))
            add(t);
        add(arcs.postset(p).size());
        for (uint32_t t : arcs.postset(p))
            add(t);
        return h;
    };
    // The place kept so far for each class, in an open-addressing table:
    // a slot holds part of the hash and one more than the place's index.
    struct Slot {
        uint32_t hash;
        uint32_t place;
    };
    // A power of two lets the mask replace a modulo, and at least twice as many slots as places
    // guarantees an empty slot to end each probe. 20 places get 64 slots.
    size_t size = 16;
    while (size < 2 * net.place_count())
        size *= 2;
    std::vector<Slot> kept(size, Slot{0, 0});
    const size_t mask = size - 1;
    std::vector<uint32_t> duplicates;
    for (uint32_t p = 0; p < net.place_count(); ++p) {
        const uint64_t full_hash = hash_of(p);
        // The low bits choose the slot and the high half is stored, so most unequal places are
        // told apart without comparing their arcs.
        const uint32_t hash = static_cast<uint32_t>(full_hash >> 32);
        size_t i = full_hash & mask;
        while (kept[i].place && !(kept[i].hash == hash && same(kept[i].place - 1, p)))
            i = (i + 1) & mask;
        Slot& slot = kept[i];
        if (!slot.place) {
            slot = {hash, p + 1};
        } else if (net.place_tokens[p] < net.place_tokens[slot.place - 1]) {
            duplicates.push_back(slot.place - 1);
            slot.place = p + 1;
        } else {
            duplicates.push_back(p);
        }
    }
    return duplicates;
}

// Each place may be listed only once, since the list's length is subtracted from the place count.
// Removing place 1 of four returns 0, kNoIndex, 1, 2.
std::vector<uint32_t> remove_places(ComposedStg& net, const std::vector<uint32_t>& places)
{
    std::vector<uint32_t> rank(net.place_count());
    for (uint32_t p = 0; p < rank.size(); ++p)
        rank[p] = p;
    if (places.empty())
        return rank;
    for (uint32_t p : places)
        rank[p] = kNoIndex;
    std::vector<uint32_t> kept;
    kept.reserve(net.place_count() - places.size());
    for (uint32_t p = 0; p < rank.size(); ++p)
        if (rank[p] != kNoIndex) {
            rank[p] = static_cast<uint32_t>(kept.size());
            kept.push_back(p);
        }
    // The identity serves as the owner order in the first call and as the member ranks in the
    // second, as no transition moves.
    std::vector<uint32_t> transitions(net.transition_count());
    for (uint32_t t = 0; t < transitions.size(); ++t)
        transitions[t] = t;
    // The lists stay sorted: removing entries keeps the order and the
    // renumbering is monotonic.
    net.transition_arcs = renumbered(net.transition_arcs, transitions, rank);
    net.place_arcs = renumbered(net.place_arcs, kept, transitions);
    net.place_names = permuted(net.place_names, kept);
    net.place_tokens = permuted(net.place_tokens, kept);
    return rank;
}

void write_place_name_log(FILE* log, const ComponentTables& components,
                          const std::vector<uint32_t>& places, const ComposedStg& net)
{
    // Checked after each name and line end, so the first failure gives one warning and ends the
    // log.
    auto failed = [log] {
        if (!ferror(log))
            return false;
        report_warning("cannot write a file");
        return true;
    };
    for (size_t c = 0; c < components.size(); ++c) {
        bool first = true;
        for (uint32_t p = components.places_begin[c]; p < components.places_begin[c + 1]; ++p) {
            if (places[p] == kNoIndex)
                continue;
            if (!first)
                fputc(' ', log);
            first = false;
            const std::string_view name = net.place_name(places[p]);
            fwrite(name.data(), 1, name.size(), log);
            if (failed())
                return;
        }
        // Written even when no place of the component survived, so line numbers keep matching
        // components.
        fputc('\n', log);
        if (failed())
            return;
    }
    // Buffered text may fail only when flushed, hence the last check. The log stays open for the
    // caller to close.
    fflush(log);
    failed();
}
