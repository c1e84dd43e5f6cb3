/*
 * Reads and writes unfolding prefixes in the binary .mci layout. Reading is one template for both
 * prefix types: it tests the file size against the counts, then goes through the records once.
 * Events and conditions name their transitions and places by number before those exist, so the
 * numbers wait in side vectors until the names have been read. The net's arcs and initial marking
 * are then derived from the events and conditions. Writing goes through write_mci_numbered, which
 * puts the sections in the order the reader takes them.
 */
#include "formats/mci_format.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/buffered_output.h"
#include "runtime/messages.h"
#include "formats/pnml_net_reader.h"
#include "model/prefix_records.h"

std::string legacy_format_deprecated_message(const char* pattern)
{
    return std::string("the legacy ") + pattern +
           " format is deprecated, as it does not store sufficient information for some applications and may "
           "result in errorneous output; you are STRONGLY ADVISED to switch to the new PNML-based format";
}

namespace {

void report_incorrect_syntax(const MciReader& reader)
{
    report_error("incorrect syntax of " + reader.file_name);
}

// Bytes from the current position to the end of the stream, which was
// measured once; -1 when the position cannot be taken.
int64_t bytes_left(FILE* stream, int64_t size)
{
    // The position moves with every read, so the result holds only until the next one.
    long position = ftell(stream);
    return position < 0 ? -1 : size - position;
}

// Reads a number in [low, high].
bool read_ranged(MciReader& reader, int32_t& value, int64_t low, int64_t high)
{
    if (!read_mci_int(reader, value))
        return false;
    if (value < low || value > high) {
        report_incorrect_syntax(reader);
        return false;
    }
    return true;
}

template <class NetT>
void sort_all_transition_arcs(NetT& net)
{
    for (auto* t : net.transitions) {
        sort_node_array(t->preset);
        sort_node_array(t->postset);
    }
}

// The prefix stays in a unique_ptr until the last step, so an early return discards what was built
// so far. The helpers report their own errors, which is why a failed call is followed by a bare
// return.
template <class Prefix>
Prefix* read_mci_prefix(FILE* stream, const std::string& file_name)
{
    using ConditionT = typename Prefix::ConditionType;
    using EventT = typename Prefix::EventType;
    using PlaceT = typename Prefix::PlaceType;
    using TransitionT = typename Prefix::TransitionType;

    report_warning(legacy_format_deprecated_message("*.mci"));
    MciReader reader{stream, file_name, 0};
    int32_t nc = 0, ne = 0;
    // This first read only serves the size test. The stream is then rewound to offset 0 and the
    // counts are read again, so the .mci data must start at the beginning of the stream.
    if (!read_mci_int(reader, nc) || !read_mci_int(reader, ne))
        return nullptr;
    // Negative counts would pass the size test; they only come from a file
    // that is not in this format.
    if (nc < 0 || ne < 0) {
        report_error(not_mci_format_message(file_name));
        return nullptr;
    }
    // A stream that cannot seek (a pipe) cannot be measured.
    if (fseek(stream, 0, SEEK_END) != 0) {
        report_incorrect_syntax(reader);
        return nullptr;
    }
    long end = ftell(stream);
    if (end < 0) {
        report_incorrect_syntax(reader);
        return nullptr;
    }
    const int64_t size = end;
    // A condition takes at least three words (place, producer, closing 0) and an event at least
    // one. The 30 bytes are what write_mci_numbered puts out for an empty prefix: seven words and
    // two empty names. With 2 conditions and 1 event the file needs 24 + 4 + 30 = 58 bytes. The
    // sum is 64-bit, so large counts cannot overflow it, and passing the test bounds the
    // allocations below by the file size.
    if (size < 12 * static_cast<int64_t>(nc) + 4 * static_cast<int64_t>(ne) + 30) {
        report_error(not_mci_format_message(file_name));
        return nullptr;
    }
    if (fseek(stream, 0, SEEK_SET) != 0) {
        report_incorrect_syntax(reader);
        return nullptr;
    }
    if (!read_mci_int(reader, nc) || !read_mci_int(reader, ne))
        return nullptr;

    auto prefix = std::make_unique<Prefix>();
    prefix->conditions.reserve(nc);
    prefix->events.reserve(ne);
    for (int32_t i = 0; i < nc; ++i)
        add_condition(*prefix, new ConditionT);
    for (int32_t i = 0; i < ne; ++i)
        add_event(*prefix, new EventT);

    // Place and transition numbers are checked once their counts are known.
    std::vector<int32_t> event_transition(ne), condition_place(nc);
    for (int32_t i = 0; i < ne; ++i)
        if (!read_mci_int(reader, event_transition[i]))
            return nullptr;
    for (int32_t i = 0; i < nc; ++i) {
        ConditionT* c = prefix->conditions[i];
        int32_t producer = 0, consumer = 0;
        // Event numbers start at 1, which leaves 0 free to mean that the condition has no
        // producer.
        if (!read_mci_int(reader, condition_place[i]) || !read_ranged(reader, producer, 0, ne))
            return nullptr;
        if (producer > 0)
            connect_event_to_condition(prefix->events[producer - 1], c);
        // The consumers follow as event numbers up to a 0. Each turn takes four bytes from the
        // file, so a list without its 0 ends in a read error and not in an endless loop.
        for (;;) {
            if (!read_ranged(reader, consumer, 0, ne))
                return nullptr;
            if (consumer == 0)
                break;
            connect_condition_to_event(c, prefix->events[consumer - 1]);
        }
    }
    // Arcs are sorted only here because each condition read above may still add to the arcs of any
    // event.
    for (ConditionT* c : prefix->conditions)
        sort_node_array(c->consumers);
    for (EventT* e : prefix->events) {
        sort_node_array(e->preset);
        sort_node_array(e->postset);
    }

    // Pairs of a cut-off event and its correspondent, ended by event 0. The words 3 1 make event 1
    // the correspondent of event 3, 3 0 stands for the initial state, and 3 -1 says that the
    // correspondent is not known. Events that are not listed keep the cut-off state they were
    // created with.
    for (;;) {
        int32_t event = 0, correspondent = 0;
        if (!read_ranged(reader, event, 0, ne))
            return nullptr;
        if (event == 0)
            break;
        if (!read_ranged(reader, correspondent, -1, ne))
            return nullptr;
        auto& cutoff = prefix->events[event - 1]->cutoff;
        if (correspondent == -1)
            cutoff.set_state(CUTOFF_UNKNOWN);
        else if (correspondent == 0)
            cutoff.set_state(CUTOFF_INITIAL);
        else
            cutoff.set_single(prefix->events[correspondent - 1]);
    }

    // After the cut-off pairs: lists ended by 0, the sequence ended by
    // another 0; their content is skipped.
    for (;;) {
        // In 5 7 0 2 0 0 the first list is 5 7, the second is 2, and the last 0 stands where a
        // list would start and so ends the sequence.
        int32_t value = 0;
        if (!read_mci_int(reader, value))
            return nullptr;
        if (value == 0)
            break;
        do {
            if (!read_mci_int(reader, value))
                return nullptr;
        } while (value != 0);
    }

    // Every name takes at least its zero byte, so the counts and L are
    // bounded by what is left of the file.
    int32_t np = 0, nt = 0;
    // The name limit has to be in the reader before the first read_mci_name call; until now it is
    // 0, which would refuse every name that is not empty.
    if (!read_mci_int(reader, np) || !read_mci_int(reader, nt) ||
        !read_mci_int(reader, reader.max_name_length))
        return nullptr;
    int64_t left = bytes_left(stream, size);
    if (np < 0 || nt < 0 || reader.max_name_length < 0 ||
        static_cast<int64_t>(np) + nt + 1 > left || reader.max_name_length > left) {
        report_incorrect_syntax(reader);
        return nullptr;
    }
    for (int32_t i = 0; i < np; ++i)
        add_place(*prefix, new PlaceT);
    for (int32_t i = 0; i < nt; ++i)
        add_transition(*prefix, new TransitionT);
    for (PlaceT* p : prefix->places)
        if (!read_mci_name(reader, p->name))
            return nullptr;
    // An empty name separates places from transitions. Anything else here means that the place
    // count does not match the names.
    std::string terminator;
    if (!read_mci_name(reader, terminator))
        return nullptr;
    if (!terminator.empty()) {
        report_incorrect_syntax(reader);
        return nullptr;
    }
    for (TransitionT* t : prefix->transitions)
        if (!read_mci_name(reader, t->name))
            return nullptr;

    // The transition count is known at last, so the numbers kept since the start of the file can
    // be checked and turned into pointers. They count from 1, hence the - 1.
    for (int32_t i = 0; i < ne; ++i) {
        if (event_transition[i] < 1 || event_transition[i] > nt) {
            report_incorrect_syntax(reader);
            return nullptr;
        }
        prefix->events[i]->transition = prefix->transitions[event_transition[i] - 1];
    }
    for (int32_t i = 0; i < nc; ++i) {
        if (condition_place[i] < 1 || condition_place[i] > np) {
            report_incorrect_syntax(reader);
            return nullptr;
        }
        prefix->conditions[i]->place = prefix->places[condition_place[i] - 1];
    }

    // The first event of each transition gives it its arcs.
    for (EventT* e : prefix->events) {
        // If events 1 and 4 both belong to t, event 1 supplies the arcs and event 4 is skipped;
        // without this test each arc would be entered twice. Arcs go into both ends, the place and
        // the transition, so the two sides agree.
        TransitionT* t = e->transition;
        if (!t->preset.empty() || !t->postset.empty())
            continue;
        for (ConditionT* c : e->preset) {
            c->place->postset.append(t);
            t->preset.append(c->place);
        }
        for (ConditionT* c : e->postset) {
            t->postset.append(c->place);
            c->place->preset.append(t);
        }
    }
    sort_places_by_name(*prefix);
    sort_transitions_by_name(*prefix);
    sort_place_arcs(*prefix);
    sort_all_transition_arcs(*prefix);

    // A condition without a producer belongs to the initial marking, and each one is a token: two
    // such conditions on one place give it 2 tokens.
    for (ConditionT* c : prefix->conditions)
        if (c->producer == nullptr)
            ++c->place->tokens;
    return prefix.release();
}

}  // namespace

