/*
 * Parses the .mp text format into a merged process. MpReader takes numbers and names from the
 * stream, counts lines and reports syntax errors itself, so read_mp_pn only has to return null.
 * The sections come in a fixed order: counts, conditions, events, name limit, place names,
 * transition names. Place and transition numbers wait in side vectors until those nodes exist;
 * after that the tokens and the net's arcs are derived.
 */
#include "formats/mp_reader.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/messages.h"
#include "formats/mci_format.h"

namespace {

// `line` goes up only once a line has been accepted, so an error names the line being read. The
// file name is a reference and must outlive the reader.
struct MpReader {
    FILE* stream;
    const std::string& file_name;
    unsigned line = 1;

    bool fail()
    {
        report_error(syntax_error_message(file_name, line));
        return false;
    }

    // The end of the file is no failure here; the caller meets it at its own next getc and
    // decides.
    bool skip_blanks()
    {
        if (ferror(stream))
            return fail();
        int c;
        while ((c = getc(stream)) == ' ' || c == '\t') {
        }
        if (c != EOF)
            ungetc(c, stream);
        return true;
    }

    // Accepts "\n", "\r\n" and a lone "\r". Unlike read_name_line it refuses the end of the file,
    // so a record needs its line end.
    bool read_line_end()
    {
        if (!skip_blanks())
            return false;
        int c = getc(stream);
        if (c == '\r') {
            int next = getc(stream);
            if (next != '\n' && next != EOF)
                ungetc(next, stream);
        } else if (c != '\n') {
            return fail();
        }
        ++line;
        return true;
    }

    // Line ends are not skipped, so a number missing from its line is an error and is not taken
    // from the next one.
    bool read_number(uint32_t& value)
    {
        if (!skip_blanks())
            return false;
        int c = getc(stream);
        if (c < '0' || c > '9')
            return fail();
        uint64_t v = 0;
        do {
            // Checked after each digit, so the 64-bit value cannot wrap: 4294967295 passes and
            // 4294967296 fails.
            v = v * 10 + static_cast<unsigned>(c - '0');
            if (v > UINT32_MAX)
                return fail();
            c = getc(stream);
        } while (c >= '0' && c <= '9');
        if (c != EOF)
            ungetc(c, stream);
        value = static_cast<uint32_t>(v);
        return true;
    }

    // The rest of the line, at most `limit` bytes, without its line end;
    // the last line of the file needs none.
    bool read_name_line(std::string& name, uint32_t limit)
    {
        name.clear();
        int c = getc(stream);
        // A missing line is an error, whereas an empty line gives an empty name. Blanks are kept
        // as part of the name.
        if (c == EOF)
            return fail();
        while (c != EOF && c != '\n' && c != '\r') {
            if (name.size() >= limit)
                return fail();
            name.push_back(static_cast<char>(c));
            c = getc(stream);
        }
        if (c == '\r') {
            int next = getc(stream);
            if (next != '\n' && next != EOF)
                ungetc(next, stream);
        }
        ++line;
        return true;
    }
};

}  // namespace

PnMergedProcess* read_mp_pn(FILE* stream, const std::string& file_name)
{
    report_warning(legacy_format_deprecated_message("*.mp"));
    MpReader in{stream, file_name};
    uint32_t nc = 0, ne = 0, np = 0, nt = 0;
    if (!in.read_number(nc) || !in.read_number(ne) || !in.read_number(np) || !in.read_number(nt) ||
        !in.read_line_end())
        return nullptr;

    // Nothing is allocated from the counts: every record stands for a line
    // that was read.
    auto model = std::make_unique<PnMergedProcess>();
    std::vector<uint32_t> condition_place, event_transition;
    for (uint32_t i = 0; i < nc; ++i) {
        // A condition is its place, depth and tokens; only one of depth 1 may hold tokens.
        uint32_t place = 0, depth = 0, tokens = 0;
        if (!in.read_number(place) || !in.read_number(depth) || !in.read_number(tokens))
            return nullptr;
        // Depths beyond the signed range of the record are refused too.
        if (place < 1 || place > np || depth < 1 || depth > INT32_MAX ||
            (tokens != 0 && depth != 1)) {
            in.fail();
            return nullptr;
        }
        if (!in.read_line_end())
            return nullptr;
        auto* c = new MpCondition;
        c->depth = static_cast<int32_t>(depth);
        c->tokens = tokens;
        add_condition(*model, c);
        condition_place.push_back(place);
    }
    for (uint32_t i = 0; i < ne; ++i) {
        // An event is its transition, cut-off flag, m and n, then m input and n output conditions.
        // "3 0 1 2 4 5 6" is an event of transition 3 that is no cut-off, takes condition 4 and
        // yields 5 and 6. At least one input is required.
        uint32_t transition = 0, cutoff = 0, m = 0, n = 0;
        if (!in.read_number(transition) || !in.read_number(cutoff) || !in.read_number(m) ||
            !in.read_number(n))
            return nullptr;
        if (transition < 1 || transition > nt || cutoff > 1 || m < 1) {
            in.fail();
            return nullptr;
        }
        auto* e = new MpEvent;
        e->cutoff = cutoff != 0;
        add_event(*model, e);
        event_transition.push_back(transition);
        // The sum is 64-bit because m + n may exceed 32 bits and would then wrap to a short loop.
        for (uint64_t k = 0; k < static_cast<uint64_t>(m) + n; ++k) {
            uint32_t number = 0;
            if (!in.read_number(number))
                return nullptr;
            // Conditions are numbered from 0 here, whereas places and transitions start at 1.
            if (number >= nc) {
                in.fail();
                return nullptr;
            }
            if (k < m)
                connect_mp_condition_to_event(model->conditions[number], e);
            else
                connect_mp_event_to_condition(e, model->conditions[number]);
        }
        if (!in.read_line_end())
            return nullptr;
    }
    uint32_t max_length = 0;
    if (!in.read_number(max_length) || !in.read_line_end())
        return nullptr;
    for (uint32_t i = 0; i < np; ++i) {
        auto* p = new Place;
        add_place(*model, p);
        if (!in.read_name_line(p->name, max_length))
            return nullptr;
    }
    for (uint32_t i = 0; i < nt; ++i) {
        auto* t = new Transition;
        add_transition(*model, t);
        if (!in.read_name_line(t->name, max_length))
            return nullptr;
    }

    // Conditions of one place add up: 1 token on one and 2 on another mark the place with 3.
    for (uint32_t i = 0; i < nc; ++i) {
        MpCondition* c = model->conditions[i];
        c->place = model->places[condition_place[i] - 1];
        c->place->tokens += c->tokens;
    }
    for (uint32_t i = 0; i < ne; ++i)
        model->events[i]->transition = model->transitions[event_transition[i] - 1];
    // This needs the place pointers set above. Once a transition has arcs, its further events are
    // skipped, as they would enter the same arcs again.
    for (MpEvent* e : model->events) {
        Transition* t = e->transition;
        if (!t->preset.empty() || !t->postset.empty())
            continue;
        for (MpCondition* c : e->preset)
            connect_place_to_transition(c->place, t);
        for (MpCondition* c : e->postset)
            connect_transition_to_place(t, c->place);
    }
    sort_place_arcs(*model);
    sort_transition_arcs(*model);
    return model.release();
}
