/*
 * Gives insertion instances a printable text and a strict order, both decided by the kind of the
 * instance. The text starts with the insertion itself and then names the prefix nodes that fix
 * where the new event fires, by index and by place or transition name. The order compares kinds,
 * then insertions, then nodes, so a sorted list does not depend on the order in which its
 * instances were found.
 */
#include "resolve/insertion_instance.h"

#include "resolve/node_order.h"
#include "resolve/transformation_text.h"

namespace {

void append_event(std::string& out, const StgEvent* e)
{
    out += 'e';
    out += std::to_string(e->index);
    out += '(';
    out += e->transition->name;
    out += ')';
}

}  // namespace

std::string instance_text(const InsertionInstance& instance)
{
    std::string out = "Instance of ";
    out += insertion_text(*instance.insertion);
    switch (instance.kind) {
        case INSERT_BEFORE:
            out += ": conditions:";
            for (const StgCondition* c : instance.conditions) {
                out += " c";
                out += std::to_string(c->index);
                out += '(';
                out += c->place->name;
                out += ')';
            }
            break;
        case INSERT_AFTER:
            out += ": base event: ";
            append_event(out, instance.base_event);
            break;
        case INSERT_CONCURRENT:
            out += ": ";
            // Checked first because append_event dereferences its event.
            if (instance.base_event == nullptr)
                out += "INITIAL";
            else
                append_event(out, instance.base_event);
            break;
        default:
            out += ": source events:";
            for (const StgEvent* e : instance.source_events) {
                out += ' ';
                append_event(out, e);
            }
            break;
    }
    return out;
}

bool InsertionInstance::less(const InsertionInstance& a, const InsertionInstance& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (SignalInsertion::less(*a.insertion, *b.insertion))
        return true;
    // Neither less nor equal means that b's insertion comes first; only instances of equal
    // insertions go on to compare nodes.
    if (!(*a.insertion == *b.insertion))
        return false;
    switch (a.kind) {
        case INSERT_BEFORE:
            // Shorter lists come first, so the comparison below sees lists of equal length.
            if (a.conditions.size() != b.conditions.size())
                return a.conditions.size() < b.conditions.size();
            return node_ids_less(a.conditions, b.conditions);
        case INSERT_AFTER:
            return a.base_event->index < b.base_event->index;
        case INSERT_CONCURRENT:
            // The instance without a base event precedes those with one. Two null ones give false
            // in both directions, as a strict weak ordering requires.
            if (a.base_event == nullptr || b.base_event == nullptr)
                return a.base_event == nullptr && b.base_event != nullptr;
            return a.base_event->index < b.base_event->index;
        default:
            if (a.source_events.size() != b.source_events.size())
                return a.source_events.size() < b.source_events.size();
            return node_ids_less(a.source_events, b.source_events);
    }
}
