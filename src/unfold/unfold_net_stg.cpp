#include <algorithm>
#include <thread>
#include <vector>

#include "model/stg_net.h"
#include "unfold/unfold_net.h"

namespace {

void sort_unique(std::vector<uint32_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Fills the tables of the places and transitions in [first, end) of the
// STG's node lists, cut by the same fraction.
void fill_tables(const StgNet& stg, UnfoldNet& net, uint32_t part, uint32_t parts) {
    const size_t places = stg.places.size(), transitions = stg.transitions.size();
    for (size_t i = places * part / parts; i < places * (part + 1) / parts; ++i) {
        const StgPlace* p = stg.places[i];
        UnfoldNet::PlaceInfo& info = net.places[p->index];
        info.name = p->name;
        info.tokens = p->tokens;
        info.preset.reserve(p->preset.size);
        info.postset.reserve(p->postset.size);
        for (const StgTransition* t : p->preset) info.preset.push_back(t->index);
        for (const StgTransition* t : p->postset) info.postset.push_back(t->index);
        sort_unique(info.preset);
        sort_unique(info.postset);
    }
    for (size_t i = transitions * part / parts; i < transitions * (part + 1) / parts; ++i) {
        const StgTransition* t = stg.transitions[i];
        UnfoldNet::TransitionInfo& info = net.transitions[t->index];
        info.name = t->name;
        info.dummy = t->signal != nullptr && t->signal->kind == SIGNAL_DUMMY;
        info.signal = t->signal != nullptr && !info.dummy ? t->signal->index : 0;
        info.preset.reserve(t->preset.size);
        info.postset.reserve(t->postset.size);
        for (const StgPlace* p : t->preset) info.preset.push_back(p->index);
        for (const StgPlace* p : t->postset) info.postset.push_back(p->index);
        sort_unique(info.preset);
        sort_unique(info.postset);
    }
}

// Below this many nodes per thread the tables are filled by one.
constexpr size_t NODES_PER_THREAD = 4096;

}  // namespace

UnfoldNet unfold_net_from_stg(const StgNet& stg, uint32_t threads) {
    UnfoldNet net;
    net.signal_count = stg.dummies_begin;
    net.places.resize(stg.places.size());
    net.transitions.resize(stg.transitions.size());
    const size_t nodes = stg.places.size() + stg.transitions.size();
    const uint32_t parts = static_cast<uint32_t>(
        std::max<size_t>(1, std::min<size_t>(threads, nodes / NODES_PER_THREAD)));
    std::vector<std::thread> helpers;
    for (uint32_t part = 1; part < parts; ++part)
        helpers.emplace_back(fill_tables, std::cref(stg), std::ref(net), part, parts);
    fill_tables(stg, net, 0, parts);
    for (std::thread& h : helpers) h.join();
    return net;
}
