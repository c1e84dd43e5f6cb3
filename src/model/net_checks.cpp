#include "model/net_checks.h"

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

}  // namespace net_checks_detail
