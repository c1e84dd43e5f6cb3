#include <algorithm>

#include "resolve/candidate_insertions.h"
#include "resolve/insertion_relations.h"
#include "resolve/resolution_task_base.h"
#include "resolve/step_clock.h"
#include "runtime/option_keys.h"

const std::vector<SignalInsertion*>& ResolutionTaskBase::candidate_insertions()
{
    if (candidate_insertions_cache)
        return *candidate_insertions_cache;
    StepClock clock(STEP_CANDIDATES);
    const uint32_t mode = static_cast<uint32_t>(options.get(kOptConcurrentInsertions)) & 0xffu;
    const std::vector<SignalInsertion> sequential = count_valid_insertions(model, mode);
    const std::vector<SignalInsertion> general = general_insertions();
    auto cache = std::make_unique<std::vector<SignalInsertion*>>();
    cache->reserve(sequential.size() + general.size());
    // The cache owns its copies; every record is also a key of the instance
    // map, registered without instances.
    for (const auto* records : {&sequential, &general})
        for (const SignalInsertion& r : *records) {
            register_insertion(r);
            cache->push_back(new SignalInsertion(r));
        }
    std::sort(cache->begin(), cache->end(), transformation_ptr_less);
    candidate_insertions_cache = std::move(cache);
    return *candidate_insertions_cache;
}
