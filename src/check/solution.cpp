/*
 * Renders recorded traces as text or XML and keeps the list of solutions. A solution's cost is the
 * number of steps over its traces, and both output forms show it, the text form on the console
 * only. The list's XML nests solutions, traces and steps under one result node, with every node
 * allocated from the caller's document.
 */
#include "check/solution.h"

#include "formats/xml_result.h"

void print_trace(FILE* stream, const Trace& trace, bool output_configurations)
{
    const char* separator = "";
    for (const TraceStep& step : trace) {
        // The name branch dereferences step.transition, so a step needs a transition unless
        // indices are printed.
        if (output_configurations)
            fprintf(stream, "%s%d", separator, static_cast<int>(step.event));
        else
            fprintf(stream, "%s%s", separator, step.transition->c_str());
        separator = ", ";
    }
    fputc('\n', stream);
}

uint64_t Solution::total_cost() const
{
    uint64_t cost = 0;
    // Traces of 3 and 5 events cost 8; an event present in both counts twice.
    for (const Trace& trace : traces)
        cost += trace.size();
    return cost;
}

void Solution::print(FILE* stream) const
{
    // Only the stdout stream itself counts as the console; other streams get a header line before
    // each trace and no cost line.
    bool console = stream == stdout;
    for (const Trace& trace : traces) {
        if (!console)
            fputs("_SEQUENCE:\n", stream);
        print_trace(stream, trace, output_configurations);
    }
    if (console)
        fprintf(stream, "%s%llu\n",
                traces.size() == 1 ? "path cost: " : "total cost of all paths: ",
                static_cast<unsigned long long>(total_cost()));
}

XmlNode* Solution::to_xml(XmlDocument& document) const
{
    XmlNode* solution = document.allocate_node(rapidxml::node_element, "solution");
    // rapidxml stores pointers to attribute values without copying them, so computed text is put
    // in the document's pool to live as long as the tree.
    solution->append_attribute(
        document.allocate_attribute("cost", xml_pool_uint64(document, total_cost())));
    for (const Trace& trace : traces) {
        XmlNode* node = document.allocate_node(rapidxml::node_element, "trace");
        for (const TraceStep& step : trace) {
            XmlNode* item = document.allocate_node(rapidxml::node_element, "step");
            item->append_attribute(
                document.allocate_attribute("event", xml_pool_uint(document, step.event)));
            item->append_attribute(document.allocate_attribute(
                "transition", xml_pool_string(document, *step.transition)));
            node->append_node(item);
        }
        solution->append_node(node);
    }
    return solution;
}

void SolutionList::add(std::unique_ptr<Solution> solution)
{
    // Clearing before the push leaves exactly one item when the limit is 0; with other values the
    // list grows at each call, as no upper bound is applied here.
    if (all_solutions == 0)
        items.clear();
    items.push_back(std::move(solution));
}

XmlNode* SolutionList::write_xml_result(XmlDocument& document, const char* found_text,
                                        const char* none_text, bool none_is_failure) const
{
    XmlNode* result = document.allocate_node(rapidxml::node_element, "result");
    result->append_attribute(
        document.allocate_attribute("status", empty() && none_is_failure ? "failure" : "success"));
    result->append_attribute(document.allocate_attribute(
        "message", xml_pool_string(document, empty() ? none_text : found_text)));
    XmlNode* list = document.allocate_node(rapidxml::node_element, "solutions");
    for (const auto& solution : items)
        list->append_node(solution->to_xml(document));
    result->append_node(list);
    return result;
}
