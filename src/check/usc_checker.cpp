/*
 * Specialises the code-conflict search to pairs of configurations with different markings. The
 * constraints rest on a table of conditions by place, refilled before the base class emits
 * anything. From it the difference is encoded either over all places at once or for the single
 * place that is the current item. Conflict cores found by the search can afterwards be turned into
 * solutions, and the verdict is written with the same two texts as the XML result.
 */
#include "check/usc_checker.h"

#include "boolean/sat_formula.h"
#include "check/code_relations.h"
#include "check/conflict_core.h"
#include "encode/prefix_encoding.h"
#include "check/result_output.h"
#include "model/configuration.h"
#include "runtime/messages.h"
#include "runtime/options.h"

UscChecker::UscChecker(StgPrefix& prefix, const Options& options)
    : CodeConflictProblem(prefix, options), conditions_by_place_(prefix.places.size())
{
}

UscChecker::~UscChecker() = default;

std::unique_ptr<CodeConflictProblem> UscChecker::make_screen_task()
{
    // The options are resolved: the constructor reports nothing.
    return std::make_unique<UscChecker>(mutable_model(), options());
}

XmlNode* UscChecker::make_xml_result(XmlDocument& document)
{
    return solutions().write_xml_result(document, kUscFoundText, kUscNoneText);
}

void UscChecker::encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group)
{
    encode_stg_inclusion(model(), configurations()[first_block], configurations()[second_block],
                         group);
}

void UscChecker::emit_constraints(int32_t group)
{
    // The refill must come before the base call, since the difference encoders read this table
    // while constraints are emitted.
    conditions_by_place_ = stg_conditions_by_place(model(), false);
    CodeConflictProblem::emit_constraints(group);
}

bool UscChecker::is_conflict_pair(const EventSet& c1, const EventSet& c2)
{
    return is_usc_conflict(model(), c1, c2);
}

void UscChecker::encode_all_items_difference(int32_t group)
{
    LiteralVector m1, m2;
    for (const StgPlace* place : model().places) {
        // A place without conditions in the table is skipped for both configurations together, so
        // m1 and m2 stay aligned: entry i of each speaks of the same place.
        const auto& conditions = conditions_by_place_[place->index];
        if (conditions.empty())
            continue;
        m1.push_back(
            encode_stg_place_marked(place, conditions, configurations()[0], group, POLARITY_BOTH));
        m2.push_back(
            encode_stg_place_marked(place, conditions, configurations()[1], group, POLARITY_BOTH));
    }
    encode_code_difference(formula(), m1, m2, group);
}

int32_t UscChecker::first_item_index()
{
    return 0;
}

int32_t UscChecker::end_item_index()
{
    // The end is exclusive: with 5 places the items are 0 to 4, each used directly as an index
    // into the places.
    return static_cast<int32_t>(model().places.size());
}

void UscChecker::encode_item_difference(int32_t group)
{
    const StgPlace* place = model().places[static_cast<uint32_t>(current_item())];
    const auto& conditions = conditions_by_place_[place->index];
    Literal m1 =
        encode_stg_place_marked(place, conditions, configurations()[0], group, POLARITY_BOTH);
    Literal m2 =
        encode_stg_place_marked(place, conditions, configurations()[1], group, POLARITY_BOTH);
    // Equating m1 with the negation of m2 is an exclusive or: m1 true forces m2 false, and the
    // reverse. Both directions are used, hence the literals in both polarities.
    formula().add_equivalence(m1, m2.negated(), group);
}

void UscChecker::solutions_from_cores()
{
    // Earlier solutions are dropped so that the list mirrors the cores. With an all_solutions
    // limit of 0, add keeps just the last core's solution.
    solution_list().items.clear();
    const bool output_configurations = options().output_configurations;
    for (const auto& core : conflict_cores()) {
        auto solution = std::make_unique<Solution>(output_configurations);
        add_core_traces(*solution, *core);
        solution_list().add(std::move(solution));
    }
}

void UscChecker::report_verdict(const std::string& output_file_name)
{
    write_check_result(*this, output_file_name, kUscFoundText, kUscNoneText);
}

std::unique_ptr<UscChecker> construct_usc_checker(StgPrefix& prefix, Options options)
{
    auto task = std::make_unique<UscChecker>(prefix, options);
    // The warning is given here and not in the constructor, so a screen task made by
    // make_screen_task does not repeat it.
    if (dummy_cutoffs_make_checks_unreliable(prefix))
        report_warning(kDummyCutoffsWarning);
    return task;
}
