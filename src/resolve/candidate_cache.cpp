/*
 * Holds candidate insertions as owned records with plain pointer lists on top, which list_all
 * rebuilds whenever the records change. The task fills the cache at the first call of
 * candidate_insertions and gets the stored list back until clear resets the computed mark.
 * Pointers taken from a list are valid only as long as their record, so clear, assign, merge and
 * drop_trailing_general also empty the useful list.
 */
#include "resolve/candidate_cache.h"

#include <algorithm>
#include <utility>

#include "resolve/candidate_insertions.h"
#include "resolve/insertion_relations.h"
#include "resolve/resolution_task_base.h"
#include "resolve/step_clock.h"
#include "runtime/options.h"

void CandidateCache::assign(std::vector<std::unique_ptr<SignalInsertion>> records)
{
    records_ = std::move(records);
    list_all();
}

void CandidateCache::merge(const std::vector<SignalInsertion>& more)
{
    // The copies are not registered in the task's instance map here, and list_all marks the cache
    // computed even if it was empty before.
    for (const SignalInsertion& r : more)
        records_.push_back(std::make_unique<SignalInsertion>(r));
    std::sort(
        records_.begin(), records_.end(),
        [](const std::unique_ptr<SignalInsertion>& a, const std::unique_ptr<SignalInsertion>& b) {
            return SignalInsertion::less(*a, *b);
        });
    // Erasing duplicates needs equal records side by side, which the sort provides. Either of two
    // equal records may be the one that survives, so older pointers must not be kept across a
    // merge.
    records_.erase(std::unique(records_.begin(), records_.end(),
                               [](const std::unique_ptr<SignalInsertion>& a,
                                  const std::unique_ptr<SignalInsertion>& b) { return *a == *b; }),
                   records_.end());
    list_all();
}

void CandidateCache::drop_trailing_general()
{
    // Stops at the first record of another kind; a general insertion further forward would stay.
    while (!records_.empty() && records_.back()->kind == INSERT_GENERAL)
        records_.pop_back();
    list_all();
}

void CandidateCache::clear()
{
    records_.clear();
    all_.clear();
    useful_.clear();
    view_ = View::kAll;
    computed_ = false;
}

void CandidateCache::list_all()
{
    computed_ = true;
    view_ = View::kAll;
    useful_.clear();
    all_.clear();
    all_.reserve(records_.size());
    for (const std::unique_ptr<SignalInsertion>& r : records_)
        all_.push_back(r.get());
}

const std::vector<SignalInsertion*>& ResolutionTaskBase::candidate_insertions()
{
    if (candidates_.computed())
        return candidates_.listed();
    StepClock clock(step_times(), STEP_CANDIDATES);
    // Only the low byte is passed on: 0 yields no concurrent insertions, 1 restricts their sources
    // to nearby transitions, and other values admit sources from the whole net.
    const uint32_t mode = static_cast<uint32_t>(options().concurrent_insertions) & 0xffu;
    const std::vector<SignalInsertion> sequential = count_valid_insertions(model(), mode);
    const std::vector<SignalInsertion> general = general_insertions();
    std::vector<std::unique_ptr<SignalInsertion>> records;
    records.reserve(sequential.size() + general.size());
    // The task owns its copies; every record is also a key of the instance
    // map, registered without instances.
    for (const auto* list : {&sequential, &general})
        for (const SignalInsertion& r : *list) {
            register_insertion(r);
            records.push_back(std::make_unique<SignalInsertion>(r));
        }
    std::sort(
        records.begin(), records.end(),
        [](const std::unique_ptr<SignalInsertion>& a, const std::unique_ptr<SignalInsertion>& b) {
            return transformation_ptr_less(a.get(), b.get());
        });
    // The cache keeps this order as it is, so it also fixes the positions of the candidates in the
    // list.
    candidates_.assign(std::move(records));
    return candidates_.listed();
}

void ResolutionTaskBase::merge_candidates(const std::vector<SignalInsertion>& more)
{
    candidates_.merge(more);
}

void ResolutionTaskBase::show_candidates(CandidateCache::View view)
{
    candidates_.show(view);
    // The literals belong to the list shown before, so they are dropped with the switch.
    candidate_literals_.clear();
}

void ResolutionTaskBase::set_useful_candidates(std::vector<SignalInsertion*> useful)
{
    candidates_.set_useful(std::move(useful));
}

std::vector<SignalInsertion> ResolutionTaskBase::registered_general_insertions(
    const std::vector<StgTransition*>& sources) const
{
    return instances_.registered_general_insertions(sources);
}
