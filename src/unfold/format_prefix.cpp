/*
 * Writes the prefix as text, first one line for each condition, then one for each event, such as
 * "b3 p1 <e0" and "e0 t1 : b0 -> b3 cutoff e2".
 */
#include <cstdio>

#include "runtime/messages.h"
#include "unfold/prefix_unfolder.h"

std::string format_prefix(const PrefixUnfolder& unfolder)
{
    const UnfoldNet& net = unfolder.net();
    std::string out;
    for (const UnfoldCondition* c : unfolder.conditions()) {
        out += format_message("b%u %s", c->index, net.places[c->place].name.c_str());
        // Conditions of the initial marking have no producer and end after the place name.
        if (c->producer != nullptr)
            out += format_message(" <e%u", c->producer->index);
        out += "\n";
    }
    for (const UnfoldEvent* e : unfolder.events()) {
        out += format_message("e%u %s :", e->index, net.transitions[e->transition].name.c_str());
        for (const UnfoldCondition* c : e->preset)
            out += format_message(" b%u", c->index);
        out += " ->";
        for (const UnfoldCondition* c : e->postset)
            out += format_message(" b%u", c->index);
        if (e->cutoff == CUTOFF_INITIAL)
            out += " cutoff initial";
        // A single correspondent and a list of them are kept in different fields, so the kind has
        // to be tested before either is read.
        if (e->cutoff == CUTOFF_SINGLE)
            out += format_message(" cutoff e%u", e->correspondent->index);
        if (e->cutoff == CUTOFF_SEVERAL) {
            out += " cutoff";
            for (const UnfoldEvent* f : e->correspondents)
                out += format_message(" e%u", f->index);
        }
        out += "\n";
    }
    return out;
}
