/*
 * Holds a transformation together with its cost terms and renders both as text or XML. The
 * transformation is either one reduction or a list of insertions, and the counts, texts and XML
 * children branch on which one is held. The terms start unset, and the total stays unset until
 * delay, logic and lock are filled in. Printing goes through the virtual total and breakdown, so
 * the derived classes add their own terms without replacing the printing.
 */
#include "resolve/resolution_solution.h"

#include <cassert>

#include "formats/xml_result.h"
#include "resolve/transformation_text.h"
#include "runtime/options.h"

std::string cost_to_string(uint64_t value)
{
    if (value == kCostUnset)
        return "?";
    return std::to_string(value);
}

int32_t cost_weight(int32_t value)
{
    // The cost expressions never give negative weights.
    assert(value >= 0);
    return value;
}

namespace {

// Widening the weight makes the products in the totals 64-bit, so they don't overflow at 32 bits.
uint64_t weight(int32_t w)
{
    return static_cast<uint32_t>(w);
}

// "<weight>*<value><label>"
std::string weighted_term(int32_t w, const std::string& value, const char* label)
{
    std::string out = std::to_string(static_cast<uint32_t>(w));
    out += '*';
    out += value;
    out += label;
    return out;
}

}  // namespace

ResolutionSolution::ResolutionSolution(const CostCoefficients& weights)
    : Solution(false), coefficients(weights)
{
}

bool ResolutionSolution::is_insertion() const
{
    return transformation_is_insertion(transformation);
}

// The empty list is static because the result is a reference, which must stay valid for a
// reduction too. An override of is_insertion has to agree with the alternative held, or std::get
// throws.
const std::vector<SignalInsertion>& ResolutionSolution::insertions() const
{
    static const std::vector<SignalInsertion> none;
    return is_insertion() ? std::get<std::vector<SignalInsertion>>(transformation) : none;
}

// The first insertion discards the reduction held until then, while later calls append to the
// list.
void ResolutionSolution::add_insertion(SignalInsertion insertion)
{
    if (!is_insertion())
        transformation.emplace<1>();
    std::get<1>(transformation).push_back(std::move(insertion));
}

// Replaces whatever was held, including a list of insertions already added.
void ResolutionSolution::set_reduction(ConcurrencyReduction reduction)
{
    transformation.emplace<0>(std::move(reduction));
}

uint32_t ResolutionSolution::sequential_count() const
{
    if (is_insertion())
        return count_sequential_insertions(std::get<1>(transformation));
    return static_cast<uint32_t>(std::get<0>(transformation).sources.size());
}

// Insertions that aren't sequential count as concurrent: 3 insertions with 1 sequential give 2.
uint32_t ResolutionSolution::concurrent_count() const
{
    if (is_insertion())
        return static_cast<uint32_t>(std::get<1>(transformation).size()) - sequential_count();
    return 0;
}

// With 1 sequential and 2 concurrent insertions at weights 2 and 1, lock 1 at weight 3, logic 8 at
// weight 1 and delay 2 at weight 5, the total is 2 + 2 + 3 + 8 + 10 = 25. An unset term must be
// caught first even if its weight is 0: all bits set times 2 would wrap around to an
// ordinary-looking number.
uint64_t ResolutionSolution::total_cost() const
{
    if (delay == kCostUnset || logic == kCostUnset || lock == kCostUnset)
        return kCostUnset;
    const CostCoefficients& c = coefficients;
    return weight(c.coeff_seq_insertions) * sequential_count() +
           weight(c.coeff_conc_insertions) * concurrent_count() +
           weight(c.coeff_non_locked_signals) * lock + weight(c.coeff_logic) * logic +
           weight(c.coeff_delay) * delay;
}

