/*
 * Compares the sign of each output or internal event with the signs of its triggers and keeps one
 * example per signal and outcome: mixed signs, same sign or opposite sign. A single pass over the
 * prefix fills the three maps, and the later steps only read them. Those steps run in order of
 * rank: a signal found in no map is an error and ends the work, then a mixed example decides, and
 * only then a signal with both same-sign and opposite-sign examples.
 */
#include "check/normalcy_hypotheses.h"

#include <algorithm>

#include "encode/enabling_sets.h"
#include "runtime/messages.h"
#include "model/configuration.h"

namespace {

bool is_rising(const StgEvent* e)
{
    return e->sign == SIGN_PLUS;
}

bool is_local_signal(const Signal* s)
{
    return s->kind == SIGNAL_OUTPUT || s->kind == SIGNAL_INTERNAL;
}

// Keeps the example with the smaller local configuration (the old one on
// ties); [e] is only listed when it is kept. `local_size` is |[e]| capped at
// a bound no smaller than the size of the entry already there.
void offer_example(NormalcyExampleMap& map, uint32_t signal, StgEvent* e, size_t local_size,
                   std::vector<StgEvent*>& triggers)
{
    // `triggers` is moved from when the example is kept, so the caller must refill it before
    // reading it again. Against a kept size of 6, an event capped at 6 fails the strict test and
    // the old example stays.
    auto it = map.find(signal);
    if (it == map.end()) {
        map.emplace(signal, NormalcyExample{local_configuration(e), std::move(triggers)});
    } else if (local_size < it->second.local_configuration.size()) {
        it->second.local_configuration = local_configuration(e);
        it->second.triggers = std::move(triggers);
    }
}

bool is_dummy(const StgEvent* x)
{
    return event_is_dummy(x);
}

}  // namespace

std::string no_normalcy_hypothesis_message(const std::string& signal_name)
{
    return "cannot make a hyphothesis about the normalcy type of " + signal_name;
}

std::vector<StgEvent*> normalcy_triggers(StgEvent* e)
{
    std::vector<StgEvent*> required, excluded;
    collect_enabling_sets(e, is_dummy, required, excluded);
    return required;
}

void compute_normalcy_hypotheses(const StgPrefix& prefix, NormalcyHypotheses& h)
{
    EnablingWalk<StgEvent> walk;
    std::vector<StgEvent*> triggers, excluded;
    for (StgEvent* e : prefix.events) {
        const Signal* s = e->transition->signal;
        if (!is_local_signal(s))
            continue;
        walk.collect_sets(e, is_dummy, triggers, excluded);
        if (triggers.empty())
            continue;
        auto mixed = h.mixed_examples.find(s->index);
        bool differ = false;
        // Comparing neighbours is enough: if two triggers differ anywhere, some adjacent pair
        // differs too, as plus, plus, minus does at i = 2.
        for (size_t i = 1; i < triggers.size(); ++i)
            differ = differ || is_rising(triggers[i]) != is_rising(triggers[i - 1]);
        NormalcyExampleMap& map = differ ? h.mixed_examples
                                  : is_rising(triggers[0]) == is_rising(e)
                                      ? h.same_sign_examples
                                      : h.opposite_sign_examples;
        // |[e]| matters only against the examples already there: it is
        // counted up to the larger of their sizes.
        size_t bound = 0;
        if (mixed != h.mixed_examples.end())
            bound = mixed->second.local_configuration.size();
        auto kept = map.find(s->index);
        if (kept != map.end())
            bound = std::max(bound, kept->second.local_configuration.size());
        // With a mixed example of size 5 and a kept one of size 8, an event of size 12 is counted
        // as 8, which is still enough to reject it. A bound of 0 means no example exists yet, so
        // the event is kept without needing its size.
        const size_t local_size = bound == 0 ? 0 : walk.local_size_up_to(e, bound);
        if (mixed != h.mixed_examples.end() &&
            local_size >= mixed->second.local_configuration.size())
            continue;
        offer_example(map, s->index, e, local_size, triggers);
    }
    // On this error early_kind stays at no violation while violating_signal is set; a caller can
    // tell the failure from that pair.
    for (uint32_t i = prefix.outputs_begin; i < prefix.dummies_begin; ++i) {
        if (!h.mixed_examples.count(i) && !h.same_sign_examples.count(i) &&
            !h.opposite_sign_examples.count(i)) {
            report_error(no_normalcy_hypothesis_message(prefix.signals[i]->name));
            h.violating_signal = prefix.signals[i];
            return;
        }
    }
    if (!h.mixed_examples.empty()) {
        // The strict comparison over an ordered map gives ties to the lowest signal index: sizes
        // 7, 4, 4 pick the second entry.
        const NormalcyExampleMap::value_type* smallest = nullptr;
        for (const auto& entry : h.mixed_examples)
            if (smallest == nullptr || entry.second.local_configuration.size() <
                                           smallest->second.local_configuration.size())
                smallest = &entry;
        h.early_kind = NORMALCY_MIXED_TRIGGERS;
        h.violating_signal = prefix.signals[smallest->first];
        return;
    }
    // Both examples are needed to show the contradiction, so their sizes are added: 4 + 4 beats 3
    // + 6. A null violating_signal stands for no candidate yet, so it must be null on entry.
    size_t best = 0;
    for (uint32_t i = prefix.outputs_begin; i < prefix.dummies_begin; ++i) {
        auto same = h.same_sign_examples.find(i);
        auto opposite = h.opposite_sign_examples.find(i);
        if (same == h.same_sign_examples.end() || opposite == h.opposite_sign_examples.end())
            continue;
        size_t size =
            same->second.local_configuration.size() + opposite->second.local_configuration.size();
        if (h.violating_signal == nullptr || size < best) {
            best = size;
            h.violating_signal = prefix.signals[i];
            h.early_kind = NORMALCY_CONTRADICTIOUS_HYPOTHESES;
        }
    }
}
