/*
 * Copies the record and puts its cost into text, adding its own two fields to what the base class
 * provides. Cloning goes through the copy constructor, so whatever that leaves out is missing from
 * every clone.
 */
#include "synth/subfunction_insertion.h"

SubfunctionInsertion::SubfunctionInsertion() : ResolutionSolution(CostCoefficients{}) {}

SubfunctionInsertion::SubfunctionInsertion(const CostCoefficients& weights)
    : ResolutionSolution(weights)
{
}

SubfunctionInsertion::SubfunctionInsertion(const SubfunctionInsertion& other)
    : ResolutionSolution(other.coefficients),
      expected_implementation(other.expected_implementation),
      acknowledgements(other.acknowledgements)
{
    // The base is built from the weights alone, so these four base fields are carried over by
    // hand.
    delay = other.delay;
    logic = other.logic;
    lock = other.lock;
    transformation = other.transformation;
}

std::string SubfunctionInsertion::cost_breakdown() const
{
    std::string out = expected_implementation ? "" : "UNEXP_IMPL ";
    out += "ACK(" + std::to_string(acknowledgements) + ") ";
    out += ResolutionSolution::cost_breakdown();
    return out;
}

std::unique_ptr<SubfunctionInsertion> clone_subfunction_insertion(
    const SubfunctionInsertion& record)
{
    return record.clone();
}
