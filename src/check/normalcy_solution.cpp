/*
 * Turns a found normalcy violation into text or XML and computes its cost. The violation kind
 * steers everything: total_cost, print and to_xml each switch on it to decide which entries of the
 * trace list, which trigger lists and which message apply. The three switches must therefore agree
 * on the meaning of each trace position, and a new kind needs a case in all of them. The helpers
 * above them treat an absent trace as an empty one, so a partly filled solution can still be
 * shown.
 */
#include "check/normalcy_solution.h"

#include "formats/xml_result.h"

namespace {

// These prefixes are shared by the console and XML forms and end with a space because the signal
// name is appended directly.
const char* kMixedMessage = "Normalcy violation due to different triggers' signs for signal ";
const char* kContradictiousMessage =
    "Normalcy violation due to contradictious normalcy type hypotheses for signal ";
const char* kCscMessage = "Normalcy violation due to a CSC conflict for signal ";
const char* kOtherMessage = "Normalcy violation for signal ";

// An index past the end counts as length 0, so total_cost can add traces without checking how many
// were recorded.
uint64_t trace_length(const std::vector<Trace>& traces, size_t i)
{
    return i < traces.size() ? traces[i].size() : 0;
}

// A missing trace is printed as an empty one, which keeps the number and order of printed traces
// fixed for each kind.
void print_nth_trace(FILE* stream, const NormalcySolution& s, size_t i)
{
    print_trace(stream, i < s.traces.size() ? s.traces[i] : Trace{}, s.output_configurations);
}

void print_triggers(FILE* stream, const NormalcySolution& s, const Trace& triggers)
{
    fputs("triggers: ", stream);
    print_trace(stream, triggers, s.output_configurations);
}

// The node comes from the document's pool and lives no longer than the document. rapidxml keeps
// the name as a pointer without copying it, so `name` must outlive the document; the callers pass
// string literals.
XmlNode* trace_element(XmlDocument& document, const char* name, const Trace& trace)
{
    XmlNode* node = document.allocate_node(rapidxml::node_element, name);
    for (const TraceStep& step : trace) {
        XmlNode* item = document.allocate_node(rapidxml::node_element, "step");
        item->append_attribute(
            document.allocate_attribute("event", xml_pool_uint(document, step.event)));
        item->append_attribute(
            document.allocate_attribute("transition", xml_pool_string(document, *step.transition)));
        node->append_node(item);
    }
    return node;
}

void append_trace(XmlDocument& document, XmlNode* solution, const NormalcySolution& s, size_t i)
{
    solution->append_node(
        trace_element(document, "trace", i < s.traces.size() ? s.traces[i] : Trace{}));
}

// The value goes through the pool because rapidxml stores only a pointer, while several callers
// pass temporaries such as a message joined with the signal name. `name` is not pooled and has to
// be a literal or equally long-lived.
void add_attribute(XmlDocument& document, XmlNode* node, const char* name, const std::string& value)
{
    node->append_attribute(document.allocate_attribute(name, xml_pool_string(document, value)));
}

}  // namespace

uint64_t NormalcySolution::total_cost() const
{
    // For lengths 5, 7 and 9 the cost is 5 for mixed triggers, 5 + 7 = 12 for contradictious
    // hypotheses or a CSC conflict, and 7 + 9 = 16 for the last kind. There trace 0 only backs the
    // hypothesis, so the cost covers just the pair C1 and C2.
    switch (kind) {
        case NORMALCY_KIND_MIXED_TRIGGERS:
            return trace_length(traces, 0);
        case NORMALCY_KIND_CONTRADICTIOUS:
        case NORMALCY_KIND_CSC_CONFLICT:
            return trace_length(traces, 0) + trace_length(traces, 1);
        case NORMALCY_KIND_OTHER:
            return trace_length(traces, 1) + trace_length(traces, 2);
        default:
            return 0;
    }
}

