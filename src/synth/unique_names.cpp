/*
 * Picks wire names that do not clash with those already in a set, adding the pick at once, and
 * turns signals into the comma-separated text of a port list.
 */
#include "synth/unique_names.h"

#include "logic/logic_expr.h"
#include "model/stg_net.h"

std::string unique_name(UniqueNameSet& set, const std::string& base)
{
    std::string name = base;
    while (set.names.count(name) != 0)
        name = base + std::to_string(set.counter++);
    set.names.insert(name);
    return name;
}

std::string join_signal_names(const std::vector<Signal*>& signals)
{
    std::string text;
    const char* separator = "";
    for (const Signal* signal : signals) {
        text += separator;
        text += verilog_identifier(signal->name);
        separator = ", ";
    }
    return text;
}
