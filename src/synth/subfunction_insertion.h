#pragma once
// The solution record of the -T insertion search: a signal insertion with
// its cost terms, whether the inserted signal receives the implementation
// that was asked for, and how many signals acknowledge it.
#include <cstdint>
#include <memory>
#include <string>

#include "resolve/resolution_solution.h"

class SubfunctionInsertion : public ResolutionSolution {
public:
    // No weights.
    SubfunctionInsertion();
    explicit SubfunctionInsertion(const CostCoefficients& weights);
    // Copies the weights, the three cached terms, the transformation and
    // both fields.
    SubfunctionInsertion(const SubfunctionInsertion& other);
    SubfunctionInsertion& operator=(const SubfunctionInsertion&) = delete;

    // "UNEXP_IMPL " when not expected, "ACK(<n>) ", then the base's text.
    std::string cost_breakdown() const override;
    // A deep copy.
    std::unique_ptr<SubfunctionInsertion> clone() const
    {
        return std::make_unique<SubfunctionInsertion>(*this);
    }

    bool expected_implementation = true;
    uint64_t acknowledgements = ~uint64_t{0};
};

// A newly allocated copy of the record.
std::unique_ptr<SubfunctionInsertion> clone_subfunction_insertion(
    const SubfunctionInsertion& record);
