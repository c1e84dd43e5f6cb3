#pragma once
// A chosen transformation with its cost: the weighted sum of the delay,
// logic, seq, par and lock terms (and, for -R, the csc and usc terms).
// A term with all bits set is unset and prints as "?".
#include <cstdint>
#include <cstdio>
#include <string>

#include "check/solution.h"
#include "resolve/transformation.h"
#include "runtime/options.h"

inline constexpr uint64_t kCostUnset = ~uint64_t{0};

// "?" for an unset value, else the decimal text.
std::string cost_to_string(uint64_t value);

// The five weights, read once from the options when a solution is made.
struct CostCoefficients {
    int32_t coeff_delay = 0;
    int32_t coeff_logic = 0;
    int32_t coeff_seq_insertions = 0;
    int32_t coeff_conc_insertions = 0;
    int32_t coeff_non_locked_signals = 0;

    static CostCoefficients from_options(const Options& options);
};

// A weight option's value, which is never negative.
int32_t cost_weight(int32_t value);

class ResolutionSolution : public Solution {
public:
    // Terms unset; the transformation is an empty reduction.
    explicit ResolutionSolution(const Options& options);
    // Terms unset, over given weights.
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
    explicit ResolutionSolutionWithCores(const Options& options);

    uint64_t total_cost() const override;
    std::string cost_breakdown() const override;

    uint64_t csc = kCostUnset;
    uint64_t usc = kCostUnset;
    int32_t coeff_CSC_cores = 0;
    int32_t coeff_USC_cores = 0;
};

// -T: whether an implementation is expected and the acknowledgement count,
// both set by the decomposition task.
class ResolutionSolutionWithAcks : public ResolutionSolution {
public:
    explicit ResolutionSolutionWithAcks(const Options& options) : ResolutionSolution(options) {}

    std::string cost_breakdown() const override;

    bool implementation_expected = true;
    uint64_t ack_count = kCostUnset;
};
