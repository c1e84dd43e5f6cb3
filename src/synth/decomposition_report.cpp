// The multi-line diagnostic text of a decomposition candidate.
#include <cfloat>
#include <variant>

#include "logic/gate_library.h"
#include "resolve/transformation_text.h"
#include "runtime/messages.h"
#include "synth/logic_decomposition_task.h"

namespace {

// The default branch also covers UNINITIALISED, though decomposition_to_string returns before it
// would ask for that name.
const char* kind_name(DecompositionKind kind)
{
    switch (kind) {
        case BOOL:
            return "BOOL";
        case MONOT:
            return "MONOT";
        case COLLAPSED:
            return "COLLAPSED";
        default:
            return "UNINITIALISED";
    }
}

}  // namespace

std::string LogicDecompositionTask::decomposition_to_string(const Decomposition& d)
{
    // This return comes before d.signal is dereferenced, so an uninitialised candidate needs no
    // signal and no gate.
    if (d.kind == UNINITIALISED)
        return "UNINITIALISED";
    // A negative total cost means the costs have not been computed. The flags, matches and areas
    // that depend on them are then left out. DBL_MAX still counts as calculated and is shown as
    // DEGRADED on the last line.
    const bool calculated = d.total_cost >= 0.0;
    std::string text = std::string(kind_name(d.kind)) + " Deco (" +
                       std::to_string(d.literal_count) + " lits) for [" + d.signal->name + "]=";
    if (d.kind == MONOT)
        text += "(SET: " + expr_to_equation(d.expression) +
                ", RESET: " + expr_to_equation(d.reset_expression) + ")";
    else
        text += expr_to_equation(d.expression);

    text += "\nCharacteristics:";
    if (!calculated)
        text += " ### NOT CALCULATED ###";
    // One non-trivial sub-function is enough to clear the flag, and a COLLAPSED candidate starts
    // without it. DecompositionSolution picks its single form by the same test.
    bool trivial = d.kind != COLLAPSED;
    for (const SubFunction& s : d.subfunctions)
        if (!s.is_trivial())
            trivial = false;
    if (trivial)
        text += " TRIVIAL";
    if (calculated && d.directly_implementable)
        text += " DIRECTLY-IMPLEMENTABLE";
    if (calculated && d.useful) {
        text += " USEFUL";
        if (d.is_local())
            text += " LOCAL";
    }
    if (calculated && d.is_nice())
        text += " NICE";

    text += "\ngate=" + decomposition_gate_text(d, library_);
    // Cost of the top level alone, without the sub-functions. A COLLAPSED candidate is estimated
    // from its literals. The other kinds must have a gate here, since value() throws on an empty
    // optional.
    double top = 0.0;
    if (d.kind == COLLAPSED) {
        text += ": " + function_to_text(d.collapsed_function);
        top = literal_area_estimate(d.collapsed_function, library_.costs());
    } else {
        top = library_.class_min_area(d.gate.value());
    }
    if (d.inverted) {
        text += " (inverted)";
        top += library_.costs().inverter_area;
    }
    text += " (cost=" + format_fixed2(top) + ")";

    for (size_t i = 0; i < d.subfunctions.size(); ++i) {
        const SubFunction& s = d.subfunctions[i];
        text += "\n";
        // The chosen sub-function is recognised by address, so s has to stay a reference into
        // d.subfunctions; a copy would never match.
        if (calculated && !d.directly_implementable && d.chosen == &s)
            text += "*";
        if (calculated && !s.is_implementable())
            text += "#";
        // A collapsed function has no library pins, so its inputs are numbered I0, I1 and so on.
        if (d.kind == COLLAPSED) {
            text += 'I';
            text += std::to_string(i);
        } else {
            if (d.gate)
                text += library_.input_pin_name(*d.gate, static_cast<unsigned>(i));
        }
        text += '=';
        text += function_to_text(s.function);
        if (calculated && s.match.gate)
            text += " " + library_.name(*s.match.gate);
        if (calculated)
            text += " (cost=" + format_fixed2(s.area(library_)) + ")";
        // A monotonic sub-function that already has a matching gate and needs no extra
        // acknowledgements gets no "Ins:" line, even if an insertion is recorded for it.
        const bool monot_done = d.kind == MONOT && s.extra_acknowledgements == 0 &&
                                s.is_implementable() && s.match.gate;
        if (calculated && s.insertion && !monot_done)
            if (const auto* list =
                    std::get_if<std::vector<SignalInsertion>>(&s.insertion->transformation))
                text += "\nIns: " + insertion_to_string(*list);
    }
    if (calculated)
        text += "\noverall cost=" +
                (d.total_cost == DBL_MAX ? std::string("DEGRADED") : format_fixed2(d.total_cost));
    return text;
}
