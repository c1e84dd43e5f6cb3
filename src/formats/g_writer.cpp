#include "formats/g_writer.h"

#include <string_view>

#include "model/stg_net.h"

namespace {

// A place with exactly one input and one output transition is written as an
// arc between the two transitions.
bool is_implicit(const StgPlace* place)
{
    return place->preset.size == 1 && place->postset.size == 1;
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

    put(stream, "\n\n.graph");
    for (const StgPlace* p : net.places) {
        if (p->postset.empty() || is_implicit(p))
            continue;
        put(stream, "\n");
        put(stream, p->name);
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
            put(stream, is_implicit(p) ? written_name(p->postset[0]) : std::string_view(p->name));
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
            put(stream, p->name);
        }
        if (p->tokens > 1)
            fprintf(stream, "=%u", static_cast<unsigned>(p->tokens));
    }
    put(stream, " }\n.end\n");
    fflush(stream);
    return !ferror(stream);
}
