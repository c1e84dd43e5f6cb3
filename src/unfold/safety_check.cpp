// The check, after the unfolding, that no two concurrent conditions of the
// prefix lie on one place (an unsafe net the adequate order did not see).
#include <algorithm>

#include "unfold/fatal_report.h"
#include "unfold/prefix_unfolder.h"

namespace {

[[noreturn]] void report_pair(const UnfoldNet& net, const UnfoldCondition* c,
                              const UnfoldCondition* d) {
    ConfigurationScratch scratch(net);
    Configuration trace, part;
    if (c->producer != nullptr) scratch.local_configuration(c->producer, trace);
    if (d->producer != nullptr) scratch.local_configuration(d->producer, part);
    trace.insert(trace.end(), part.begin(), part.end());
    std::sort(trace.begin(), trace.end());
    trace.erase(std::unique(trace.begin(), trace.end()), trace.end());
    sort_by_index(trace);
    report_fatal_and_exit(not_safe_message(net.places[c->place].name,
                                           format_event_labels(net, trace)));
}

// True when condition c is in the causal past of the producer of d.
bool precedes(ConfigurationScratch& scratch, Configuration& lc, const UnfoldCondition* c,
              const UnfoldCondition* d) {
    if (d->producer == nullptr) return false;
    scratch.local_configuration(d->producer, lc);
    for (const UnfoldEvent* e : lc)
        if (std::find(e->preset.begin(), e->preset.end(), c) != e->preset.end()) return true;
    return false;
}

}  // namespace

// With the relation, pairs are single bit tests (the cut-off events get their
// rows first). Without it, every event's past is marked with the walker and
// the other conditions of its output places are inspected: that costs about
// one local configuration (with its conflicts) per event.
void PrefixUnfolder::check_concurrent_conditions() {
    std::vector<uint32_t> crowded(net_.places.size(), 0);
    bool any = false;
    for (uint32_t p = 0; p < net_.places.size(); ++p)
        if (conditions_by_place_[p].size() > 1) {
            crowded[p] = 1;
            any = true;
        }
    if (!any) return;
    if (concurrency_relation_ != nullptr &&
        concurrency_relation_->row_limit() >= events_.size()) {
        batch_.clear();
        for (UnfoldEvent* e : events_)
            if (e->is_cutoff()) batch_.push_back(e);
        if (!batch_.empty())
            run_phase(PHASE_CONCURRENCY_ROWS, static_cast<uint32_t>(batch_.size()));
        batch_.clear();
        for (uint32_t p = 0; p < net_.places.size(); ++p) {
            const std::vector<uint32_t>& list = conditions_by_place_[p];
            for (size_t i = 1; i < list.size(); ++i)
                for (size_t j = 0; j < i; ++j) {
                    const UnfoldCondition* c = conditions_[list[i]];
                    const UnfoldCondition* d = conditions_[list[j]];
                    if (concurrency_relation_->conditions_co(c, d)) report_pair(net_, c, d);
                }
        }
        return;
    }
    PrefixWalker walker(net_, events_, conditions_);
    ConfigurationScratch scratch(net_);
    Configuration lc;
    for (UnfoldEvent* x : events_) {
        bool relevant = false;
        for (const UnfoldCondition* c : x->postset)
            if (crowded[c->place]) relevant = true;
        if (!relevant) continue;
        walker.raise_stamp();
        UnfoldEvent* const* slot = &events_[x->index];
        walker.push_events(slot, slot + 1);
        walker.close_past();
        for (const UnfoldCondition* c : x->postset) {
            if (!crowded[c->place]) continue;
            for (uint32_t i : conditions_by_place_[c->place]) {
                const UnfoldCondition* d = conditions_[i];
                if (d == c || walker.condition_mark(d) != 0) continue;
                if (d->producer == x) continue;
                if (precedes(scratch, lc, c, d)) continue;
                report_pair(net_, c, d);
            }
        }
        walker.push_events(slot, slot + 1);
        walker.retract_marks();
        walker.lower_stamp();
    }
}
