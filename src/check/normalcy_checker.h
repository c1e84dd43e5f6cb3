#pragma once
// `-N`: every output and internal signal is p-normal or n-normal. The
// hypotheses from the trigger signs settle mixed triggers and
// contradictious hypotheses without SAT; otherwise two configurations with
// code(C1) <= code(C2) whose next-state values violate a hypothesis.
#include <cstdint>
#include <memory>
#include <string>

#include "check/encoding_conflict_checker.h"
#include "check/normalcy_hypotheses.h"
#include "check/normalcy_solution.h"

inline constexpr const char* kNormalcyFoundText = "normalcy is violated";
inline constexpr const char* kNormalcyNoneText = "there are no normalcy violations";

class NormalcyChecker : public EncodingConflictChecker {
public:
    // Computes the hypotheses; a signal without one is an error.
    NormalcyChecker(StgPrefix& prefix, const Options& options);
    ~NormalcyChecker() override;

    XmlNode* make_xml_result(XmlDocument& document) override;
    // C1 and C2 are comparable.
    void encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group) override;
    void record_solution() override;
    bool solve_once() override;
    bool enumerate_all_solutions() override;
    // A minimum-cost CSC conflict first; without one the normalcy search.
    bool min_cost_search() override;
    bool is_conflict_pair(const EventSet& c1, const EventSet& c2) override;
    // Some output or internal signal violates its hypothesis.
    void encode_all_items_difference(int32_t group) override;
    // code(C1) <= code(C2), bit by bit.
    void encode_code_equality(int32_t group) override;
    // Signal current_item violates its hypothesis.
    void encode_item_difference(int32_t group) override;
    void solutions_from_cores() override;

    void report_verdict(const std::string& output_file_name);

    // The hypotheses computed from the prefix, and the violations they show.
    const NormalcyHypotheses& hypotheses() const { return hypotheses_; }

protected:
    // The hypotheses of `main`, without reporting.
    NormalcyChecker(const NormalcyChecker& main, Unreported);
    std::unique_ptr<CodeConflictProblem> make_screen_task() override;

private:
    // True in a model exactly when the next-state values of the signal in
    // C1 and C2 violate its hypothesis: 1 then 0 under p-normalcy, 0 then 1
    // under n-normalcy.
    Literal encode_violation(const Signal* signal, int32_t group, int32_t polarity);

    NormalcyHypotheses hypotheses_;
    // One per output and internal signal (method 1).
    LiteralVector violation_literals_;
};

std::unique_ptr<NormalcyChecker> construct_normalcy_checker(StgPrefix& prefix, Options options);
