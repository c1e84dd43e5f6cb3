#pragma once
// The result of inserting a sub-function as a new signal (completed with
// the insertion machinery of the decomposition task base).
#include <cstdint>
#include <memory>

class SubfunctionInsertion {
public:
    virtual ~SubfunctionInsertion() = default;
    // A deep copy keeping the two fields below.
    virtual std::unique_ptr<SubfunctionInsertion> clone() const { return std::make_unique<SubfunctionInsertion>(*this); }

    bool expected_implementation = false;
    uint64_t acknowledgements = 0;
};
