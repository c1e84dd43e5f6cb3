/*
 * Keeps a net's signal table: its ownership, its deep copy, and an order by kind that gives each
 * kind one index range. Transitions refer to signals by pointer and the copy maps those pointers
 * by index, so signal indices have to match the table positions before a net is copied.
 */
#include "model/stg_net.h"

#include <algorithm>
#include <cstring>

#include "model/name_word.h"

bool signal_less(const Signal* a, const Signal* b)
{
    // Length counts before spelling, so "z" comes before "aa".
    if (a->kind != b->kind)
        return a->kind < b->kind;
    if (a->name.size() != b->name.size())
        return a->name.size() < b->name.size();
    return std::memcmp(a->name.data(), b->name.data(), a->name.size()) < 0;
}

StgNet::~StgNet()
{
    for (Signal* s : signals)
        delete s;
}

void StgNet::clear_net()
{
    for (Signal* s : signals)
        delete s;
    signals.clear();
    clear_nodes();
    outputs_begin = internals_begin = dummies_begin = 0;
}

void StgNet::swap(StgNet& other)
{
    swap_nodes(other);
    signals.swap(other.signals);
    std::swap(outputs_begin, other.outputs_begin);
    std::swap(internals_begin, other.internals_begin);
    std::swap(dummies_begin, other.dummies_begin);
}

void StgNet::move_from(StgNet& other)
{
    // Emptying this net first is what leaves the other one empty after the swap; the two must be
    // different nets.
    clear_net();
    swap(other);
}

void StgNet::copy_from(const StgNet& other)
{
    if (this == &other)
        return;
    clear_net();
    std::vector<Signal*> copied_signals;
    copied_signals.reserve(other.signals.size());
    for (const Signal* s : other.signals)
        copied_signals.push_back(new Signal(*s));
    copy_nodes_from(other, [&](StgTransition* t) {
        // The signal is looked up by its index, which is the same in source and copy; a transition
        // without a signal stays without one.
        if (t->signal != nullptr)
            t->signal = copied_signals[t->signal->index];
    });
    signals = std::move(copied_signals);
    outputs_begin = other.outputs_begin;
    internals_begin = other.internals_begin;
    dummies_begin = other.dummies_begin;
}

namespace {

// A signal's place in signal_less order with its name's first 8 bytes as
// a big-endian word (zeros past its end), so that most comparisons read no
// record.
struct SignalKey {
    uint64_t head;
    uint32_t size;
    SignalKind kind;
    const Signal* signal;
};

}  // namespace

void StgNet::sort_signals()
{
    std::vector<SignalKey> keys;
    keys.reserve(signals.size());
    for (const Signal* s : signals)
        keys.push_back({name_word(s->name, 0), static_cast<uint32_t>(s->name.size()), s->kind, s});
    std::sort(keys.begin(), keys.end(), [](const SignalKey& a, const SignalKey& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.size != b.size)
            return a.size < b.size;
        if (a.head != b.head)
            return a.head < b.head;
        // With kind, length and head equal, names of up to 8 bytes are equal as a whole; only
        // longer ones need the full comparison.
        return a.size > 8 && signal_less(a.signal, b.signal);
    });
    for (size_t i = 0; i < keys.size(); ++i)
        signals[i] = const_cast<Signal*>(keys[i].signal);
    const uint32_t count = static_cast<uint32_t>(signals.size());
    for (uint32_t i = 0; i < count; ++i)
        signals[i]->index = i;
    // Two inputs, one output and one dummy give the boundaries 2, 3 and 3; a kind with no signals
    // gets an empty range.
    uint32_t i = 0;
    while (i < count && signals[i]->kind == SIGNAL_INPUT)
        ++i;
    outputs_begin = i;
    while (i < count && signals[i]->kind == SIGNAL_OUTPUT)
        ++i;
    internals_begin = i;
    while (i < count && signals[i]->kind == SIGNAL_INTERNAL)
        ++i;
    dummies_begin = i;
}

void sort_stg_transition_arcs(StgNet& net)
{
    for (StgTransition* t : net.transitions) {
        sort_node_array(t->preset);
        sort_node_array(t->postset);
    }
}

bool has_signal_prefix(std::string_view name)
{
    if (name.size() < 2 || name[1] != '.')
        return false;
    // Case counts: "i." and "I." both match, "D." does not.
    const char c = name[0];
    return c == 'O' || c == 'I' || c == 'i' || c == 'd';
}