void NormalcySolution::print(FILE* stream) const
{
    // The test is on the stream pointer itself. For the first two kinds any stream other than
    // stdout receives the bare traces, without triggers or message.
    bool console = stream == stdout;
    // Any value other than 0 is treated as n-normalcy, including the default 2, so the letters
    // mean something only when a hypothesis was set. They are used only by the last kind.
    char first = hypothesis == 0 ? 'p' : 'n';
    char other = hypothesis == 0 ? 'n' : 'p';
    switch (kind) {
        case NORMALCY_KIND_MIXED_TRIGGERS:
            print_nth_trace(stream, *this, 0);
            if (console) {
                print_triggers(stream, *this, triggers_a);
                fprintf(stream, "\n%s%s\n", kMixedMessage, signal_name.c_str());
            }
            break;
        case NORMALCY_KIND_CONTRADICTIOUS:
            print_nth_trace(stream, *this, 0);
            if (console)
                print_triggers(stream, *this, triggers_a);
            // Each trigger list directly follows the trace it belongs to, so the p-normalcy
            // example must be stored first to match the closing sentence.
            print_nth_trace(stream, *this, 1);
            if (console) {
                print_triggers(stream, *this, triggers_b);
                fprintf(
                    stream,
                    "\n%s%s\n(the paths show violations of p- and n-normalcy correspondingly)\n",
                    kContradictiousMessage, signal_name.c_str());
            }
            break;
        case NORMALCY_KIND_CSC_CONFLICT:
            print_nth_trace(stream, *this, 0);
            print_nth_trace(stream, *this, 1);
            fprintf(stream, "\n%s%s\n", kCscMessage, signal_name.c_str());
            break;
        case NORMALCY_KIND_OTHER:
            // With hypothesis 0 the message says that the first path violates p-normalcy and the
            // other two n-normalcy; with 1 the letters swap.
            print_nth_trace(stream, *this, 0);
            print_triggers(stream, *this, triggers_a);
            print_nth_trace(stream, *this, 1);
            print_nth_trace(stream, *this, 2);
            if (console)
                fprintf(
                    stream,
                    "\n%s%s:\n%c-normalcy is violated according to the first path\n%c-normalcy is violated according "
                    "to the other two paths\n",
                    kOtherMessage, signal_name.c_str(), first, other);
            break;
        default:
            break;
    }
}

// The returned element is not attached to the document tree; the caller has to append it. An
// unknown kind yields an element with just the cost, which is then 0, and the signal.
XmlNode* NormalcySolution::to_xml(XmlDocument& document) const
{
    XmlNode* solution = document.allocate_node(rapidxml::node_element, "solution");
    solution->append_attribute(
        document.allocate_attribute("cost", xml_pool_uint64(document, total_cost())));
    add_attribute(document, solution, "signal", signal_name);
    const char* letter = hypothesis == 0 ? "p" : "n";
    std::string first(1, hypothesis == 0 ? 'p' : 'n');
    std::string other(1, hypothesis == 0 ? 'n' : 'p');
    switch (kind) {
        case NORMALCY_KIND_MIXED_TRIGGERS:
            add_attribute(document, solution, "reason", "mixed_triggers");
            // Neither type can be assumed for this signal, so no letter is given, whatever
            // `hypothesis` holds.
            add_attribute(document, solution, "normalcy_type_hypothesis", "?");
            add_attribute(document, solution, "message", kMixedMessage + signal_name);
            append_trace(document, solution, *this, 0);
            solution->append_node(trace_element(document, "triggers", triggers_a));
            break;
        case NORMALCY_KIND_CONTRADICTIOUS:
            add_attribute(document, solution, "reason", "contradictious_hypotheses");
            add_attribute(document, solution, "normalcy_type_hypothesis", "?");
            add_attribute(
                document, solution, "message",
                kContradictiousMessage + signal_name +
                    "; the two traces show violations of p- and n-normalcy correspondingly");
            // Both trace elements carry the same name, so a reader can pair them with their
            // triggers only by position: trace, triggers, trace, triggers.
            append_trace(document, solution, *this, 0);
            solution->append_node(trace_element(document, "triggers", triggers_a));
            append_trace(document, solution, *this, 1);
            solution->append_node(trace_element(document, "triggers", triggers_b));
            break;
        case NORMALCY_KIND_CSC_CONFLICT:
            add_attribute(document, solution, "reason", "CSC_conflict");
            add_attribute(document, solution, "normalcy_type_hypothesis", letter);
            add_attribute(document, solution, "message", kCscMessage + signal_name);
            append_trace(document, solution, *this, 0);
            append_trace(document, solution, *this, 1);
            break;
        case NORMALCY_KIND_OTHER:
            add_attribute(document, solution, "reason", "other");
            add_attribute(document, solution, "normalcy_type_hypothesis", letter);
            add_attribute(document, solution, "message",
                          kOtherMessage + signal_name + ": " + first +
                              "-normalcy is violated according to the first trace, " + other +
                              "-normalcy is violated according to the other two traces");
            // The example and its triggers come first, then C1 and C2, in the order the message
            // refers to them.
            append_trace(document, solution, *this, 0);
            solution->append_node(trace_element(document, "triggers", triggers_a));
            append_trace(document, solution, *this, 1);
            append_trace(document, solution, *this, 2);
            break;
        default:
            break;
    }
    return solution;
}
