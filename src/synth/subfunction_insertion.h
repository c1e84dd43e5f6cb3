#pragma once
// The result of inserting a sub-function as a new signal: a resolution
// solution with two fields of its own.
#include <cstdint>
#include <memory>

#include "resolve/resolution_solution.h"

class SubfunctionInsertion : public ResolutionSolution {
public:
    SubfunctionInsertion() : ResolutionSolution(OptionMap{}) {}
    explicit SubfunctionInsertion(const OptionMap& options) : ResolutionSolution(options) {}
    // A deep copy keeping the two fields below.
    virtual std::unique_ptr<SubfunctionInsertion> clone() const
    {
        auto copy = std::make_unique<SubfunctionInsertion>();
        copy->coefficients = coefficients;
        copy->delay = delay;
        copy->logic = logic;
        copy->lock = lock;
        copy->transformation = transformation;
        copy->expected_implementation = expected_implementation;
        copy->acknowledgements = acknowledgements;
        return copy;
    }

    bool expected_implementation = true;
    uint64_t acknowledgements = ~uint64_t{0};
};
