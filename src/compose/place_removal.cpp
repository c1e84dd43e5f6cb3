/*
 * Decides which places of a set of components can go, and takes places out of a net. The decision
 * works on flat tables and only sets marks; the overload for nets builds those tables, has them
 * marked, then collects the marked places of each net and deletes them. Place indices link the two
 * forms, so a net must not be renumbered until its marks have been read.
 */
#include "compose/place_removal.h"

#include <array>
#include <utility>

#include "runtime/verbosity.h"
#include "runtime/messages.h"

void remove_places(StgNet& net, const std::vector<StgPlace*>& places)
{
    if (places.empty())
        return;
    // Flags are kept by place index, so testing an arc costs one lookup however many places are
    // removed.
    std::vector<char> removed(net.places.size());
    for (const StgPlace* p : places)
        removed[p->index] = 1;
    auto drop = [&](NodeArray<StgPlace>& arcs) {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < arcs.size; ++i)
            if (!removed[arcs.items[i]->index])
                arcs.items[kept++] = arcs.items[i];
        arcs.size = kept;
    };
    // The arcs go first because drop reads the index of each place, which must still exist at that
    // point.
    for (StgTransition* t : net.transitions) {
        drop(t->preset);
        drop(t->postset);
    }
    for (StgPlace* p : places) {
        // Leaving a null instead of closing the gap keeps the indices of the places still to be
        // removed valid as positions.
        net.places[p->index] = nullptr;
        net.destroy_place(p);
    }
    uint32_t kept = 0;
    for (StgPlace* p : net.places)
        if (p) {
            // Index and position change together: if place 1 of 0, 1, 2 is removed, the old place
            // 2 becomes place 1.
            p->index = kept;
            net.places[kept++] = p;
        }
    net.places.resize(kept);
}

void prune_shared_input_places(ComponentTables& tables,
                               const std::unordered_set<std::string>& output_names)
{
    std::unordered_set<std::string> shared_input_names;
    for (size_t c = 0; c < tables.size(); ++c)
        for (uint32_t i = 0; i < tables.outputs_begin[c]; ++i)
            if (std::string name(tables.signal_name(c, i)); output_names.count(name))
                shared_input_names.insert(std::move(name));

    std::vector<std::array<unsigned, 3>> counts;
    std::vector<char> consumable, bad;
    for (size_t c = 0; c < tables.size(); ++c) {
        const uint32_t inputs = tables.outputs_begin[c];
        const uint32_t t_begin = tables.transitions_begin[c],
                       t_end = tables.transitions_begin[c + 1];
        counts.assign(inputs, {0, 0, 0});
        for (uint32_t t = t_begin; t < t_end; ++t)
            if (tables.transition_signal[t] < inputs)
                ++counts[tables.transition_signal[t]][tables.transition_sign[t]];
        // An input whose transitions may lose their preset places: shared
        // and labelled injectively.
        consumable.assign(inputs, 0);
        for (uint32_t s = 0; s < inputs; ++s) {
            const auto& n = counts[s];
            // One toggle passes, and so does one plus with one minus. Two pluses, or a toggle
            // beside a plus, give a sum of 2 and fail.
            consumable[s] = n[SIGN_TOGGLE] + n[SIGN_PLUS] <= 1 &&
                            n[SIGN_TOGGLE] + n[SIGN_MINUS] <= 1 &&
                            shared_input_names.count(std::string(tables.signal_name(c, s)));
        }

        // A place stays when a dummy transition feeds it or a transition
        // of another signal consumes from it.
        const uint32_t p_begin = tables.places_begin[c];
        // Indexed by the place's number within its component, as tables.arcs holds it; p_begin is
        // added only to reach the tables of all components.
        bad.assign(tables.places_begin[c + 1] - p_begin, 0);
        for (uint32_t t = t_begin; t < t_end; ++t) {
            const uint32_t s = tables.transition_signal[t];
            if (s >= inputs || !consumable[s])
                for (uint32_t a = tables.arcs_begin[t]; a < tables.postset_begin[t]; ++a)
                    bad[tables.arcs[a]] = 1;
            if (tables.signal_kind(c, s) == SIGNAL_DUMMY)
                for (uint32_t a = tables.postset_begin[t]; a < tables.arcs_begin[t + 1]; ++a)
                    bad[tables.arcs[a]] = 1;
        }
        // Whatever no transition objected to is pruned, which includes a place without arcs.
        for (uint32_t p = 0; p < bad.size(); ++p) {
            if (bad[p])
                continue;
            print_verbose(3, [&] {
                return format_message("\n Removing place %s in STG %u",
                                      std::string(tables.place_name(p_begin + p)).c_str(),
                                      static_cast<unsigned>(c));
            });
            tables.place_pruned[p_begin + p] = 1;
        }
    }
}

void prune_shared_input_places(const std::vector<StgNet*>& components,
                               const std::unordered_set<std::string>& output_names)
{
    ComponentTables tables = component_tables_of(components);
    prune_shared_input_places(tables, output_names);
    for (size_t c = 0; c < components.size(); ++c) {
        StgNet& net = *components[c];
        // Collected in full before anything is deleted, since remove_places changes the p->index
        // values that select the marks.
        std::vector<StgPlace*> removed;
        for (StgPlace* p : net.places)
            if (tables.place_pruned[tables.places_begin[c] + p->index])
                removed.push_back(p);
        remove_places(net, removed);
    }
}
