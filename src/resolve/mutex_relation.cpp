/*
 * Fills mutex_relation_ with one vertex per candidate insertion and an edge between two that
 * clash. Trigger chains and the events around each instance are gathered first, then each
 * candidate is tested against the later ones. Tests on the STG itself come first; if they find
 * nothing, instances of the later candidate are checked against a configuration in which an
 * instance of the earlier one is pending. One walker holds that configuration's marks and must be
 * reset after each instance.
 */
#include "resolve/mutex_relation.h"

#include <algorithm>
#include <string>

#include "check/conflict_core.h"
#include "model/configuration.h"
#include "model/configuration_walker.h"
#include "model/stack_set.h"
#include "model/stg_transition_utils.h"
#include "resolve/instance_events.h"
#include "resolve/insertion_relations.h"
#include "resolve/resolution_task_base.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

std::vector<StgTransition*> dummy_trigger_chain(const SignalInsertion& insertion)
{
    TransitionList chain;
    for (StgTransition* t : insertion_visit_a(insertion))
        if (transition_is_dummy(t))
            chain.push_back(t);
    // feeding starts as a copy of chain, so joining the two can list a dummy twice; the sort
    // brings repeats together for unique. The joined list is filtered again, so the result holds
    // dummies only.
    TransitionList feeding = chain;
    add_dummy_predecessors(feeding);
    chain.insert(chain.end(), feeding.begin(), feeding.end());
    std::erase_if(chain, [](const StgTransition* t) { return !transition_is_dummy(t); });
    std::sort(chain.begin(), chain.end(), node_index_less<StgTransition>);
    chain.erase(std::unique(chain.begin(), chain.end()), chain.end());
    return chain;
}

bool feeds_any_transition(const SignalInsertion& insertion,
                          const std::vector<StgTransition*>& transitions)
{
    return std::any_of(transitions.begin(), transitions.end(),
                       [&](const StgTransition* y) { return insertion.feeds_transition(y); });
}

namespace {

bool share_preset_place(const StgTransition* x, const StgTransition* y)
{
    return sorted_nodes_intersect(x->preset.begin(), x->preset.end(), y->preset.begin(),
                                  y->preset.end());
}

// A dummy in both chains does not compete with itself. With {t3, t7} and {t7} only t3 against t7
// is tested, and one common preset place is enough.
bool chains_conflict(const TransitionList& a, const TransitionList& b)
{
    for (const StgTransition* x : a)
        for (const StgTransition* y : b)
            if (x != y && share_preset_place(x, y))
                return true;
    return false;
}

// The events around one instance, computed once per relation.
struct InstanceEvents {
    const InsertionInstance* instance;
    std::vector<StgEvent*> sources;
    std::vector<StgEvent*> targets;
};

}  // namespace

bool dummy_triggers_conflict(const SignalInsertion& a, const SignalInsertion& b)
{
    return chains_conflict(dummy_trigger_chain(a), dummy_trigger_chain(b));
}

