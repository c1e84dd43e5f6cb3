// Rule actions and set-up of the .g scanner (its rules are in g_scanner.l).
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "compose/g_messages.h"
#include "compose/g_reader.h"
#include "compose/g_scanner.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"
#include "model/implicit_place.h"

// The scanner's own buffers come from the checked allocator.
void* gfalloc(size_t size)
{
    return checked_malloc(size);
}

void* gfrealloc(void* block, size_t size)
{
    return checked_realloc(block, size);
}

void gffree(void* block)
{
    free(block);
}

namespace {

// Names expected in that many bytes of .g text (about one per 16 bytes in
// the graphs of generated STGs), at most a million; signals, about one per
// 64 bytes, at most a quarter of a million.
size_t expected_names(size_t bytes)
{
    return std::min<size_t>(bytes / 16, size_t{1} << 20);
}

size_t expected_signals(size_t bytes)
{
    return std::min<size_t>(bytes / 64, size_t{1} << 18);
}

// Slots of the recent-name caches: about one per 64 bytes of text, from 64
// to 1024.
uint32_t recent_slots(size_t bytes)
{
    // Doubling from 64 keeps the count a power of two, which recent_mask_ relies on. For 10000
    // bytes, 64 and 128 slots cover only 4096 and 8192 bytes, so the result is 256; an unknown
    // size of 0 gives 64.
    uint32_t slots = 64;
    while (slots < 1024 && size_t{slots} * 64 < bytes)
        slots *= 2;
    return slots;
}

uint32_t place_entry(const StgPlace* p)
{
    // Place entries are even and start at 2, transition entries are odd and start at 1, so neither
    // is ever 0, the mark of a free slot. Place 1 gives 4, decoded as 4 / 2 - 1; transition 1
    // gives 3, decoded as 3 / 2.
    return 2 * p->index + 2;
}

uint32_t transition_entry(const StgTransition* t)
{
    return 2 * t->index + 1;
}

}  // namespace

// The mask and the size of recent_signals_ are taken from recent_nodes_, so that member must stay
// declared before both. One mask serves both caches because they have equal sizes.
GFileScanner::GFileScanner(std::istream& input, std::string file_name, StgNet& net,
                           size_t expected_bytes)
    : gfFlexLexer(input, std::cout),
      file_name_(std::move(file_name)),
      net_(net),
      recent_nodes_(recent_slots(expected_bytes)),
      recent_signals_(recent_nodes_.size()),
      recent_mask_(static_cast<uint32_t>(recent_nodes_.size()) - 1),
      signals_by_name_(expected_signals(expected_bytes)),
      nodes_by_name_(expected_names(expected_bytes))
{
}

// Returning 0 tells the scanner that the input has ended, so a failed read stops the scan the same
// way as a real end of file.
int GFileScanner::LexerInput(char* buffer, int size)
{
    if (read_failed_)
        return 0;
    // Cleared so that the error reported below belongs to this read and not to an earlier call.
    errno = 0;
    yyin.read(buffer, size);
    // A short last read sets the end and fail states but not bad(), so its bytes are still
    // delivered through gcount().
    if (!yyin.bad())
        return static_cast<int>(yyin.gcount());
    int error = errno;
    report_error(cannot_read_message(file_name_, error));
    read_failed_ = true;
    return 0;
}

// Only the scanner's internal faults come here; they end the run.
void GFileScanner::LexerError(const char* message)
{
    report_fatal_and_exit(message);
}

void GFileScanner::warn(const std::string& message)
{
    report_warning(message);
}

bool GFileScanner::declare_signal(std::string_view name)
{
    // The hash is computed once and serves both the duplicate check and the entry below.
    const uint32_t hash = signals_by_name_.hash_of(name);
    if (signals_by_name_.find(name, hash)) {
        report_error(duplicate_signal_message(std::string(name), file_name_, line()));
        return false;
    }
    Signal* signal = new Signal(std::string(name), declared_kind_);
    // The index is the position the signal is about to take in net_.signals, so it is set before
    // the push.
    signal->index = static_cast<uint32_t>(net_.signals.size());
    net_.signals.push_back(signal);
    signals_by_name_.enter_new(signal, hash);
    return true;
}

StgPlace* GFileScanner::find_place(std::string_view name, uint32_t hash) const
{
    // Places and transitions share the table, so the kind bit is tested before the index is
    // decoded; otherwise a transition's entry could index net_.places wrongly.
    const uint32_t entry = nodes_by_name_.find_if(hash, [this, name](uint32_t e) {
        return (e & 1u) == 0 && net_.places[e / 2 - 1]->name == name;
    });
    return entry == 0 ? nullptr : net_.places[entry / 2 - 1];
}

