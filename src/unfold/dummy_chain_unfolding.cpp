/*
 * Repeats an unfolding with dummy chains kept, under an event limit, and hands back the result
 * only if it finished within the limit and without an error.
 */
#include "unfold/dummy_chain_unfolding.h"

#include <algorithm>

#include "runtime/exit_status.h"

namespace {

// Stops adding events once the prefix has more than `bound`.
class BoundedUnfolder : public PrefixUnfolder {
public:
    BoundedUnfolder(const StgNet& net, const UnfolderOptions& options, size_t bound)
        : PrefixUnfolder(net, options), bound_(bound)
    {
    }
    bool stop_requested() override
    {
        // Once set, the flag stays set, so `stopped` still tells after the run that the limit was
        // passed.
        stopped_ = stopped_ || events().size() > bound_;
        return stopped_;
    }
    bool stopped() const { return stopped_; }

private:
    size_t bound_;
    bool stopped_ = false;
};

}  // namespace

std::unique_ptr<PrefixUnfolder> unfold_keeping_dummy_chains(const PrefixUnfolder& first,
                                                            UnfolderOptions options)
{
    if (options.dummy_cutoffs != 0 || options.keep_dummy_chains != 0 || options.no_cutoffs != 0 ||
        raise_exit_status(0) >= STATUS_ERROR || !first.hides_states_after_dummies())
        return nullptr;
    options.keep_dummy_chains = 1;
    const size_t events = first.events().size();
    // A first prefix of 100 events allows 1100, one of 1000 allows 4000.
    auto again = std::make_unique<BoundedUnfolder>(first.stg(), options,
                                                   std::max(4 * events, events + 1000));
    again->run();
    if (again->stopped() || raise_exit_status(0) >= STATUS_ERROR)
        return nullptr;
    return again;
}
