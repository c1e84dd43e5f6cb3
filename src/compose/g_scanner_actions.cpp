// Rule actions and set-up of the .g scanner (its rules are in g_scanner.l).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "compose/g_messages.h"
#include "compose/g_reader.h"
#include "compose/g_scanner.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"
#include "model/implicit_place.h"

namespace {
constexpr size_t kInitialBuckets = 8;
}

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

GFileScanner::GFileScanner(std::istream& input, std::string file_name, StgNet& net)
    : gfFlexLexer(input, std::cout),
      file_name_(std::move(file_name)),
      net_(net),
      signals_by_name_(kInitialBuckets),
      places_by_name_(kInitialBuckets),
      transitions_by_name_(kInitialBuckets)
{
}

int GFileScanner::LexerInput(char* buffer, int size)
{
    if (read_failed_)
        return 0;
    errno = 0;
    yyin.read(buffer, size);
    if (!yyin.bad())
        return static_cast<int>(yyin.gcount());
    int error = errno;
    report_error("cannot read \"" + file_name_ + "\"" + (error ? std::string(": ") + strerror(error) : ""));
    read_failed_ = true;
    return 0;
}

// Only the scanner's internal faults come here; they end the run.
void GFileScanner::LexerError(const char* message)
{
    report_error(message);
    exit(static_cast<int>(raise_exit_status(0)));
}

void GFileScanner::warn(const std::string& message)
{
    report_warning(message);
}

bool GFileScanner::declare_signal(const std::string& name)
{
    if (signals_by_name_.count(name)) {
        report_error(duplicate_signal_message(name, file_name_, line()));
        return false;
    }
    Signal* signal = new Signal(name, declared_kind_);
    signal->index = static_cast<uint32_t>(net_.signals.size());
    net_.signals.push_back(signal);
    signals_by_name_.emplace(name, signal);
    return true;
}

GFileScanner::Node GFileScanner::resolve_node(const std::string& text)
{
    Node node;
    if (auto it = transitions_by_name_.find(text); it != transitions_by_name_.end()) {
        node.transition = it->second;
        return node;
    }
    TransitionLabel label = parse_transition_label(text);
    if (auto it = signals_by_name_.find(label.signal_name); it != signals_by_name_.end()) {
        StgTransition* t = new StgTransition;
        t->name = text;
        t->signal = it->second;
        t->sign = label.sign;
        add_transition(net_, t);
        transitions_by_name_.emplace(text, t);
        node.transition = t;
        return node;
    }
    if (auto it = places_by_name_.find(text); it != places_by_name_.end()) {
        node.place = it->second;
        return node;
    }
    StgPlace* p = new StgPlace;
    p->name = text;
    add_place(net_, p);
    places_by_name_.emplace(text, p);
    node.place = p;
    return node;
}

StgPlace* GFileScanner::implicit_place_between(StgTransition* t1, StgTransition* t2)
{
    std::string name = implicit_place_name(t1->name, t2->name);
    if (places_by_name_.count(name))
        return nullptr;
    StgPlace* p = new StgPlace;
    p->name = name;
    add_place(net_, p);
    places_by_name_.emplace(std::move(name), p);
    return p;
}

void GFileScanner::start_graph_line(const std::string& text)
{
    source_ = resolve_node(text);
}

bool GFileScanner::add_arc_to(const std::string& text)
{
    Node target = resolve_node(text);
    if (source_.transition && target.transition) {
        if (StgPlace* p = implicit_place_between(source_.transition, target.transition)) {
            connect_stg_transition_to_place(source_.transition, p);
            connect_place_to_transition(p, target.transition);
        } else {
            warn(duplicate_g_arc_message(source_.name(), target.name(), file_name_, line()));
        }
    } else if (source_.transition) {
        connect_stg_transition_to_place(source_.transition, target.place);
    } else if (target.transition) {
        connect_place_to_transition(source_.place, target.transition);
    } else {
        report_error(place_to_place_arc_message(source_.name(), target.name(), file_name_, line()));
        return false;
    }
    return true;
}

bool GFileScanner::marking_entry(const char* text, size_t length)
{
    std::string entry;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
            entry += c;
    }

    std::string name = entry;
    uint32_t count = 1;
    size_t eq = entry.rfind('=');
    if (eq != std::string::npos && eq + 1 < entry.size() &&
        entry.find_first_not_of("0123456789", eq + 1) == std::string::npos) {
        uint64_t value = 0;
        for (size_t i = eq + 1; i < entry.size(); ++i) {
            value = value * 10 + static_cast<uint64_t>(entry[i] - '0');
            if (value > UINT32_MAX) {
                report_error(marking_out_of_range_message(entry, file_name_, line()));
                return false;
            }
        }
        count = static_cast<uint32_t>(value);
        name = entry.substr(0, eq);
    }

    StgPlace* p;
    if (auto it = places_by_name_.find(name); it != places_by_name_.end()) {
        p = it->second;
    } else if (!name.empty() && name[0] == '<') {
        report_error(no_such_place_message(name, file_name_, line()));
        return false;
    } else {
        warn(undeclared_marked_place_message(name, file_name_, line()));
        p = new StgPlace;
        p->name = name;
        add_place(net_, p);
        places_by_name_.emplace(name, p);
    }

    if (p->tokens != 0)
        warn(repeated_marking_message(name, file_name_, line()));
    p->tokens = count;
    return true;
}
