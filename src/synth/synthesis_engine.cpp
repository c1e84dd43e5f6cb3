// One alternative per candidate support: collect the ON and OFF codes,
// minimise both polarities and keep the one with fewer literals.
#include <algorithm>
#include <string>
#include <utility>

#include "logic/cover_expression.h"
#include "logic/cover_operations.h"
#include "logic/exact_cover_solver.h"
#include "logic/logic_expr.h"
#include "runtime/exit_status.h"
#include "synth/synthesis_task.h"

namespace {

CubeList minimise(SynthesisType type, const CubeList& on, const CubeList& off,
                  const std::vector<CubePair>& pairs)
{
    // Only the standard-C solver takes the pairs; for the other types they have no effect on the
    // cover.
    if (type == SynthesisType::kStandardC) {
        ExactCoverSolver solver(on, off, pairs);
        return solver.solve();
    }
    return cover_minimise(on, off);
}

}  // namespace

// Exchanges the two sides of each pair in place, so a second call restores the list.
void swap_cube_pairs(std::vector<CubePair>& pairs)
{
    for (CubePair& pair : pairs)
        std::swap(pair.first, pair.second);
}

std::vector<SynthesisAlternative> SynthesisTask::synthesise_alternatives(const CubeList& supports)
{
    std::vector<SynthesisAlternative> alternatives;
    const SynthesisType type = synthesis_type();
    for (const TernaryVector& cube : supports.cubes) {
        // The collectors work on these members, so codes and pairs of the previous support must be
        // gone before the next one is collected.
        constraint_pairs_.clear();
        on_cover_.cubes.clear();
        off_cover_.cubes.clear();
        // Each support is the triggers plus the signals at which the cube holds 1. With triggers 2
        // and 5 and a 1 at position 3, the support is 2, 3, 5 and the context names signal 3
        // alone.
        std::vector<Signal*> support = current_triggers();
        SynthesisAlternative alternative;
        for (uint32_t i = 0; i < cube.variable_count(); ++i) {
            if (cube.get(i) == 1) {
                support.push_back(model().signals[i]);
                alternative.context.push_back(model().signals[i]->name);
            }
        }
        auto by_index = [](const Signal* a, const Signal* b) { return a->index < b->index; };
        // The binary search below needs this order, and the names given to the expressions are
        // read from the same sorted list, so support, covers and names agree on what position j
        // means.
        std::sort(support.begin(), support.end(), by_index);
        const uint32_t n = static_cast<uint32_t>(support.size());
        // Four empty covers as wide as the support; only the region case below replaces them.
        alternative.covers = CoverQuad(CubeList(n), CubeList(n), CubeList(n), CubeList(n));
        alternative.self_dependent = std::binary_search(support.begin(), support.end(),
                                                        model().signals[current_signal_], by_index);
        on_cover_ = CubeList(n);
        off_cover_ = CubeList(n);
        switch (type) {
            case SynthesisType::kComplexGate:
                collect_next_state_sets(support);
                break;
            case SynthesisType::kComplexGateRegions: {
                CoverQuad regions = collect_region_covers(support);
                alternative.covers.swap(regions);
                break;
            }
            case SynthesisType::kGeneralisedC:
                collect_gc_sets(support);
                break;
            case SynthesisType::kStandardC:
                collect_standard_c_sets(support);
                break;
        }
        // A stopped run may have left the codes incomplete, so nothing is minimised from them, and
        // the alternatives finished for earlier supports are dropped too.
        if (run_stopped())
            return {};
        collected_codes_ += on_cover_.size() + off_cover_.size();
        // The second minimisation exchanges the roles of ON and OFF, and the pairs must be turned
        // round with them so that each first member still belongs to the side being covered. The
        // second swap puts the pairs back in ON, OFF order.
        CubeList positive = minimise(type, on_cover_, off_cover_, constraint_pairs_);
        swap_cube_pairs(constraint_pairs_);
        CubeList negative = minimise(type, off_cover_, on_cover_, constraint_pairs_);
        swap_cube_pairs(constraint_pairs_);
        std::vector<std::string> names;
        for (const Signal* signal : support)
            names.push_back(signal->name);
        LogicExpr e1 = cover_to_expression(positive, &names, false);
        LogicExpr e0 = cover_to_expression(negative, &names, true);
        const uint32_t c1 = expr_literal_count(e1);
        const uint32_t c0 = expr_literal_count(e0);
        // The comparison is made on the literals of the finished expressions, not on cube counts.
        // A tie keeps the positive form: 4 against 4 takes e1, 5 against 4 takes e0.
        if (c1 <= c0) {
            alternative.equation = std::move(e1);
            alternative.cost = c1;
        } else {
            alternative.equation = std::move(e0);
            alternative.cost = c0;
        }
        // Alternatives stay in the order of the supports; no sorting by cost happens here.
        alternatives.push_back(std::move(alternative));
    }
    return alternatives;
}
