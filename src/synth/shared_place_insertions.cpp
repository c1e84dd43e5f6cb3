// Insertions of the new signal before a transition on preset places that
// the transition shares with other transitions. A level signal read
// through a choice (a data bit whose value place is consumed both by the
// output it enables and by the bit's own next change) leaves no private
// place in front of the output for a sub-function that joins the bit with
// a request; such a sub-function can rise only on the shared places.
//
// Taking over the places S of t's preset is offered when no other consumer
// u of a place of S is ever enabled while every place of S is marked. Then,
// from the first marking with S marked, t is the only transition that can
// consume from S, so the new transition placed between S and t only delays
// t, as an insertion on private places does: no choice is taken away from
// u, and none is made earlier. The -T loop offers them once a run over
// the private places alone would fail.
#include <algorithm>

#include "encode/deadlock_encoding.h"
#include "encode/prefix_encoding.h"
#include "model/conditions_by_place.h"
#include "model/node_array.h"
#include "model/stg_transition_utils.h"
#include "resolve/subset_enumerator.h"
#include "synth/decomposition_task_base.h"
#include "synth/gate_literal.h"
#include "synth/synthesis_task.h"

namespace {

using PlaceList = std::vector<StgPlace*>;

// Presets past this size are not enumerated: their subsets double with
// every place.
constexpr uint32_t kMaxEnumeratedPreset = 8;

}  // namespace

// Is some reachable marking marking every place of the list? A set of
// places is marked together in a reachable marking exactly when some
// configuration of the complete prefix ends with all of them marked.
bool DecompositionTaskBase::places_marked_together(const std::vector<const StgPlace*>& places)
{
    ConfigurationVariables& block = configurations()[0];
    const int32_t group = formula().question_group();
    for (const StgPlace* p : places) {
        const Literal marked = encode_stg_place_marked(p, conditions_by_place_[p->index], block,
                                                       group, POLARITY_POSITIVE);
        assert_literal(formula(), marked, group);
    }
    // A solve that gives no answer cannot rule the marking out.
    const bool marked = formula().solve_unreported() != SAT_RESULT_UNSAT;
    formula().renew_question_group();
    restore_literal_tables(block, shared_place_tables_);
    return marked;
}

const std::vector<SignalInsertion>& DecompositionTaskBase::shared_place_insertions()
{
    if (shared_place_insertions_computed_)
        return shared_place_insertions_;
    shared_place_insertions_computed_ = true;
    shared_place_insertions_.clear();
    const StgPrefix& prefix = model();
    const BitVector dead = transitions_without_events(prefix);
    bool prepared = false;
    for (StgTransition* t : prefix.transitions) {
        if (dead.test(t->index) || is_input_or_dummy_to_input(t))
            continue;
        const PlaceList preset(t->preset.begin(), t->preset.end());
        if (preset.size() > kMaxEnumeratedPreset ||
            std::none_of(preset.begin(), preset.end(),
                         [](const StgPlace* p) { return p->postset.size > 1; }))
            continue;
        if (!prepared) {
            reset_first_block();
            conditions_by_place_ = stg_conditions_by_place(prefix, false);
            shared_place_tables_ = configurations()[0].slot_tables;
            prepared = true;
        }
        SubsetEnumerator<PlaceList> subsets(preset);
        while (subsets.next()) {
            const PlaceList places = subsets.members();
            std::vector<const StgTransition*> others;
            for (const StgPlace* p : places)
                for (const StgTransition* u : p->postset)
                    if (u != t)
                        others.push_back(u);
            if (others.empty())
                continue;  // private places: the base offers these
            std::sort(others.begin(), others.end(), node_index_less<StgTransition>);
            others.erase(std::unique(others.begin(), others.end()), others.end());
            bool exclusive = true;
            for (const StgTransition* u : others) {
                std::vector<const StgPlace*> together(places.begin(), places.end());
                together.insert(together.end(), u->preset.begin(), u->preset.end());
                if (places_marked_together(together)) {
                    exclusive = false;
                    break;
                }
            }
            if (exclusive)
                shared_place_insertions_.push_back(SignalInsertion::before(t, places));
        }
    }
    return shared_place_insertions_;
}
