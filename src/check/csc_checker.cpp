/*
 * Searches for two configurations with equal signal codes whose sets of excited output and
 * internal signals differ. The encode methods state this as clauses over a pair of blocks, while
 * is_conflict_pair decides it directly on two event sets. Solutions come either from the current
 * model, through record_solution, or from the set of conflict cores, through solutions_from_cores,
 * which replaces whatever was listed before. Both paths attach one signal name, which print and
 * to_xml then report.
 */
#include "check/csc_checker.h"

#include <algorithm>

#include "boolean/sat_formula.h"
#include "check/code_relations.h"
#include "check/result_output.h"
#include "formats/xml_result.h"
#include "model/configuration.h"
#include "runtime/options.h"

namespace {

// The excited output and internal signals after the configuration, each
// once, sorted.
std::vector<Signal*> excited_local_signals(const StgPrefix& prefix, const EventSet& configuration)
{
    std::vector<Signal*> signals = enabled_local_signals(prefix, configuration);
    // std::unique drops only neighbouring repeats, so this relies on equal signals arriving next
    // to each other: a, a, b becomes a, b.
    signals.erase(std::unique(signals.begin(), signals.end()), signals.end());
    return signals;
}

}  // namespace

void CscConflictSolution::print(FILE* stream) const
{
    Solution::print(stream);
    // Other streams get only what the base class prints, without the signal name.
    if (stream == stdout)
        fprintf(stream, "\nConflict for signal %s\n", signal_name.c_str());
}

XmlNode* CscConflictSolution::to_xml(XmlDocument& document) const
{
    XmlNode* node = Solution::to_xml(document);
    node->append_attribute(
        document.allocate_attribute("signal", xml_pool_string(document, signal_name)));
    node->append_attribute(document.allocate_attribute(
        "message", xml_pool_string(document, "CSC conflict for signal " + signal_name)));
    return node;
}

CscChecker::CscChecker(StgPrefix& prefix, const Options& options)
    : EncodingConflictChecker(prefix, options)
{
}

CscChecker::CscChecker(StgPrefix& prefix, const Options& resolved, Unreported unreported)
    : EncodingConflictChecker(prefix, resolved, unreported)
{
}

// The second checker works on the same model with the options this one has already resolved, and
// the Unreported constructor keeps the warning from appearing twice. Plain new is used because
// that constructor is protected, so std::make_unique could not call it.
std::unique_ptr<CodeConflictProblem> CscChecker::make_screen_task()
{
    return std::unique_ptr<CodeConflictProblem>(
        new CscChecker(mutable_model(), options(), Unreported{}));
}

CscChecker::~CscChecker() = default;

XmlNode* CscChecker::make_xml_result(XmlDocument& document)
{
    return solutions().write_xml_result(document, kCscFoundText, kCscNoneText);
}

void CscChecker::encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group)
{
    // Method 1 asks only that the excitation vectors differ, which is symmetric, so one direction
    // of inclusion covers both. The other method fixes which block has the signal at 0 and which
    // at 1, so either configuration may be the larger.
    if (method() == 1)
        encode_stg_inclusion(model(), configurations()[first_block], configurations()[second_block],
                             group);
    else
        encode_stg_comparable(model(), configurations()[first_block],
                              configurations()[second_block], group);
}

void CscChecker::record_solution()
{
    auto solution = std::make_unique<CscConflictSolution>(options().output_configurations);
    list_solution_traces(*solution);
    // Method 1 covers all signals at once, so the signal is looked up from the excitation slots.
    // Otherwise the current item is itself the signal index; if it is out of range, the name stays
    // empty.
    if (method() == 1) {
        if (const Signal* signal = first_signal_differing_in(SLOT_SIGNAL_EXCITED))
            solution->signal_name = signal->name;
    } else if (current_item() >= 0 &&
               static_cast<uint32_t>(current_item()) < model().signals.size()) {
        solution->signal_name = model().signals[static_cast<uint32_t>(current_item())]->name;
    }
    solution_list().add(std::move(solution));
}

// The codes are compared first, so the excited signals are computed only for pairs with equal
// codes. Comparing the vectors element by element amounts to set equality because both are sorted
// and free of repeats.
bool CscChecker::is_conflict_pair(const EventSet& c1, const EventSet& c2)
{
    // Sets of excited signals: a signal with two enabled events in one state
    // and one in the other is excited in both.
    return signal_code(model(), c1) == signal_code(model(), c2) &&
           excited_local_signals(model(), c1) != excited_local_signals(model(), c2);
}

void CscChecker::encode_all_items_difference(int32_t group)
{
    EncodingConflictChecker::encode_all_items_difference(group);
    // With two signals, excitations 10 and 10 are ruled out, while 10 and 11 are allowed.
    encode_code_difference(formula(), excitation_vector(0, group), excitation_vector(1, group),
                           group);
}

void CscChecker::solutions_from_cores()
{
    solution_list().items.clear();
    const bool output_configurations = options().output_configurations;
    for (const auto& core : conflict_cores()) {
        auto solution = std::make_unique<CscConflictSolution>(output_configurations);
        add_core_traces(*solution, *core);
        // The cores of the set are conflicts, so the difference is not empty.
        std::vector<Signal*> first = excited_local_signals(model(), core->smaller_events);
        std::vector<Signal*> second = excited_local_signals(model(), core->larger_events);
        std::vector<Signal*> differing;
        // Both inputs must be ordered by signal_less. For example, {a, b} and {b, c} leave {a, c},
        // and the solution names a, the first of them.
        std::set_symmetric_difference(first.begin(), first.end(), second.begin(), second.end(),
                                      std::back_inserter(differing), signal_less);
        if (!differing.empty())
            solution->signal_name = differing.front()->name;
        solution_list().add(std::move(solution));
    }
}

void CscChecker::report_verdict(const std::string& output_file_name)
{
    write_check_result(*this, output_file_name, kCscFoundText, kCscNoneText);
}

std::unique_ptr<CscChecker> construct_csc_checker(StgPrefix& prefix, Options options)
{
    return std::make_unique<CscChecker>(prefix, options);
}