// Terms with zero weight are printed as well, so the text has the same shape for every solution.
// Each label carries its own separator, and the last one has none, which lets derived classes
// simply put their terms in front.
std::string ResolutionSolution::cost_breakdown() const
{
    const CostCoefficients& c = coefficients;
    std::string out = weighted_term(c.coeff_delay, cost_to_string(delay), "[delay] + ");
    out += weighted_term(c.coeff_logic, cost_to_string(logic), "[log_compl] + ");
    out += weighted_term(c.coeff_seq_insertions, std::to_string(sequential_count()), "[seq] + ");
    out += weighted_term(c.coeff_conc_insertions, std::to_string(concurrent_count()), "[par] + ");
    out += weighted_term(c.coeff_non_locked_signals, cost_to_string(lock), "[unlck]");
    return out;
}

std::string ResolutionSolution::transformation_text() const
{
    if (is_insertion())
        return insertion_to_string(std::get<1>(transformation));
    return reduction_to_string(std::get<0>(transformation));
}

void ResolutionSolution::print(FILE* stream) const
{
    std::string text = transformation_text();
    text += "\ncost: ";
    text += cost_to_string(total_cost());
    if (lower_bound != kCostUnset)
        text += " (lower bound " + cost_to_string(lower_bound) + ")";
    text += " = ";
    text += cost_breakdown();
    fputs(text.c_str(), stream);
}

// The nodes belong to the document's memory pool, so the result is valid only as long as the
// document. RapidXML stores pointers to names and values without copying them, which is why
// computed strings go through the pool.
XmlNode* ResolutionSolution::to_xml(XmlDocument& document) const
{
    XmlNode* solution = document.allocate_node(rapidxml::node_element, "solution");
    solution->append_attribute(
        document.allocate_attribute("cost", xml_pool_uint64(document, total_cost())));
    solution->append_attribute(document.allocate_attribute("message", "STG transformation"));
    solution->append_attribute(
        document.allocate_attribute("type", transformation_type_name(transformation)));
    // The name is stored as a bare pointer, so it must outlive the document, as the string
    // literals passed below do.
    auto add_text_child = [&](const char* name, const std::string& text) {
        XmlNode* child = document.allocate_node(rapidxml::node_element, name);
        child->append_node(document.allocate_node(rapidxml::node_element, "text",
                                                  xml_pool_string(document, text)));
        solution->append_node(child);
    };
    if (is_insertion()) {
        // Each insertion gets a child of its own, so an empty list yields a solution element
        // without children.
        for (const SignalInsertion& r : std::get<1>(transformation))
            add_text_child("ins", insertion_text(r));
    } else {
        add_text_child("red", reduction_to_string(std::get<0>(transformation)));
    }
    return solution;
}

ResolutionSolutionWithCores::ResolutionSolutionWithCores(const CostCoefficients& weights)
    : ResolutionSolution(weights)
{
}

// Extends the base total: 25 with 2 USC cores at weight 4 and 1 CSC core at weight 10 gives 25 + 8
// + 10 = 43. The base is tested as well, since adding to an unset value would wrap around and hide
// that it is unset.
uint64_t ResolutionSolutionWithCores::total_cost() const
{
    uint64_t base = ResolutionSolution::total_cost();
    if (csc == kCostUnset || usc == kCostUnset || base == kCostUnset)
        return kCostUnset;
    return base + weight(coefficients.coeff_USC_cores) * usc +
           weight(coefficients.coeff_CSC_cores) * csc;
}

std::string ResolutionSolutionWithCores::cost_breakdown() const
{
    std::string out = weighted_term(coefficients.coeff_CSC_cores, cost_to_string(csc), "[csc] + ");
    out += weighted_term(coefficients.coeff_USC_cores, cost_to_string(usc), "[usc] + ");
    out += ResolutionSolution::cost_breakdown();
    return out;
}

// The acknowledgement count appears only in this text. The class doesn't override total_cost, so
// the count has no effect on the total. An unset count with no implementation expected starts the
// text with "UNEXP_IMPL ACK(?) ".
std::string ResolutionSolutionWithAcks::cost_breakdown() const
{
    std::string out = implementation_expected ? "" : "UNEXP_IMPL ";
    out += "ACK(";
    out += cost_to_string(ack_count);
    out += ") ";
    out += ResolutionSolution::cost_breakdown();
    return out;
}
