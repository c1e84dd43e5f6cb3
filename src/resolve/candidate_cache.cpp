#include <algorithm>
#include <memory>

#include "resolve/candidate_insertions.h"
#include "resolve/insertion_relations.h"
#include "resolve/resolution_task_base.h"
#include "resolve/step_clock.h"
#include "runtime/options.h"

const std::vector<SignalInsertion*>& ResolutionTaskBase::candidate_insertions()
{
    if (candidate_insertions_cache)
        return *candidate_insertions_cache;
    StepClock clock(STEP_CANDIDATES);
    const uint32_t mode = static_cast<uint32_t>(options().concurrent_insertions) & 0xffu;
    const std::vector<SignalInsertion> sequential = count_valid_insertions(model, mode);
    const std::vector<SignalInsertion> general = general_insertions();
    candidate_insertion_records.clear();
    candidate_insertion_records.reserve(sequential.size() + general.size());
    // The task owns its copies; every record is also a key of the instance
    // map, registered without instances.
    for (const auto* records : {&sequential, &general})
        for (const SignalInsertion& r : *records) {
            register_insertion(r);
            candidate_insertion_records.push_back(std::make_unique<SignalInsertion>(r));
        }
    std::sort(
        candidate_insertion_records.begin(), candidate_insertion_records.end(),
        [](const std::unique_ptr<SignalInsertion>& a, const std::unique_ptr<SignalInsertion>& b) {
            return transformation_ptr_less(a.get(), b.get());
        });
    list_candidate_records();
    return *candidate_insertions_cache;
}

void ResolutionTaskBase::list_candidate_records()
{
    if (!candidate_insertions_cache)
        candidate_insertions_cache = std::make_unique<std::vector<SignalInsertion*>>();
    std::vector<SignalInsertion*>& list = *candidate_insertions_cache;
    list.clear();
    list.reserve(candidate_insertion_records.size());
    for (const std::unique_ptr<SignalInsertion>& r : candidate_insertion_records)
        list.push_back(r.get());
}
