// The check, after the unfolding, that no two concurrent conditions of the
// prefix lie on one place (an unsafe net the adequate order did not see).
#include <algorithm>

#include "runtime/messages.h"
#include "unfold/prefix_unfolder.h"

namespace {

[[noreturn]] void report_pair(const UnfoldNet& net, const UnfoldCondition* c,
                              const UnfoldCondition* d)
{
    ConfigurationScratch scratch(net);
    Configuration trace, part;
    if (c->producer != nullptr)
        scratch.local_configuration(c->producer, trace);
    if (d->producer != nullptr)
        scratch.local_configuration(d->producer, part);
    trace.insert(trace.end(), part.begin(), part.end());
    std::sort(trace.begin(), trace.end());
    trace.erase(std::unique(trace.begin(), trace.end()), trace.end());
    sort_by_index(trace);
    report_fatal_and_exit(
        not_safe_message(net.places[c->place].name, format_event_labels(net, trace)));
}

}  // namespace

// Uses the concurrency relation: for each condition produced by a non-cut-off
// event, the older conditions of its place are looked up in its producer's
// row, or the row's set bits are scanned when that is shorter; the cost is
// at most one row scan per condition. Without the relation (a prefix past
// `conc_rel_size` events) the check is skipped: marking the past and the
// conflicts of every event with the walker is quadratic in the prefix size.
// Conditions of cut-off events have no rows and are not checked.
void PrefixUnfolder::check_concurrent_conditions()
{
    if (concurrency_relation_ == nullptr)
        return;
    for (const UnfoldEvent* x : events_) {
        if (x->is_cutoff() || x->postset.empty())
            continue;
        const RelationRow* row = concurrency_relation_->row_of(x);
        if (row == nullptr)
            continue;
        for (const UnfoldCondition* c : x->postset) {
            const std::vector<uint32_t>& list = conditions_by_place_[c->place];
            if (list.size() < 2)
                continue;
            size_t words = row->bits / 32 + 1;
            if (list.size() <= words) {
                for (uint32_t i : list) {
                    if (i >= c->index)
                        break;
                    if (row->test(i))
                        report_pair(net_, c, conditions_[i]);
                }
                continue;
            }
            for (size_t w = 0; w < words; ++w) {
                uint32_t bits = row->word(static_cast<uint32_t>(w));
                while (bits != 0) {
                    uint32_t i = static_cast<uint32_t>(w * 32 + __builtin_ctz(bits));
                    bits &= bits - 1;
                    if (i >= c->index)
                        break;
                    if (conditions_[i]->place == c->place)
                        report_pair(net_, c, conditions_[i]);
                }
            }
        }
    }
}
