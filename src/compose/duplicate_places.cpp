#include "compose/duplicate_places.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "runtime/messages.h"
#include "formats/pnml_net_reader.h"

namespace {

uint32_t mix(uint32_t h, uint32_t value)
{
    return h ^ ((h >> 2) + 0x9E3779B9u + (h << 6) + value);
}

uint32_t fnv1a(uint32_t value)
{
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    uint32_t h = 0x811C9DC5u;
    for (unsigned char b : bytes)
        h = (h ^ b) * 16777619u;
    return h;
}

uint32_t arcs_hash(const NodeArray<StgTransition>& arcs)
{
    uint32_t h = 12345;
    for (uint32_t i = arcs.size; i-- > 0;)
        h = mix(h, fnv1a(arcs.items[i]->index));
    return h;
}

bool arcs_equal(const NodeArray<StgTransition>& a, const NodeArray<StgTransition>& b)
{
    return a.size == b.size && std::equal(a.begin(), a.end(), b.begin());
}

struct PlaceArcsHash {
    size_t operator()(const StgPlace* p) const { return place_arcs_hash(p); }
};

struct PlaceArcsEqual {
    bool operator()(const StgPlace* a, const StgPlace* b) const { return place_arcs_equal(a, b); }
};

bool index_less(const StgPlace* a, const StgPlace* b)
{
    return a->index < b->index;
}

}  // namespace

void finalise(StgNet& net)
{
    sort_places_by_name(net);
    sort_transitions_by_name(net);
    sort_place_arcs(net);
    sort_stg_transition_arcs(net);
}

bool place_arcs_equal(const StgPlace* a, const StgPlace* b)
{
    return arcs_equal(a->preset, b->preset) && arcs_equal(a->postset, b->postset);
}

uint32_t place_arcs_hash(const StgPlace* place)
{
    return mix(arcs_hash(place->preset), arcs_hash(place->postset));
}

std::vector<StgPlace*> find_duplicate_places(StgNet& net)
{
    finalise(net);
    std::vector<StgPlace*> duplicates;
    std::unordered_set<StgPlace*, PlaceArcsHash, PlaceArcsEqual> kept;
    for (StgPlace* p : net.places) {
        auto it = kept.find(p);
        if (it == kept.end()) {
            kept.insert(p);
            continue;
        }
        StgPlace* k = *it;
        if (p->tokens < k->tokens) {
            duplicates.push_back(k);
            kept.erase(it);
            kept.insert(p);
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

void write_place_name_log(FILE* log, const std::vector<StgNet*>& components,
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
    for (const StgNet* component : components) {
        bool first = true;
        for (const StgPlace* p : component->places) {
            const StgPlace* composed = composed_place_of(places, p);
            if (contains_place_by_index(sorted, composed))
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
