#pragma once
// `-U`: two reachable states with equal codes and different markings. The
// items of method 2 are the places.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "check/code_conflict_problem.h"

inline constexpr const char* kUscFoundText = "USC conflict has been detected";
inline constexpr const char* kUscNoneText = "there are no USC conflicts";

class UscChecker : public CodeConflictProblem {
public:
    UscChecker(StgPrefix& prefix, const Options& options);
    ~UscChecker() override;

    XmlNode* make_xml_result(XmlDocument& document) override;
    // C1 is a subset of C2.
    void encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group) override;
    // Refills conditions_by_place_, then the code-conflict constraints.
    void emit_constraints(int32_t group) override;
    bool is_conflict_pair(const EventSet& c1, const EventSet& c2) override;
    // The marking vectors differ.
    void encode_all_items_difference(int32_t group) override;
    int32_t first_item_index() override;
    int32_t end_item_index() override;
    // Place current_item is marked in exactly one configuration.
    void encode_item_difference(int32_t group) override;
    void solutions_from_cores() override;

    // The verdict and solutions to the result destination.
    void report_verdict(const std::string& output_file_name);

protected:
    std::unique_ptr<CodeConflictProblem> make_screen_task() override;

private:
    // Per place, its conditions not produced by cut-off events.
    std::vector<std::vector<StgCondition*>> conditions_by_place_;
};

std::unique_ptr<UscChecker> construct_usc_checker(StgPrefix& prefix, Options options);
