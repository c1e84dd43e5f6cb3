/*
 * Builds the message text for nodes and arcs, and compares the arcs recorded at conditions with
 * those recorded at events. An arc is one key, condition in the high 32 bits and event in the low
 * ones, so a shift and a cast recover both for a message.
 */
#include "model/net_checks.h"

#include <algorithm>

std::string format_node_list(char letter, const std::vector<uint32_t>& indices)
{
    std::string text;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i)
            text += ", ";
        text += letter;
        text += std::to_string(indices[i]);
    }
    return text;
}

namespace net_checks_detail {

void report_structure_error(const std::string& detail)
{
    report_error("the net structure is inconsistent: " + detail);
}

std::string arc_text(uint32_t condition, uint32_t event)
{
    return format_message("between c%u and e%u", condition, event);
}

bool same_arcs(ArcList& at_conditions, ArcList& at_events)
{
    for (ArcList* list : {&at_conditions, &at_events}) {
        // Sorting brings repeats together and lines the two lists up for the comparison below,
        // which needs both free of repeats.
        std::sort(list->begin(), list->end());
        auto repeated = std::adjacent_find(list->begin(), list->end());
        if (repeated != list->end()) {
            report_structure_error(
                "the arc " +
                arc_text(static_cast<uint32_t>(*repeated >> 32), static_cast<uint32_t>(*repeated)) +
                " is recorded twice");
            return false;
        }
    }
    auto mismatch = std::mismatch(at_conditions.begin(), at_conditions.end(), at_events.begin(),
                                  at_events.end());
    if (mismatch.first == at_conditions.end() && mismatch.second == at_events.end())
        return true;
    // At the first difference the smaller key is the one the other list lacks: c1-e0 against c2-e3
    // reports c1-e0. If one list has run out, the other's key is the extra.
    uint64_t arc;
    if (mismatch.first == at_conditions.end())
        arc = *mismatch.second;
    else if (mismatch.second == at_events.end())
        arc = *mismatch.first;
    else
        arc = std::min(*mismatch.first, *mismatch.second);
    report_structure_error("the arc " +
                           arc_text(static_cast<uint32_t>(arc >> 32), static_cast<uint32_t>(arc)) +
                           " is recorded at one end only");
    return false;
}

}  // namespace net_checks_detail