void ResolutionTaskBase::build_mutex_relation()
{
    const std::vector<SignalInsertion*>& candidates = candidate_insertions();
    const uint32_t n = static_cast<uint32_t>(candidates.size());
    SccVertexList& vertices = mutex_relation_.vertices;
    vertices.clear();
    for (uint32_t i = 0; i < n; ++i)
        add_vertex(vertices, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));

    std::vector<TransitionList> chains;
    std::vector<std::vector<InstanceEvents>> around(n);
    for (uint32_t i = 0; i < n; ++i) {
        chains.push_back(dummy_trigger_chain(*candidates[i]));
        for (const InsertionInstance& q : insertion_instances(*candidates[i]))
            around[i].push_back(
                {&q, insertion_source_events(q), insertion_target_events(q, model())});
    }

    StackSet partners(n);
    ConfigurationWalker walker(model());
    // The sign of a mark carries the decision: positive is in the configuration, negative is ruled
    // out, 0 is open. The size is the level.
    auto excluded = [&](const StgEvent* e) { return walker.event_marks[e->index] < 0; };
    auto included = [&](const StgEvent* e) { return walker.event_marks[e->index] > 0; };
    for (uint32_t i = 0; i < n; ++i) {
        const SignalInsertion& a = *candidates[i];
        partners.clear();
        for (const InstanceEvents& q : around[i]) {
            const int16_t level = static_cast<int16_t>(walker.level());
            // The targets must not have occurred while q is pending, so they are ruled out before
            // any event is added. Only unmarked events are touched; their postsets give
            // exclude_future the conditions to go on from.
            for (StgEvent* e : q.targets)
                if (walker.event_marks[e->index] == 0) {
                    walker.event_marks[e->index] = static_cast<int16_t>(-level);
                    walker.push_conditions(e->postset);
                }
            walker.exclude_future();
            std::vector<StgEvent*> queued;
            switch (q.instance->kind) {
                case INSERT_BEFORE:
                    // Here the conditions must be filled and still unused, so their consumers are
                    // ruled out as well.
                    for (StgCondition* c : q.instance->conditions)
                        for (StgEvent* e : c->consumers)
                            if (walker.event_marks[e->index] == 0) {
                                walker.event_marks[e->index] = static_cast<int16_t>(-level);
                                walker.push_conditions(e->postset);
                            }
                    walker.exclude_future();
                    for (StgCondition* c : q.instance->conditions) {
                        // Handling a marked condition again would lower its place's count twice. A
                        // condition without a producer is initial and needs no event before it.
                        if (walker.condition_marks[c->index] > 0)
                            continue;
                        walker.condition_marks[c->index] = level;
                        --walker.counts[c->place->index];
                        if (c->producer != nullptr)
                            queued.push_back(c->producer);
                    }
                    break;
                case INSERT_AFTER:
                    queued.push_back(q.instance->base_event);
                    break;
                case INSERT_CONCURRENT:
                    if (q.instance->base_event != nullptr)
                        queued.push_back(q.instance->base_event);
                    break;
                case INSERT_GENERAL:
                    queued = q.instance->source_events;
                    break;
            }
            walker.push_events(queued.data(), queued.data() + queued.size());
            walker.close_past();
            // The relation is symmetric, so pairs are tested from the lower index only, and a
            // partner found through an earlier instance is not tested again.
            for (uint32_t j = i + 1; j < n; ++j) {
                if (partners.contains(j))
                    continue;
                const SignalInsertion& b = *candidates[j];
                bool partner =
                    !insertions_independent(a, b) || feeds_any_transition(a, chains[j]) ||
                    feeds_any_transition(b, chains[i]) || chains_conflict(chains[i], chains[j]);
                // r can be pending beside q when none of its sources is ruled out and none of its
                // targets has occurred. Open events pass both tests: sources marked 0 and 2 with a
                // target at 0 make j a partner, while a source at -1 rules r out. One fitting
                // instance settles the pair.
                for (size_t k = 0; !partner && k < around[j].size(); ++k) {
                    const InstanceEvents& r = around[j][k];
                    partner = std::none_of(r.sources.begin(), r.sources.end(), excluded) &&
                              std::none_of(r.targets.begin(), r.targets.end(), included);
                }
                if (partner)
                    partners.push(j);
            }
            walker.reset();
        }
        // Edges are added once per pair, after all instances of i, and stored at both ends.
        // Partners keep the order of discovery: if the first instance of candidate 0 finds 2 and
        // the second finds 1, its list reads 2, 1.
        for (uint32_t k = 0; k < partners.size; ++k) {
            SccVertex* w = vertices[partners.items[k]].get();
            vertices[i]->out_neighbours.push_back(w);
            w->out_neighbours.push_back(vertices[i].get());
        }
    }
    // Each edge is in two lists, hence the halving: one pair among three candidates prints |E|=1.
    print_verbose(4, [&] {
        size_t total = 0;
        for (const auto& v : vertices)
            total += v->out_neighbours.size();
        std::string text =
            format_message("\nMutex relation: |V|=%zu |E|=%zu:\n", vertices.size(), total / 2);
        text += format_message("%zu %zu\n", vertices.size(), total / 2);
        for (const auto& v : vertices) {
            std::string line = std::to_string(v->number) + ":";
            for (const SccVertex* w : v->out_neighbours) {
                line += ' ';
                line += std::to_string(w->number);
            }
            text += format_message("%s\n", line.c_str());
        }
        return text;
    });
}
