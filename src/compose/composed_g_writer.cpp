/*
 * Turns a composed net into .g text: the signals by kind, then the graph, then the marking.
 * implicit_places first decides which places are written as plain arcs, and that one answer steers
 * both later sections: a place without a line of its own has to reappear as an arc in its input
 * transition's line and, if marked, as a pair in the marking. Other places are written under the
 * names that GPlaceNames gives them.
 */
#include "compose/composed_g_writer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "formats/buffered_output.h"
#include "formats/g_place_names.h"

namespace {

// As the record writer: a place with one input and one output transition
// is written as an arc between the two, unless an earlier place already
// stands for that arc.
std::vector<bool> implicit_places(const ComposedStg& net)
{
    const size_t count = net.place_count();
    std::vector<bool> implicit(count);
    // Both transitions go into one 64-bit key, the input one in the high half: an arc from
    // transition 3 to transition 5 has the key 3 * 2^32 + 5. Equal keys mean the same pair.
    struct Arc {
        uint64_t ends;
        uint32_t place;
    };
    std::vector<Arc> arcs;
    for (uint32_t p = 0; p < count; ++p) {
        const auto pre = net.place_arcs.preset(p), post = net.place_arcs.postset(p);
        if (pre.size() == 1 && post.size() == 1)
            arcs.push_back({uint64_t{pre[0]} << 32 | post[0], p});
    }
    // The first place of each arc, by place order.
    std::sort(arcs.begin(), arcs.end(), [](const Arc& a, const Arc& b) {
        return a.ends != b.ends ? a.ends < b.ends : a.place < b.place;
    });
    // Places with the same ends are now neighbours, lowest index first. If places 2 and 7 both lie
    // between the same two transitions, 2 becomes the arc and 7 is written by name.
    for (size_t i = 0; i < arcs.size(); ++i)
        if (i == 0 || arcs[i].ends != arcs[i - 1].ends)
            implicit[arcs[i].place] = true;
    return implicit;
}

}  // namespace

bool write_composed_g(const ComposedStg& net, FILE* stream)
{
    {
        BufferedOutput out(stream);
        static const char* const keywords[4] = {".inputs", ".outputs", ".internal", ".dummy"};
        for (int kind = SIGNAL_INPUT; kind <= SIGNAL_DUMMY; ++kind) {
            bool first = true;
            for (const Signal* s : net.signals.signals) {
                if (s->kind != kind)
                    continue;
                if (first) {
                    out.put('\n');
                    out.put(keywords[kind]);
                    first = false;
                }
                out.put(' ');
                out.put(s->name);
            }
        }

        auto written_name = [&net](uint32_t t) {
            std::string_view name = net.transition_name(t);
            if (has_signal_prefix(name))
                name.remove_prefix(2);
            return name;
        };
        const std::vector<bool> implicit = implicit_places(net);
        std::vector<std::string_view> names, signals;
        std::vector<bool> by_name;
        names.reserve(net.place_count());
        by_name.reserve(net.place_count());
        for (uint32_t p = 0; p < net.place_count(); ++p) {
            names.push_back(net.place_name(p));
            // True for a place whose name will appear in the text; one with neither tokens nor
            // arcs is not written.
            by_name.push_back(!implicit[p] &&
                              (net.place_tokens[p] > 0 || !net.place_arcs.preset(p).empty() ||
                               !net.place_arcs.postset(p).empty()));
        }
        for (const Signal* s : net.signals.signals)
            signals.push_back(s->name);
        const GPlaceNames place_names(names, by_name, signals);

        out.put("\n\n.graph");
        for (uint32_t p = 0; p < net.place_count(); ++p) {
            const auto post = net.place_arcs.postset(p);
            // An unmarked place without successors is named in its predecessors' lines, while a
            // marked one still gets a line with its name alone.
            if ((post.empty() && net.place_tokens[p] == 0) || implicit[p])
                continue;
            out.put('\n');
            out.put(place_names[p]);
            for (uint32_t t : post) {
                out.put(' ');
                out.put(written_name(t));
            }
        }
        for (uint32_t t = 0; t < net.transition_count(); ++t) {
            const auto post = net.transition_arcs.postset(t);
            if (post.empty())
                continue;
            out.put('\n');
            out.put(written_name(t));
            for (uint32_t p : post) {
                out.put(' ');
                // An implicit place has exactly one output transition, so element 0 exists.
                out.put(implicit[p] ? written_name(net.place_arcs.postset(p)[0]) : place_names[p]);
            }
        }

        out.put("\n\n.marking {");
        for (uint32_t p = 0; p < net.place_count(); ++p) {
            const uint32_t tokens = net.place_tokens[p];
            if (tokens == 0)
                continue;
            out.put(' ');
            if (implicit[p]) {
                out.put('<');
                out.put(written_name(net.place_arcs.preset(p)[0]));
                out.put(',');
                out.put(written_name(net.place_arcs.postset(p)[0]));
                out.put('>');
            } else {
                out.put(place_names[p]);
            }
            if (tokens > 1) {
                out.put('=');
                out.put(std::to_string(tokens));
            }
        }
        out.put(" }\n.end\n");
    }
    // The block has ended, so `out` is already destroyed when the stream is flushed and checked.
    fflush(stream);
    return !ferror(stream);
}
