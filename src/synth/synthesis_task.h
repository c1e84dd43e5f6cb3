#pragma once
// The task of -E, -G and -S: the equations of every output and internal
// signal by the option `synthesis_type` (0 complex gate, 2 generalised
// C-element, 3 standard C-element; SET then RESET for 2 and 3).
#include <cstdint>

#include "check/encoding_conflict_checker.h"

class SynthesisTask : public EncodingConflictChecker {
public:
    // Sets its own `method`, `all_solutions` and `min_cost` in its copy of
    // the options; never solves.
    SynthesisTask(StgPrefix& prefix, const OptionMap& options);
    ~SynthesisTask() override;

    XmlNode* make_xml_result(XmlDocument& document) override;
    // Derives the equations; failures are errors (status 2) and stop it.
    bool run() override;
    // The comparable relation of the CSC check.
    void encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group) override;
    // The base's search is never used: these answer false.
    bool solve_once() override;
    bool enumerate_all_solutions() override;
    bool min_cost_search() override;

    // The CSC conflict test.
    bool is_conflict_pair(const EventSet& c1, const EventSet& c2) override;
    void encode_code_equality(int32_t group) override;
    void encode_item_difference(int32_t group) override;
    // Does nothing.
    void solutions_from_cores() override;
};
