/*
 * Supplies what checks over output and internal signals share: the excitation vectors of a block,
 * the range of items to go through, and the constraint for one item. Blocks 0 and 1 stand for the
 * two configurations being compared.
 */
#include "check/encoding_conflict_checker.h"

#include <cassert>

#include "check/conflict_core.h"
#include "check/signal_code_constraints.h"
#include "encode/stg_signal_literals.h"
#include "runtime/messages.h"

EncodingConflictChecker::EncodingConflictChecker(StgPrefix& prefix, const Options& options)
    : CodeConflictProblem(prefix, options)
{
    if (dummy_cutoffs_make_checks_unreliable(prefix))
        report_warning(kDummyCutoffsWarning);
}

EncodingConflictChecker::EncodingConflictChecker(StgPrefix& prefix, const Options& resolved,
                                                 Unreported)
    : CodeConflictProblem(prefix, resolved)
{
    // The options must already be resolved: -1 and 0 are the unsettled values. The assertion
    // disappears when NDEBUG is defined.
    assert(resolved.inclusion_constraints != -1 && resolved.method != 0);
}

EncodingConflictChecker::~EncodingConflictChecker() = default;

LiteralVector EncodingConflictChecker::excitation_vector(uint32_t block, int32_t group)
{
    return encode_signal_range_excitation(model(), model().outputs_begin, model().dummies_begin,
                                          configurations()[block], group, POLARITY_BOTH);
}

// The returned literals are dropped; the calls matter for what they encode in the group. Derived
// checkers add the actual difference.
void EncodingConflictChecker::encode_all_items_difference(int32_t group)
{
    excitation_vector(0, group);
    excitation_vector(1, group);
}

int32_t EncodingConflictChecker::first_item_index()
{
    return static_cast<int32_t>(model().outputs_begin);
}

// The end is exclusive: with outputs_begin 3 and dummies_begin 7, the items are 3 to 6.
int32_t EncodingConflictChecker::end_item_index()
{
    return static_cast<int32_t>(model().dummies_begin);
}

void EncodingConflictChecker::encode_item_difference(int32_t group)
{
    encode_signal_code_constraints(*this, formula(), configurations()[0], configurations()[1],
                                   group);
}
