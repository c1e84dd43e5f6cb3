#pragma once
// The task of -R: resolves the encoding conflicts of the STG step by step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "check/conflict_core.h"
#include "resolve/core_progress.h"
#include "resolve/core_resolution.h"
#include "resolve/resolution_task_base.h"

class EncodingResolutionTask : public ResolutionTaskBase {
public:
    // Task name "csc"; keeps its own copy of the options; never solves.
    EncodingResolutionTask(StgPrefix& prefix, const Options& options,
                           const CostCoefficients& coefficients);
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
    // Added after those of the base: recomputes the cores.
    virtual void compute_cores();

    // After the run: the verdict through the result writer, "suggested a
    // transformation", or "all conflicts resolved" / "cannot make further
    // progress", with the counts of the applied transformations.
    void report(const std::string& output_file_name);
    // The message of an empty solution list.
    std::string negative_message() const;
    // The line the text result adds after "cannot make further progress"
    // when concurrency reductions were not allowed.
    static constexpr const char* kReductionHint =
        "concurrency reduction (-r) may resolve the conflicts left";

    // The conflict cores left to resolve, as of the last compute_cores.
    const std::vector<ConflictCore>& cores() const { return cores_; }
    // Per core, from the last choice constraints: whether the chosen
    // insertions touch it / resolve it.
    const LiteralVector& core_touched_literals() const { return core_touched_literals_; }
    const LiteralVector& core_resolved_literals() const { return core_resolved_literals_; }

    // Test seam: the csc and usc terms that record_solution reads, set
    // instead of encoded. Not used by the task.
    void set_conflict_counts_for_test(CoreConflictCounts counts)
    {
        conflict_counts_ = std::move(counts);
    }

private:
    // The step before each search: computes the cores; false when there is
    // nothing to do (also after a stop).
    bool cores_to_resolve();
    // After a search that found no core: sets unconfirmed_ unless the STG
    // has no CSC conflict where the states after dummies are shown.
    void confirm_no_cores_left();
    // The touched literal a and the resolved literal r of one core; an
    // irreducible CSC core is warned about and makes the step
    // unsatisfiable. Both in core_constraints.cpp.
    std::pair<Literal, Literal> encode_core_literals(const ConflictCore& core, int32_t group);
    // Fills the per-core literals and asserts that some core is resolved.
    void emit_core_constraints(int32_t group);

    std::vector<ConflictCore> cores_;
    // No core was left, but the check of the resolved STG on a prefix that
    // shows the states after dummies failed.
    bool unconfirmed_ = false;
    LiteralVector core_resolved_literals_;
    LiteralVector core_touched_literals_;
    CoreConflictCounts conflict_counts_;
    // The cores that the steps of the loop started with.
    CoreProgress progress_;
};

// "all conflicts resolved" or "cannot make further progress", with the
// counts of the applied transformations.
std::string resolution_outcome_message(bool conflicts_left, size_t insertions, size_t reductions);

inline constexpr const char* kSuggestedTransformationMessage = "suggested a transformation";
