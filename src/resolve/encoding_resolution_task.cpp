#include "resolve/encoding_resolution_task.h"

#include "boolean/bit_vector_encoder.h"
#include "check/result_output.h"
#include "runtime/exit_status.h"

EncodingResolutionTask::EncodingResolutionTask(StgPrefix& prefix, const Options& options)
    : ResolutionTaskBase("csc", prefix, options)
{
}

EncodingResolutionTask::~EncodingResolutionTask() = default;

std::unique_ptr<ResolutionSolution> EncodingResolutionTask::make_solution()
{
    return std::make_unique<ResolutionSolutionWithCores>(options());
}

void EncodingResolutionTask::record_solution()
{
    ResolutionTaskBase::record_solution();
    auto& solution = static_cast<ResolutionSolutionWithCores&>(*solutions().items.back());
    BitVectorEncoder encoder(formula());
    solution.csc = solution.coeff_CSC_cores != 0 ? encoder.model_value(csc_count_bits) : 0;
    solution.usc = solution.coeff_USC_cores != 0 ? encoder.model_value(usc_count_bits) : 0;
}

namespace {

// The step before each search of -R: false when there is nothing to do.
bool cores_to_resolve(EncodingResolutionTask& task)
{
    if (run_stopped())
        return false;
    task.compute_cores();
    if (run_stopped() || task.cores.empty())
        return false;
    fprintf(stderr, "\n Encoding conflicts detected: %u core(s)\n",
            static_cast<unsigned>(task.cores.size()));
    return true;
}

}  // namespace

bool EncodingResolutionTask::solve_once()
{
    return cores_to_resolve(*this) && ResolutionTaskBase::solve_once();
}

bool EncodingResolutionTask::enumerate_all_solutions()
{
    return cores_to_resolve(*this) && ResolutionTaskBase::enumerate_all_solutions();
}

void EncodingResolutionTask::apply_transformation(const ResolutionSolution& solution)
{
    const uint32_t replacements = prefix_replacements;
    ResolutionTaskBase::apply_transformation(solution);
    // A re-unfolded prefix frees the events that the cores point to.
    if (!solution.is_insertion() || prefix_replacements != replacements)
        cores.clear();
}

std::string EncodingResolutionTask::negative_message() const
{
    std::string out = cores.empty() ? "all conflicts resolved" : "cannot make further progress";
    out += " (";
    out += std::to_string(applied_insertions.size());
    out += " signal insertion(s) and ";
    out += std::to_string(applied_reduction_count);
    out += " concurrency reduction(s) applied)";
    return out;
}

void EncodingResolutionTask::report(const std::string& output_file_name)
{
    write_check_result(*this, output_file_name, kSuggestedTransformationMessage,
                       negative_message().c_str());
}

XmlNode* EncodingResolutionTask::make_xml_result(XmlDocument& document)
{
    return solutions().write_xml_result(document, kSuggestedTransformationMessage,
                                        negative_message().c_str());
}
