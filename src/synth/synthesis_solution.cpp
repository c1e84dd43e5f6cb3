/*
 * Holds the alternatives derived for one signal and turns them into text or XML. The order of the
 * list carries meaning: the total cost is read from its first entry, and trimming compares costs
 * from a given position onwards, so the caller must supply it sorted, as alternative_less orders
 * it. Both output forms walk the list as it stands and render each equation on the way.
 */
#include "synth/synthesis_solution.h"

#include <utility>

#include "formats/xml_result.h"
#include "model/stg_net.h"

// The quad is rebuilt from its four covers; a new field in the struct must be added to this list
// by hand.
SynthesisAlternative::SynthesisAlternative(const SynthesisAlternative& other)
    : context(other.context),
      equation(other.equation),
      covers(other.covers.er_plus, other.covers.qr_plus, other.covers.er_minus,
             other.covers.qr_minus),
      cost(other.cost),
      self_dependent(other.self_dependent)
{
}

SynthesisAlternative& SynthesisAlternative::operator=(const SynthesisAlternative& other)
{
    // The copy is made in full before anything is moved in, so an exception while copying leaves
    // this object as it was.
    if (this != &other) {
        SynthesisAlternative copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool alternative_less(const SynthesisAlternative& a, const SynthesisAlternative& b)
{
    if (a.cost != b.cost)
        return a.cost < b.cost;
    // False when both or neither depend on themselves, which keeps this a strict ordering that a
    // sort can use.
    return a.self_dependent && !b.self_dependent;
}

// Signals are recorded by name, not by pointer, so the record can be printed without the net. The
// alternatives are taken over in the order given.
SynthesisSolution::SynthesisSolution(const Signal& signal,
                                     const std::vector<Signal*>& trigger_signals,
                                     std::vector<SynthesisAlternative> alternatives_in,
                                     bool output_configurations)
    : Solution(output_configurations), name(signal.name), alternatives(std::move(alternatives_in))
{
    for (const Signal* trigger : trigger_signals)
        triggers.push_back(trigger->name);
}

SynthesisSolution::~SynthesisSolution() = default;

uint64_t SynthesisSolution::total_cost() const
{
    // With no alternatives the cost is 0, the same value as for an equation without literals.
    return alternatives.empty() ? 0 : alternatives.front().cost;
}

void SynthesisSolution::print(FILE* stream) const
{
    fprintf(stream, "Signal %s (cost %llu)\nTriggers (approximation):", name.c_str(),
            static_cast<unsigned long long>(total_cost()));
    for (const std::string& trigger : triggers)
        fprintf(stream, " %s", trigger.c_str());
    for (const SynthesisAlternative& alternative : alternatives) {
        fputs("\nContext:", stream);
        for (const std::string& signal : alternative.context)
            fprintf(stream, " %s", signal.c_str());
        fprintf(stream, "\nEquation (%u lits): %s", alternative.cost,
                expr_to_equation(alternative.equation).c_str());
    }
    // Each section above starts with its own line break, so the last line is ended here.
    fputc('\n', stream);
}

namespace {

// Nodes of this library keep pointers to their text instead of copying it, so the signal names go
// through the document's pool. The element name is stored as passed and must outlive the document;
// the callers give literals.
XmlNode* signal_list_node(XmlDocument& document, const char* name,
                          const std::vector<std::string>& signals)
{
    XmlNode* list = document.allocate_node(rapidxml::node_element, name);
    for (const std::string& signal : signals)
        list->append_node(document.allocate_node(rapidxml::node_element, "signal",
                                                 xml_pool_string(document, signal)));
    return list;
}

}  // namespace

XmlNode* SynthesisSolution::to_xml(XmlDocument& document) const
{
    XmlNode* solution = document.allocate_node(rapidxml::node_element, "solution");
    solution->append_attribute(
        document.allocate_attribute("cost", xml_pool_uint64(document, total_cost())));
    solution->append_attribute(document.allocate_attribute(
        "message", xml_pool_string(document, "alternative implementations of " + name)));
    solution->append_node(
        document.allocate_node(rapidxml::node_element, "signal", xml_pool_string(document, name)));
    solution->append_node(signal_list_node(document, "triggers", triggers));
    for (const SynthesisAlternative& alternative : alternatives) {
        XmlNode* implementation = document.allocate_node(rapidxml::node_element, "implementation");
        implementation->append_attribute(
            document.allocate_attribute("cost", xml_pool_uint(document, alternative.cost)));
        implementation->append_node(signal_list_node(document, "context", alternative.context));
        XmlNode* equation = document.allocate_node(rapidxml::node_element, "equation");
        // The equation text is a temporary string, which would be gone before the document is
        // written if the node pointed straight at it.
        equation->append_node(document.allocate_node(
            rapidxml::node_element, "text",
            xml_pool_string(document, expr_to_equation(alternative.equation))));
        implementation->append_node(equation);
        solution->append_node(implementation);
    }
    return solution;
}

// Positions count from 0 and both bounds are inclusive. With costs 3, 5, 5, 5, 8, first 1 and last
// 2, k stops at 3 and the costs 3, 5, 5 remain; with last 9 the third 5 stays as well and only the
// 8 goes.
void SynthesisSolution::trim_alternatives(uint32_t first, uint32_t last)
{
    const size_t m = alternatives.size();
    // No entry exists at this position, so there is no cost to compare with and the whole list is
    // kept.
    if (m <= first)
        return;
    const uint32_t cost = alternatives[first].cost;
    // Counting starts past `first`, so that entry survives even when `last` is smaller.
    size_t k = static_cast<size_t>(first) + 1;
    while (k <= last && k < m && alternatives[k].cost == cost)
        ++k;
    alternatives.erase(alternatives.begin() + static_cast<std::ptrdiff_t>(k), alternatives.end());
}