// The value is put together byte by byte, so the result does not depend on the byte order of the
// machine. The bytes are widened to unsigned before shifting because the top one may reach the
// sign bit; FF FF FF FF becomes -1.
bool read_mci_int(MciReader& reader, int32_t& value)
{
    unsigned char bytes[4];
    if (fread(bytes, 1, 4, reader.stream) != 4) {
        report_incorrect_syntax(reader);
        return false;
    }
    value = static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

// The closing zero byte is not counted against the limit: with a limit of 3, "abc" and its zero
// pass, while a fourth nonzero byte fails. The end of the file before the zero is an error too.
bool read_mci_name(MciReader& reader, std::string& name)
{
    name.clear();
    for (;;) {
        int c = getc(reader.stream);
        if (c == EOF || (c != 0 && static_cast<int64_t>(name.size()) >= reader.max_name_length)) {
            report_incorrect_syntax(reader);
            return false;
        }
        if (c == 0)
            return true;
        name.push_back(static_cast<char>(c));
    }
}

PnPrefix* read_mci_pn_prefix(FILE* stream, const std::string& file_name)
{
    return read_mci_prefix<PnPrefix>(stream, file_name);
}

StgPrefix* read_mci_stg_prefix(FILE* stream, const std::string& file_name)
{
    return read_mci_prefix<StgPrefix>(stream, file_name);
}

bool write_mci(const StgPrefix& prefix, FILE* stream)
{
    // Both vectors are filled by index, so the indices must run from 0 to the count less one
    // without gaps. The names are pointers into the prefix, not copies.
    std::vector<int32_t> numbers(prefix.transitions.size());
    std::vector<const std::string*> names(prefix.transitions.size());
    for (const StgTransition* t : prefix.transitions) {
        numbers[t->index] = static_cast<int32_t>(t->index + 1);
        names[t->index] = &t->name;
    }
    return write_mci_numbered(prefix, numbers, names, stream);
}

namespace {

// The file's bytes in the little-endian words and zero-ended names of the
// format.
void put_int(BufferedOutput& out, int32_t value)
{
    // Shifting the unsigned form is well defined for negative values too, such as the -1 of a
    // cut-off without a single correspondent.
    const uint32_t bits = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits), static_cast<char>(bits >> 8),
                           static_cast<char>(bits >> 16), static_cast<char>(bits >> 24)};
    out.put(std::string_view(bytes, 4));
}