StgTransition* GFileScanner::find_transition(std::string_view name, uint32_t hash) const
{
    const uint32_t entry = nodes_by_name_.find_if(hash, [this, name](uint32_t e) {
        return (e & 1u) != 0 && net_.transitions[e / 2]->name == name;
    });
    return entry == 0 ? nullptr : net_.transitions[entry / 2];
}

StgPlace* GFileScanner::new_place(std::string_view name, uint32_t hash)
{
    StgPlace* p = net_.make_place();
    p->name = name;
    add_place(net_, p);
    // The entry encodes p->index and is later decoded as a position in net_.places, so the place
    // must have joined the net by now.
    nodes_by_name_.enter_new(place_entry(p), hash);
    return p;
}

// Looks in the recent slot first and then in the full table. Only hits are remembered, so a name
// that failed once is looked up afresh the next time.
Signal* GFileScanner::find_signal(std::string_view name)
{
    const uint32_t hash = signals_by_name_.hash_of(name);
    RecentSignal& recent = recent_signals_[hash & recent_mask_];
    // An unused slot has hash 0, which a real name could also have, so the null test is needed
    // before the hash means anything.
    if (recent.signal && recent.hash == hash && recent.signal->name == name)
        return recent.signal;
    Signal* signal = signals_by_name_.find(name, hash);
    if (signal)
        recent = {hash, signal};
    return signal;
}

// Tries the recent slot, then a known transition, then a signal prefix, and only then a place.
// With signal "req" declared, "req-/13" is cut at position 3 and becomes a transition; "p1" has no
// mark, so the whole text is tried as a signal and, failing that, becomes a place. Signals must
// therefore be declared before the graph lines that use them.
GFileScanner::Node GFileScanner::resolve_node(std::string_view text)
{
    const uint32_t hash = nodes_by_name_.hash_of(text);
    RecentNode& recent = recent_nodes_[hash & recent_mask_];
    if ((recent.node.transition || recent.node.place) && recent.hash == hash &&
        recent.node.name() == text)
        return recent.node;
    Node node;
    if (StgTransition* t = find_transition(text, hash)) {
        node.transition = t;
    } else {
        // The signal name ends before the first sign or instance mark.
        const size_t end = text.find_first_of("+-~/");
        if (Signal* signal = find_signal(text.substr(0, end))) {
            StgTransition* t = net_.make_transition();
            t->name = text;
            t->signal = signal;
            t->sign = transition_sign(text, end);
            add_transition(net_, t);
            nodes_by_name_.enter_new(transition_entry(t), hash);
            node.transition = t;
        } else if (StgPlace* p = find_place(text, hash)) {
            node.place = p;
        } else {
            node.place = new_place(text, hash);
        }
    }
    // A different name in this slot is simply displaced; it can still be found through
    // nodes_by_name_.
    recent = {hash, node};
    return node;
}

StgPlace* GFileScanner::implicit_place_between(StgTransition* t1, StgTransition* t2)
{
    // The name is built in a member string so that its buffer can be reused from one arc to the
    // next.
    assign_implicit_place_name(implicit_name_, t1->name, t2->name);
    const uint32_t hash = nodes_by_name_.hash_of(implicit_name_);
    if (find_place(implicit_name_, hash))
        return nullptr;
    return new_place(implicit_name_, hash);
}

void GFileScanner::start_graph_line(std::string_view text)
{
    // Stays the source for each following add_arc_to call until the next graph line starts.
    source_ = resolve_node(text);
}

// Records arcs by index only; connect_arcs builds the lists later. The line "a+ b+ c+" keeps a+ as
// source and puts one implicit place before b+ and another before c+, with two arcs for each.
bool GFileScanner::add_arc_to(std::string_view text)
{
    Node target = resolve_node(text);
    if (source_.transition && target.transition) {
        if (StgPlace* p = implicit_place_between(source_.transition, target.transition)) {
            producing_arcs_.push_back({p->index, source_.transition->index});
            consuming_arcs_.push_back({p->index, target.transition->index});
        } else {
            // The place already exists, so no arcs are added, and the scan continues because the
            // function still returns true.
            warn(duplicate_g_arc_message(source_.name(), target.name(), file_name_, line()));
        }
    } else if (source_.transition) {
        producing_arcs_.push_back({target.place->index, source_.transition->index});
    } else if (target.transition) {
        consuming_arcs_.push_back({source_.place->index, target.transition->index});
    } else {
        report_error(place_to_place_arc_message(source_.name(), target.name(), file_name_, line()));
        return false;
    }
    return true;
}

