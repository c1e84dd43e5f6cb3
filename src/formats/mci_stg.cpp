/*
 * Loads and saves STG prefixes whose signal data is packed into .mci transition names. Loading
 * reads the bare prefix, derives signals, kinds and signs from the names, and runs the STG check
 * last, since it needs those signals; a failure at any step discards the prefix. Saving builds
 * prefixed copies of the names, orders them, and numbers each transition by its place in that
 * order before write_mci_numbered puts it all out.
 */
#include "formats/mci_stg.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "runtime/messages.h"
#include "formats/mci_format.h"
#include "formats/pnml_net_reader.h"
#include "model/prefix_records.h"
#include "model/stg_check.h"

namespace {

// The case of the letter matters: 'i' is an input and 'I' an internal signal. Any other letter
// gives a dummy.
SignalKind kind_of_prefix(char first)
{
    switch (first) {
        case 'i':
            return SIGNAL_INPUT;
        case 'O':
            return SIGNAL_OUTPUT;
        case 'I':
            return SIGNAL_INTERNAL;
        default:
            return SIGNAL_DUMMY;
    }
}

// Takes the kind prefix off every transition name and gives each
// transition its signal and sign.
bool derive_signals(StgPrefix& prefix)
{
    // Two names that differ only in their kind prefix become equal once it is removed, so the
    // shortened names are tested for duplicates.
    std::unordered_set<std::string> produced;
    std::unordered_map<std::string_view, Signal*> signal_of_name;
    for (Signal* s : prefix.signals)
        signal_of_name.emplace(s->name, s);
    for (StgTransition* t : prefix.transitions) {
        SignalKind kind = SIGNAL_DUMMY;
        if (has_signal_prefix(t->name)) {
            kind = kind_of_prefix(t->name[0]);
            t->name.erase(0, 2);
        }
        if (!produced.insert(t->name).second) {
            report_error("removing prefix from a transition name causes a collision: " + t->name);
            return false;
        }
        size_t end = find_signal_name_end(t->name);
        if (end == 0) {
            report_error("transition has empty signal name: " + t->name);
            return false;
        }
        // The edge is the character right after the signal name. On a dummy it only causes a
        // warning and the sign stays unset. When `end` is npos there is no such character, and
        // substr below takes the entire name as the signal.
        if (end != std::string::npos && (t->name[end] == '+' || t->name[end] == '-')) {
            if (kind == SIGNAL_DUMMY)
                report_warning(dummy_transition_sign_message(t->name));
            else
                t->sign = t->name[end] == '+' ? SIGN_PLUS : SIGN_MINUS;
        }
        std::string_view signal_name = std::string_view(t->name).substr(0, end);
        auto found = signal_of_name.find(signal_name);
        // The first transition of a new signal fixes its kind; a later one with another kind is an
        // error. The map's key views the signal's own name, which must therefore not change while
        // the map is in use.
        if (found == signal_of_name.end()) {
            t->signal = add_signal(prefix, signal_name, kind);
            signal_of_name.emplace(t->signal->name, t->signal);
        } else if (found->second->kind != kind) {
            report_error(multiple_type_modifiers_message(std::string(signal_name)));
            return false;
        } else {
            t->signal = found->second;
        }
    }
    // The reader sorted by names that still had their prefixes, so the order has to be made anew
    // now that they are gone.
    prefix.sort_signals();
    sort_places_by_name(prefix);
    sort_transitions_by_name(prefix);
    sort_place_arcs(prefix);
    sort_stg_transition_arcs(prefix);
    return true;
}

}  // namespace

StgPrefix* load_mci_stg(FILE* stream, const std::string& file_name)
{
    std::unique_ptr<StgPrefix> prefix(read_mci_stg_prefix(stream, file_name));
    if (!prefix || !derive_signals(*prefix) || !check_stg(*prefix))
        return nullptr;
    return prefix.release();
}

namespace {

// Length comes first, so "b" goes before "aa"; only names of equal length are compared byte by
// byte. order_prefixed has to give this same order.
bool prefixed_less(const std::string* a, const std::string* b)
{
    if (a->size() != b->size())
        return a->size() < b->size();
    return memcmp(a->data(), b->data(), a->size()) < 0;
}

// Orders the prefixed names of transitions already in name order: a
// prefixed name is its kind prefix and its name, so within each run of one
// name length the kinds follow in the order of their prefixes, each kind's
// names in their own order. The same order as a stable sort.
void order_prefixed(const StgPrefix& prefix, const std::vector<std::string>& prefixed,
                    std::vector<const std::string*>& names)
{
    SignalKind by_prefix[4] = {SIGNAL_INPUT, SIGNAL_OUTPUT, SIGNAL_INTERNAL, SIGNAL_DUMMY};
    std::sort(std::begin(by_prefix), std::end(by_prefix), [](SignalKind a, SignalKind b) {
        return std::strcmp(kSignalKindPrefixes[a], kSignalKindPrefixes[b]) < 0;
    });
    const auto& transitions = prefix.transitions;
    const size_t count = transitions.size();
    size_t out = 0;
    for (size_t begin = 0; begin < count;) {
        size_t end = begin + 1;
        // Name order keeps equal lengths together, so a run ends at the first other length. In a
        // run a, b, c where only b is of the kind that comes first, the result is b, a, c.
        while (end < count && transitions[end]->name.size() == transitions[begin]->name.size())
            ++end;
        for (SignalKind kind : by_prefix)
            for (size_t i = begin; i < end; ++i)
                if (transitions[i]->signal->kind == kind)
                    names[out++] = &prefixed[i];
        begin = end;
    }
}

}  // namespace

bool save_mci_stg(const StgPrefix& prefix, FILE* stream)
{
    // The transitions are written with their kind prefixes, numbered in the
    // order of those names (as sort_transitions_by_name would put them).
    size_t count = prefix.transitions.size();
    std::vector<std::string> prefixed(count);
    std::vector<const std::string*> names(count);
    bool in_name_order = true;
    uint32_t position = 0;
    for (const StgTransition* t : prefix.transitions) {
        // The fast path needs both conditions: each index equals its position, because
        // order_prefixed uses positions to index `prefixed`, and no name is less than the one
        // before it. One miss switches to the full sort for good.
        if (t->index != position++)
            in_name_order = false;
        std::string& name = prefixed[t->index];
        name.reserve(t->name.size() + 2);
        name.append(kSignalKindPrefixes[t->signal->kind]).append(t->name);
        names[t->index] = &prefixed[t->index];
        if (in_name_order && t->index > 0 && node_name_less(t, prefix.transitions[t->index - 1]))
            in_name_order = false;
    }
    if (in_name_order)
        order_prefixed(prefix, prefixed, names);
    else
        std::stable_sort(names.begin(), names.end(), prefixed_less);
    // A pointer's distance from the start of `prefixed` is its transition's index: if names[0]
    // points at prefixed[2], transition 2 gets number 1. `prefixed` must not be resized once
    // `names` points into it.
    std::vector<int32_t> numbers(count);
    for (size_t i = 0; i < count; ++i)
        numbers[static_cast<size_t>(names[i] - prefixed.data())] = static_cast<int32_t>(i + 1);
    return write_mci_numbered(prefix, numbers, names, stream);
}