// The extra byte is the zero that c_str() guarantees after the text; it ends the name in the file.
void put_name(BufferedOutput& out, const std::string& text)
{
    out.put(std::string_view(text.c_str(), text.size() + 1));
}

}  // namespace

// The two vectors must agree: the transition numbered k has its name at position k - 1 of the
// names. The reader links events to names by that position alone, so a mismatch would give a
// readable file with wrong transitions.
bool write_mci_numbered(const StgPrefix& prefix, const std::vector<int32_t>& transition_numbers,
                        const std::vector<const std::string*>& transition_names, FILE* stream)
{
    report_warning(legacy_format_deprecated_message("*.mci"));
    auto number = [](const auto* node) { return static_cast<int32_t>(node->index + 1); };
    BufferedOutput out(stream);
    put_int(out, static_cast<int32_t>(prefix.conditions.size()));
    put_int(out, static_cast<int32_t>(prefix.events.size()));
    for (const StgEvent* e : prefix.events)
        put_int(out, transition_numbers[e->transition->index]);
    for (const StgCondition* c : prefix.conditions) {
        put_int(out, number(c->place));
        put_int(out, c->producer ? number(c->producer) : 0);
        for (const StgEvent* e : c->consumers)
            put_int(out, number(e));
        put_int(out, 0);
    }
    for (const StgEvent* e : prefix.events) {
        int32_t correspondent = 0;
        // An event that is no cut-off writes nothing. Several correspondents become -1, so such an
        // event comes back from the reader as CUTOFF_UNKNOWN.
        switch (e->cutoff.state()) {
            case CUTOFF_NONE:
                continue;
            case CUTOFF_INITIAL:
                correspondent = 0;
                break;
            case CUTOFF_SINGLE:
                correspondent = number(e->cutoff.single());
                break;
            case CUTOFF_UNKNOWN:
            case CUTOFF_SEVERAL:
                correspondent = -1;
                break;  // the format keeps one correspondent
        }
        put_int(out, number(e));
        put_int(out, correspondent);
    }
    // The first 0 ends the cut-off pairs; the second is an empty sequence of the lists that the
    // reader skips.
    put_int(out, 0);
    put_int(out, 0);

    // The longest name of either kind becomes the limit, since the reader refuses a name that
    // exceeds it.
    size_t longest = 0;
    for (const StgPlace* p : prefix.places)
        longest = std::max(longest, p->name.size());
    for (const std::string* name : transition_names)
        longest = std::max(longest, name->size());
    put_int(out, static_cast<int32_t>(prefix.places.size()));
    put_int(out, static_cast<int32_t>(prefix.transitions.size()));
    put_int(out, static_cast<int32_t>(longest));
    for (const StgPlace* p : prefix.places)
        put_name(out, p->name);
    // This is the empty name the reader demands between places and transitions. The one after the
    // transitions is written as well, though read_mci_prefix stops before it.
    put_name(out, "");
    for (const std::string* name : transition_names)
        put_name(out, *name);
    put_name(out, "");
    // Data may still sit in the BufferedOutput or in the stream, so both are flushed before
    // success is reported; otherwise a full disk could go unnoticed.
    if (!out.drain() || fflush(stream) != 0) {
        report_error("cannot write a file");
        return false;
    }
    return true;
}
