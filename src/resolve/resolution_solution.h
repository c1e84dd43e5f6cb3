#pragma once
// A chosen transformation with its cost: the weighted sum of the delay,
// logic, seq, par and lock terms (and, for -R, the csc and usc terms).
// A term with all bits set is unset and prints as "?".
#include <cstdint>
#include <cstdio>
#include <string>

#include "check/solution.h"
#include "resolve/transformation.h"
#include "model/cost_expression.h"

inline constexpr uint64_t kCostUnset = ~uint64_t{0};

// "?" for an unset value, else the decimal text.
std::string cost_to_string(uint64_t value);

// A weight option's value, which is never negative.
int32_t cost_weight(int32_t value);

class ResolutionSolution : public Solution {
public:
    // Terms unset, over given weights; the transformation is an empty
    // reduction.
    explicit ResolutionSolution(const CostCoefficients& coefficients);

    uint64_t total_cost() const override;
    // The transformation's text, "\ncost: ", the total, " (lower bound
    // N)" when one is set, and the breakdown; no line end.
    void print(FILE* stream) const override;
    XmlNode* to_xml(XmlDocument& document) const override;
    virtual bool is_insertion() const;
    // The insertions; none for a reduction.
    const std::vector<SignalInsertion>& insertions() const;
    virtual std::string cost_breakdown() const;

    // Turns a reduction into an (empty) insertion list first.
    void add_insertion(SignalInsertion insertion);
    void set_reduction(ConcurrencyReduction reduction);
    // BEFORE/AFTER insertions, or the reduction's source count.
    uint32_t sequential_count() const;
    // The other insertions; 0 for a reduction.
    uint32_t concurrent_count() const;
    // The insertions, or the reduction's text.
    std::string transformation_text() const;

    CostCoefficients coefficients;
    uint64_t delay = kCostUnset;
    uint64_t logic = kCostUnset;
    uint64_t lock = kCostUnset;
    // What the search proved when it stopped short of proving the total
    // optimal; unset otherwise.
    uint64_t lower_bound = kCostUnset;
    Transformation transformation;
};

// -R: the conflicts left by the transformation.
class ResolutionSolutionWithCores : public ResolutionSolution {
public:
    explicit ResolutionSolutionWithCores(const CostCoefficients& coefficients);

    uint64_t total_cost() const override;
    std::string cost_breakdown() const override;

    uint64_t csc = kCostUnset;
    uint64_t usc = kCostUnset;
};

// -T: whether an implementation is expected and the acknowledgement count,
// both set by the decomposition task.
class ResolutionSolutionWithAcks : public ResolutionSolution {
public:
    explicit ResolutionSolutionWithAcks(const CostCoefficients& coefficients)
        : ResolutionSolution(coefficients)
    {
    }

    std::string cost_breakdown() const override;

    bool implementation_expected = true;
    uint64_t ack_count = kCostUnset;
};
