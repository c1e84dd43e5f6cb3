#include "compose/place_removal.h"

#include <array>

#include "runtime/globals.h"
#include "runtime/messages.h"

void remove_places(StgNet& net, const std::vector<StgPlace*>& places)
{
    if (places.empty())
        return;
    std::unordered_set<const StgPlace*> removed(places.begin(), places.end());
    auto drop = [&](NodeArray<StgPlace>& arcs) {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < arcs.size; ++i)
            if (!removed.count(arcs.items[i]))
                arcs.items[kept++] = arcs.items[i];
        arcs.size = kept;
    };
    for (StgTransition* t : net.transitions) {
        drop(t->preset);
        drop(t->postset);
    }
    for (StgPlace* p : places) {
        net.places[p->index] = nullptr;
        delete p;
    }
    uint32_t kept = 0;
    for (StgPlace* p : net.places)
        if (p) {
            p->index = kept;
            net.places[kept++] = p;
        }
    net.places.resize(kept);
}

bool is_shared_injective_input_postset(const NodeArray<StgTransition>& postset,
                                       const std::unordered_set<std::string>& shared_input_names,
                                       const std::vector<bool>& injective)
{
    for (const StgTransition* t : postset) {
        const Signal* s = t->signal;
        if (s->kind != SIGNAL_INPUT || !shared_input_names.count(s->name) || !injective[s->index])
            return false;
    }
    return true;
}

void prune_shared_input_places(const std::vector<StgNet*>& components,
                               const std::unordered_set<std::string>& output_names)
{
    std::unordered_set<std::string> shared_input_names;
    for (const StgNet* c : components)
        for (uint32_t i = 0; i < c->outputs_begin; ++i)
            if (output_names.count(c->signals[i]->name))
                shared_input_names.insert(c->signals[i]->name);

    for (size_t i = 0; i < components.size(); ++i) {
        StgNet& c = *components[i];
        std::vector<std::array<unsigned, 3>> counts(c.outputs_begin, {0, 0, 0});
        for (const StgTransition* t : c.transitions)
            if (t->signal->kind == SIGNAL_INPUT)
                ++counts[t->signal->index][t->sign];
        std::vector<bool> injective(c.outputs_begin);
        for (uint32_t s = 0; s < c.outputs_begin; ++s) {
            const auto& n = counts[s];
            injective[s] = n[SIGN_TOGGLE] + n[SIGN_PLUS] <= 1 && n[SIGN_TOGGLE] + n[SIGN_MINUS] <= 1;
        }

        std::vector<StgPlace*> removed;
        for (StgPlace* p : c.places) {
            bool dummy_producer = false;
            for (const StgTransition* t : p->preset)
                if (t->signal->kind == SIGNAL_DUMMY) {
                    dummy_producer = true;
                    break;
                }
            if (dummy_producer ||
                !is_shared_injective_input_postset(p->postset, shared_input_names, injective))
                continue;
            if (g_verbosity >= 3)
                print_to_stream(stderr, "\n Removing place %s in STG %u", p->name.c_str(),
                                static_cast<unsigned>(i));
            removed.push_back(p);
        }
        remove_places(c, removed);
    }
}
