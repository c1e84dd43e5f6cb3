/*
 * Runs the steps that remove encoding conflicts from an STG. Both search entry points first
 * recompute the cores and hand over to the base class when some are left; when none are, the STG
 * is checked once more with the states after dummies shown. The members cores_ and unconfirmed_
 * carry the outcome between calls and decide whether an empty solution list is reported as success
 * or failure. Applying a transformation keeps or drops the cores for the next step.
 */
#include "resolve/encoding_resolution_task.h"

#include "boolean/bit_vector_encoder.h"
#include "check/result_output.h"
#include "resolve/dummy_state_check.h"
#include "resolve/encoding_cores.h"
#include "runtime/exit_status.h"
#include "runtime/progress_line.h"
#include "runtime/verbosity.h"

EncodingResolutionTask::EncodingResolutionTask(StgPrefix& prefix, const Options& options,
                                               const CostCoefficients& coefficients)
    : ResolutionTaskBase("csc", prefix, options, coefficients)
{
}

EncodingResolutionTask::~EncodingResolutionTask() = default;

// record_solution casts the newest solution to this type without a check, so the two must stay in
// agreement.
std::unique_ptr<ResolutionSolution> EncodingResolutionTask::make_solution()
{
    return std::make_unique<ResolutionSolutionWithCores>(coefficients());
}

void EncodingResolutionTask::record_solution()
{
    // The base runs first because the cast below reads the solution at the back of the list.
    ResolutionTaskBase::record_solution();
    auto& solution = static_cast<ResolutionSolutionWithCores&>(*solutions().items.back());
    BitVectorEncoder encoder(formula());
    // A term whose coefficient is zero is not read from the model, so a 0 in csc or usc can mean
    // "not counted" as well as "no conflicts".
    solution.csc = solution.coefficients.coeff_CSC_cores != 0
                       ? encoder.model_value(conflict_counts_.csc_bits)
                       : 0;
    solution.usc = solution.coefficients.coeff_USC_cores != 0
                       ? encoder.model_value(conflict_counts_.usc_bits)
                       : 0;
}

bool EncodingResolutionTask::cores_to_resolve()
{
    if (run_stopped())
        return false;
    compute_cores();
    // The stop is tested again because compute_cores can itself be interrupted.
    if (run_stopped() || cores_.empty())
        return false;
    print_verbose(0, "\n Encoding conflicts detected: %u core(s)\n",
                  static_cast<unsigned>(cores_.size()));
    // At the core search's limit the count is a floor; what the last
    // step's choice left shows the progress then.
    std::string status = cores_.size() >= kCoreSearchLimit ? "at least " : "";
    // With 100 cores the text begins with "at least ", with 99 it is the bare count.
    status += count_of(cores_.size(), "core") + " left";
    if (progress_.has_choice())
        status += ", the last choice left " + count_of(progress_.last_left(), "conflict");
    progress_status(status);
    return true;
}

// Also reached when cores_to_resolve returned false after a stop. The order of the tests then
// skips the second unfolding and leaves the flag false.
void EncodingResolutionTask::confirm_no_cores_left()
{
    // No core on a prefix that may hide states after dummies is no proof:
    // the STG is checked again where they are shown.
    unconfirmed_ =
        !run_stopped() && cores_.empty() && !resolution_holds_after_dummies(model(), options());
}

bool EncodingResolutionTask::solve_once()
{
    if (cores_to_resolve())
        return ResolutionTaskBase::solve_once();
    // The false returned below looks like that of a search without a solution; cores_ and
    // unconfirmed_ tell the two apart when the message is built.
    confirm_no_cores_left();
    return false;
}

bool EncodingResolutionTask::enumerate_all_solutions()
{
    if (cores_to_resolve())
        return ResolutionTaskBase::enumerate_all_solutions();
    confirm_no_cores_left();
    return false;
}

void EncodingResolutionTask::apply_transformation(const ResolutionSolution& solution)
{
    // Read before the base call, which may replace the prefix; a changed count afterwards shows
    // that it did.
    const uint32_t replacements = prefix_replacement_count();
    const auto* with_cores = dynamic_cast<const ResolutionSolutionWithCores*>(&solution);
    // A solution without core counts, or with csc still unset, gives the progress line nothing to
    // record.
    if (with_cores != nullptr && with_cores->csc != kCostUnset)
        progress_.chosen(with_cores->csc);
    ResolutionTaskBase::apply_transformation(solution);
    // A re-unfolded prefix frees the events that the cores point to.
    if (!solution.is_insertion() || prefix_replacement_count() != replacements)
        cores_.clear();
}

// For example, (false, 2, 0) gives "all conflicts resolved (2 signal insertion(s) and 0
// concurrency reduction(s) applied)".
std::string resolution_outcome_message(bool conflicts_left, size_t insertions, size_t reductions)
{
    std::string out = conflicts_left ? "cannot make further progress" : "all conflicts resolved";
    out += " (";
    out += std::to_string(insertions);
    out += " signal insertion(s) and ";
    out += std::to_string(reductions);
    out += " concurrency reduction(s) applied)";
    return out;
}

std::string EncodingResolutionTask::negative_message() const
{
    return resolution_outcome_message(!cores_.empty() || unconfirmed_,
                                      inserted_signal_names().size(), applied_reductions());
}

void EncodingResolutionTask::report(const std::string& output_file_name)
{
    // Held in a local string because the writer receives a pointer into it. The hint depends on
    // cores_ alone, so a result that is merely unconfirmed does not get it.
    std::string none = negative_message();
    // Conflicts that no insertion resolves may yield to a reduction.
    if (!cores_.empty() && !options().use_concurrency_reduction)
        none += std::string("\n") + kReductionHint;
    write_check_result(*this, output_file_name, kSuggestedTransformationMessage, none.c_str());
}

// The failure flag uses the same condition as negative_message; the two have to change together,
// or the text and the flag would disagree.
XmlNode* EncodingResolutionTask::make_xml_result(XmlDocument& document)
{
    // Conflicts left unresolved are the run's failure, as in the text result.
    return solutions().write_xml_result(document, kSuggestedTransformationMessage,
                                        negative_message().c_str(),
                                        !cores_.empty() || unconfirmed_);
}
