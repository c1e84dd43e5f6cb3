/*
 * Takes variables that a past question added out of the solver's decisions, and tells when a
 * formula has outgrown its base.
 */
#include "synth/kept_formula.h"

#include <vector>

void retire_variables_from(SatFormula& formula, const ConfigurationVariables& block, uint32_t first)
{
    const uint32_t end = formula.num_variables();
    if (first >= end)
        return;
    std::vector<bool> membership(end - first, false);
    // Unset and constant slots are ruled out before a variable is asked for.
    for (const LiteralSlot& slot : block.slot_tables[SLOT_EVENT])
        if (slot.literal != LIT_UNSET && !slot.literal.is_constant() &&
            slot.literal.variable() >= first && slot.literal.variable() < end)
            membership[slot.literal.variable() - first] = true;
    for (uint32_t v = first; v < end; ++v)
        if (!membership[v - first])
            formula.set_decision_variable(v, false);
}

bool kept_formula_grown(const SatFormula& formula, uint32_t base)
{
    // With a base of 100, 656 variables still pass and 657 do not.
    return formula.num_variables() > 4 * base + 256;
}
