#pragma once
// The task of -R: resolves the encoding conflicts of the STG step by step.
#include <cstdint>
#include <string>
#include <vector>

#include "check/conflict_core.h"
#include "resolve/resolution_task_base.h"

class EncodingResolutionTask : public ResolutionTaskBase {
public:
    // Task name "csc"; keeps its own copy of the options; never solves.
    EncodingResolutionTask(StgPrefix& prefix, const Options& options);
    // Frees the conflict-core lists, then the base.
    ~EncodingResolutionTask() override;

    XmlNode* make_xml_result(XmlDocument& document) override;
    // The base operation, then the csc and usc terms of the model.
    void record_solution() override;
    void emit_constraints(int32_t group) override;
    // Both first compute the cores; nothing is left to do without cores.
    bool solve_once() override;
    bool enumerate_all_solutions() override;
    void min_cost_step(LiteralVector& cost_bits, BitVector& cost_value) override;
    bool min_cost_search() override;

    std::unique_ptr<ResolutionSolution> make_solution() override;
    // After a concurrency reduction, or an insertion that had the prefix
    // unfolded afresh, the cores are dropped (their events are gone);
    // after an in-place insertion they are kept.
    void apply_transformation(const ResolutionSolution& solution) override;
    std::vector<std::unique_ptr<ResolutionSolution>> score_reductions() override;
    void setup_cost_terms(std::vector<LiteralVector>& terms,
                          std::vector<uint64_t>& weights) override;
    std::string progress_detail() const override
    {
        return ", " + std::to_string(cores.size()) + " cores left";
    }
    // Added after those of the base: recomputes `cores`.
    virtual void compute_cores();

    // After the run: the verdict through the result writer, "suggested a
    // transformation", or "all conflicts resolved" / "cannot make further
    // progress", with the counts of the applied transformations.
    void report(const std::string& output_file_name);
    // The message of an empty solution list.
    std::string negative_message() const;

    std::vector<ConflictCore> cores;
    LiteralVector core_resolved_literals;
    LiteralVector core_touched_literals;
    LiteralVector csc_count_bits;
    LiteralVector usc_count_bits;
    uint32_t csc_core_count = 0;
    uint32_t usc_core_count = 0;
};

inline constexpr const char* kSuggestedTransformationMessage = "suggested a transformation";
