#include "formats/g_writer.h"

#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/g_place_names.h"
#include "model/stg_net.h"

namespace {

// A place with exactly one input and one output transition is written as an
// arc between the two transitions, unless an earlier place already stands
// for that arc: then it is written by name, so that it is not lost.
std::vector<bool> implicit_places(const StgNet& net)
{
    std::vector<bool> implicit(net.places.size());
    std::set<std::pair<uint32_t, uint32_t>> arcs;
    for (const StgPlace* p : net.places)
        implicit[p->index] = p->preset.size == 1 && p->postset.size == 1 &&
                             arcs.emplace(p->preset[0]->index, p->postset[0]->index).second;
    return implicit;
}

// Transition names lose a legacy kind prefix.
std::string_view written_name(const StgTransition* t)
{
    std::string_view name = t->name;
    if (has_signal_prefix(name))
        name.remove_prefix(2);
    return name;
}

void put(FILE* stream, std::string_view text)
{
    fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

bool write_g(const StgNet& net, FILE* stream)
{
    static const char* const keywords[4] = {".inputs", ".outputs", ".internal", ".dummy"};
    for (int kind = SIGNAL_INPUT; kind <= SIGNAL_DUMMY; ++kind) {
        bool first = true;
        for (const Signal* s : net.signals) {
            if (s->kind != kind)
                continue;
            if (first) {
                put(stream, "\n");
                put(stream, keywords[kind]);
                first = false;
            }
            put(stream, " ");
            put(stream, s->name);
        }
    }

    const std::vector<bool> implicit = implicit_places(net);
    auto is_implicit = [&](const StgPlace* p) { return implicit[p->index]; };
    std::vector<std::string_view> names, signals;
    std::vector<bool> by_name;
    names.reserve(net.places.size());
    by_name.reserve(net.places.size());
    for (const StgPlace* p : net.places) {
        names.push_back(p->name);
        by_name.push_back(!is_implicit(p) &&
                          (p->tokens > 0 || !p->preset.empty() || !p->postset.empty()));
    }
    for (const Signal* s : net.signals)
        signals.push_back(s->name);
    const GPlaceNames place_names(names, by_name, signals);

    put(stream, "\n\n.graph");
    // A marked place without output transitions gets a line of its own, so
    // that its marking refers to a declared place.
    for (const StgPlace* p : net.places) {
        if ((p->postset.empty() && p->tokens == 0) || is_implicit(p))
            continue;
        put(stream, "\n");
        put(stream, place_names[p->index]);
        for (const StgTransition* t : p->postset) {
            put(stream, " ");
            put(stream, written_name(t));
        }
    }
    for (const StgTransition* t : net.transitions) {
        if (t->postset.empty())
            continue;
        put(stream, "\n");
        put(stream, written_name(t));
        for (const StgPlace* p : t->postset) {
            put(stream, " ");
            put(stream, is_implicit(p) ? written_name(p->postset[0]) : place_names[p->index]);
        }
    }

    put(stream, "\n\n.marking {");
    for (const StgPlace* p : net.places) {
        if (p->tokens == 0)
            continue;
        put(stream, " ");
        if (is_implicit(p)) {
            put(stream, "<");
            put(stream, written_name(p->preset[0]));
            put(stream, ",");
            put(stream, written_name(p->postset[0]));
            put(stream, ">");
        } else {
            put(stream, place_names[p->index]);
        }
        if (p->tokens > 1)
            fprintf(stream, "=%u", static_cast<unsigned>(p->tokens));
    }
    put(stream, " }\n.end\n");
    fflush(stream);
    return !ferror(stream);
}