void GFileScanner::connect_arcs()
{
    // Every list gets its final size, in one block of the net: both ends of
    // every arc.
    const size_t arcs = consuming_arcs_.size() + producing_arcs_.size();
    StgPlace** place_ends = net_.arc_storage<StgPlace>(static_cast<uint32_t>(arcs));
    StgTransition** transition_ends = net_.arc_storage<StgTransition>(static_cast<uint32_t>(arcs));
    std::vector<uint32_t> place_count(net_.places.size()),
        transition_count(net_.transitions.size());
    // The consuming pass fills place postsets and transition presets, the producing pass the
    // opposite lists. The storage pointers run on across both passes, while the counts start again
    // from zero.
    for (const bool consuming : {true, false}) {
        const std::vector<Arc>& list = consuming ? consuming_arcs_ : producing_arcs_;
        std::fill(place_count.begin(), place_count.end(), 0);
        std::fill(transition_count.begin(), transition_count.end(), 0);
        for (const Arc& arc : list) {
            ++place_count[arc.place];
            ++transition_count[arc.transition];
        }
        for (StgPlace* p : net_.places) {
            // Each list takes the next n pointers of the block, so the lists lie one after another
            // without overlapping.
            const uint32_t n = place_count[p->index];
            (consuming ? p->postset : p->preset).use_storage(transition_ends, n);
            transition_ends += n;
        }
        for (StgTransition* t : net_.transitions) {
            const uint32_t n = transition_count[t->index];
            (consuming ? t->preset : t->postset).use_storage(place_ends, n);
            place_ends += n;
        }
        // Filled from the end of each list, in arc order.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            StgPlace* p = net_.places[it->place];
            StgTransition* t = net_.transitions[it->transition];
            NodeArray<StgTransition>& at_place = consuming ? p->postset : p->preset;
            NodeArray<StgPlace>& at_transition = consuming ? t->preset : t->postset;
            // The count now serves as a cursor that is lowered before each store. A place with
            // arcs to t1 and then t2 has count 2: the backward walk puts t2 in slot 1 and t1 in
            // slot 0, restoring the scan order.
            at_place.items[--place_count[it->place]] = t;
            at_transition.items[--transition_count[it->transition]] = p;
        }
    }
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<Arc>().swap(consuming_arcs_);
    std::vector<Arc>().swap(producing_arcs_);
}

// Splits an entry into a place name and a token count, 1 by default, and marks the place. Blanks
// are dropped first so that "< a+ , b+ > = 2" matches the stored name "<a+,b+>".
bool GFileScanner::marking_entry(const char* text, size_t length)
{
    std::string entry;
    entry.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
            entry += c;
    }

    std::string_view name = entry;
    uint32_t count = 1;
    // Only a last '=' followed by nothing but digits starts a count: "p1=3" gives "p1" and 3,
    // while "p1=" stays a name as a whole.
    size_t eq = entry.rfind('=');
    if (eq != std::string::npos && eq + 1 < entry.size() &&
        entry.find_first_not_of("0123456789", eq + 1) == std::string::npos) {
        uint64_t value = 0;
        for (size_t i = eq + 1; i < entry.size(); ++i) {
            value = value * 10 + static_cast<uint64_t>(entry[i] - '0');
            // Checked after each digit, so the value is at most UINT32_MAX before the next
            // multiplication and the 64-bit sum can't overflow.
            if (value > UINT32_MAX) {
                report_error(marking_out_of_range_message(entry, file_name_, line()));
                return false;
            }
        }
        count = static_cast<uint32_t>(value);
        name = name.substr(0, eq);
    }

    const uint32_t hash = nodes_by_name_.hash_of(name);
    StgPlace* p = find_place(name, hash);
    if (!p) {
        // An implicit place exists only through its arc, so a missing one is an error; an ordinary
        // name is accepted with a warning and gets a new place.
        if (!name.empty() && name[0] == '<') {
            report_error(no_such_place_message(std::string(name), file_name_, line()));
            return false;
        }
        warn(undeclared_marked_place_message(std::string(name), file_name_, line()));
        p = new_place(name, hash);
    }

    if (p->tokens != 0)
        warn(repeated_marking_message(std::string(name), file_name_, line()));
    // A repeated entry replaces the earlier count and does not add to it.
    p->tokens = count;
    return true;
}
