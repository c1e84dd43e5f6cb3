#include "compose/duplicate_places.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/fnv_hash.h"
#include "runtime/messages.h"

namespace {

uint32_t arcs_hash(const NodeArray<StgTransition>& arcs)
{
    uint32_t h = 12345;
    for (uint32_t i = arcs.size; i-- > 0;)
        h = hash_combine(h, fnv1a_word(arcs.items[i]->index));
    return h;
}

bool arcs_equal(const NodeArray<StgTransition>& a, const NodeArray<StgTransition>& b)
{
    return a.size == b.size && std::equal(a.begin(), a.end(), b.begin());
}

// A hash of the arc lists' entries themselves: consistent with
// place_arcs_equal, and it reads no transition.
uint64_t arcs_entries_hash(const StgPlace* p)
{
    uint64_t h = p->preset.size;
    auto add = [&h](uint64_t value) {
        h = (h ^ value) * 0x9E3779B97F4A7C15u;
        h ^= h >> 29;
    };
    for (const StgTransition* t : p->preset)
        add(reinterpret_cast<uintptr_t>(t));
    add(p->postset.size);
    for (const StgTransition* t : p->postset)
        add(reinterpret_cast<uintptr_t>(t));
    return h;
}

// a before b: shorter name, or the same length and byte-wise smaller.
template <class Node>
bool name_less(const Node* a, const Node* b)
{
    if (a->name.size() != b->name.size())
        return a->name.size() < b->name.size();
    return std::memcmp(a->name.data(), b->name.data(), a->name.size()) < 0;
}

// Orders like a stable sort by name_less and renumbers. The sort runs on
// keys holding each name's length and first 8 bytes, so that most
// comparisons read no record.
template <class Node>
void sort_by_name(std::vector<Node*>& nodes)
{
    struct Key {
        uint64_t head;
        uint32_t size;
        uint32_t position;
    };
    std::vector<Key> keys(nodes.size());
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const std::string& name = nodes[i]->name;
        if (name.size() > UINT32_MAX) {
            std::stable_sort(nodes.begin(), nodes.end(), name_less<Node>);
            keys.clear();
            break;
        }
        uint64_t head = 0;
        for (size_t b = 0; b < 8; ++b)
            head = head << 8 | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
        keys[i] = {head, static_cast<uint32_t>(name.size()), i};
    }
    if (!keys.empty()) {
        std::sort(keys.begin(), keys.end(), [&nodes](const Key& a, const Key& b) {
            if (a.size != b.size)
                return a.size < b.size;
            if (a.head != b.head)
                return a.head < b.head;
            if (a.size > 8) {
                const int order =
                    std::memcmp(nodes[a.position]->name.data() + 8, nodes[b.position]->name.data() + 8, a.size - 8);
                if (order != 0)
                    return order < 0;
            }
            return a.position < b.position;
        });
        std::vector<Node*> sorted(nodes.size());
        for (size_t i = 0; i < keys.size(); ++i)
            sorted[i] = nodes[keys[i].position];
        nodes.swap(sorted);
    }
    for (uint32_t i = 0; i < nodes.size(); ++i)
        nodes[i]->index = i;
}

bool index_less(const StgPlace* a, const StgPlace* b)
{
    return a->index < b->index;
}

}  // namespace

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

uint32_t place_arcs_hash(const StgPlace* place)
{
    return hash_combine(arcs_hash(place->preset), arcs_hash(place->postset));
}

std::vector<StgPlace*> find_duplicate_places(StgNet& net)
{
    finalise(net);
    return find_duplicate_places_of_finalised(net);
}

std::vector<StgPlace*> find_duplicate_places_of_finalised(const StgNet& net)
{
    // The place kept so far for each class, in an open-addressing table:
    // a slot holds part of the hash and one more than the place's index.
    struct Slot {
        uint32_t hash;
        uint32_t place;
    };
    size_t size = 16;
    while (size < 2 * net.places.size())
        size *= 2;
    std::vector<Slot> kept(size, Slot{0, 0});
    const size_t mask = size - 1;
    std::vector<StgPlace*> duplicates;
    for (StgPlace* p : net.places) {
        const uint64_t full_hash = arcs_entries_hash(p);
        const uint32_t hash = static_cast<uint32_t>(full_hash >> 32);
        size_t i = full_hash & mask;
        while (kept[i].place &&
               !(kept[i].hash == hash && place_arcs_equal(net.places[kept[i].place - 1], p)))
            i = (i + 1) & mask;
        Slot& slot = kept[i];
        if (!slot.place) {
            slot = {hash, p->index + 1};
        } else if (p->tokens < net.places[slot.place - 1]->tokens) {
            duplicates.push_back(net.places[slot.place - 1]);
            slot.place = p->index + 1;
        } else {
            duplicates.push_back(p);
        }
    }
    return duplicates;
}

bool contains_place_by_index(const std::vector<StgPlace*>& sorted_duplicates,
                             const StgPlace* place)
{
    return std::binary_search(sorted_duplicates.begin(), sorted_duplicates.end(), place,
                              index_less);
}

void write_place_name_log(FILE* log, const ComponentTables& components,
                          const PlaceCorrespondence& places,
                          const std::vector<StgPlace*>& duplicates)
{
    std::vector<StgPlace*> sorted = duplicates;
    std::sort(sorted.begin(), sorted.end(), index_less);
    auto failed = [log] {
        if (!ferror(log))
            return false;
        report_warning("cannot write a file");
        return true;
    };
    for (size_t c = 0; c < components.size(); ++c) {
        bool first = true;
        for (uint32_t p = components.places_begin[c]; p < components.places_begin[c + 1]; ++p) {
            const StgPlace* composed = places.places[p];
            if (!composed || contains_place_by_index(sorted, composed))
                continue;
            if (!first)
                fputc(' ', log);
            first = false;
            fputs(composed->name.c_str(), log);
            if (failed())
                return;
        }
        fputc('\n', log);
        if (failed())
            return;
    }
    // Buffered writes fail only when flushed.
    fflush(log);
    failed();
}
