#pragma once
// Recorded witnesses of a task: traces, solutions and the solution list,
// with their text and XML forms.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/xml_stream.h"

// One event of a trace: its index in the model and its transition's name
// (the model outlives every solution).
struct TraceStep {
    uint32_t event = 0;
    const std::string* transition = nullptr;
};

// The events of one configuration in firing order.
using Trace = std::vector<TraceStep>;

template <class EventT>
TraceStep trace_step(const EventT* event)
{
    return TraceStep{event->index, &event->transition->name};
}

// Writes the trace's items separated by ", " and a line end: event indices
// when output_configurations is set, else transition names.
void print_trace(FILE* stream, const Trace& trace, bool output_configurations);

class Solution {
public:
    explicit Solution(bool output_configurations) : output_configurations(output_configurations) {}
    Solution(const Solution&) = delete;
    Solution& operator=(const Solution&) = delete;

    virtual ~Solution() = default;
    // Number of events over all traces.
    virtual uint64_t total_cost() const;
    virtual void print(FILE* stream) const;
    virtual XmlNode* to_xml(XmlDocument& document) const;

    bool output_configurations;
    std::vector<Trace> traces;
};

// The solutions of a task in recording order, with the `all_solutions`
// limit: 0 keeps only the latest solution.
class SolutionList {
public:
    explicit SolutionList(int32_t all_solutions) : all_solutions(all_solutions) {}

    void add(std::unique_ptr<Solution> solution);
    bool empty() const { return items.empty(); }
    size_t size() const { return items.size(); }
    // "result" with status and the verdict text, then "solutions". The
    // status is "success", or "failure" for an empty list whose verdict
    // says that the task failed (`none_is_failure`).
    XmlNode* write_xml_result(XmlDocument& document, const char* found_text, const char* none_text,
                              bool none_is_failure = false) const;

    int32_t all_solutions;
    std::vector<std::unique_ptr<Solution>> items;
};
