/*
 * Turns literals made by the encoding into weighted entries of the total; the add methods append,
 * so calling one twice counts its cost twice.
 */
#include "resolve/step_cost_terms.h"

void StepCostTerms::add_counted(uint64_t weight, const LiteralVector& literals)
{
    for (Literal l : literals)
        total.push_back({weight, l});
}

void StepCostTerms::add_binary(uint64_t weight, const LiteralVector& bits)
{
    // With weight 3, bits 0, 1 and 2 get 3, 6 and 12.
    for (uint32_t i = 0; i < bits.size(); ++i)
        total.push_back({i < 62 ? weight << i : UINT64_MAX, bits[i]});
}

void StepCostTerms::add_logic(uint64_t weight)
{
    // The division tests for overflow before multiplying and caps the product; weight must not be
    // 0 when there are pairs.
    for (const WeightedLiteral& p : logic_pairs)
        total.push_back(
            {p.weight > UINT64_MAX / weight ? UINT64_MAX : p.weight * weight, p.literal});
}

void StepCostTerms::drop_literals()
{
    delay.clear();
    logic_bits.clear();
    logic_pairs.clear();
    lock.clear();
    lock_implications.clear();
    trigger_implications.clear();
    total.clear();
}
