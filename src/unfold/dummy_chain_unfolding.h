#pragma once
#include <memory>

#include "unfold/prefix_unfolder.h"

// When the finished run of `first` cut an event off against a dummy event
// that does not stand for the states after it which the checks read, the
// STG is unfolded again with `keep_dummy_chains`, so that no cut-off hides
// such a state. Returns that unfolder, run, when its prefix stays within
// four times the first one's events (at least 1000 more); otherwise null,
// and the first prefix stands.
std::unique_ptr<PrefixUnfolder> unfold_keeping_dummy_chains(const PrefixUnfolder& first,
                                                            UnfolderOptions options);
