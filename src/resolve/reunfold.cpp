/*
 * Applies a concurrency reduction by adding one place to the STG and unfolding the edited net from
 * scratch. The new prefix is built beside the old one and then moved over it.
 */
#include "resolve/reunfold.h"

#include "model/implicit_place.h"
#include "model/stg_check.h"
#include "resolve/prefix_edit.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "unfold/dummy_chain_unfolding.h"
#include "unfold/prefix_unfolder.h"

std::string reduction_place_name(const ConcurrencyReduction& reduction)
{
    if (reduction.sources.size() == 1)
        return implicit_place_name(reduction.sources[0]->name, reduction.target->name);
    // Also the name when there are no sources.
    return "CR";
}

StgPlace* add_reduction_place(const ConcurrencyReduction& reduction, StgNet& net)
{
    StgPlace* place = add_place_to_stg(net, reduction_place_name(reduction));
    place->tokens = reduction.marked ? 1 : 0;
    for (StgTransition* u : reduction.sources) {
        // The transitions already have other places, hence the sorted insert; the new place's
        // preset simply takes over the order of the sources.
        insert_sorted(u->postset, place);
        place->preset.append(u);
    }
    place->postset.append(reduction.target);
    insert_sorted(reduction.target->preset, place);
    return place;
}

bool reunfold_after_concurrency_reduction(const ConcurrencyReduction& reduction, StgPrefix& prefix,
                                          const UnfolderOptions& options)
{
    // Must precede the unfolder, which works on the edited net. The reduction is not read after
    // this.
    add_reduction_place(reduction, prefix);
    print_verbose(2, "\n re-unfolding the STG");
    StgPrefix fresh;
    {
        PrefixUnfolder unfolder(prefix, options);
        unfolder.run();
        // Null means the first unfolding stands.
        std::unique_ptr<PrefixUnfolder> again = unfold_keeping_dummy_chains(unfolder, options);
        PrefixUnfolder& used = again ? *again : unfolder;
        used.warn_no_non_cutoff_events();
        fresh = used.take_prefix();
    }
    // The old conditions, events and nodes go with the old content.
    prefix = std::move(fresh);
    // The prefix has already been replaced here, so false does not mean it is unchanged.
    if (run_stopped())
        return false;
    return check_stg(prefix);
}
