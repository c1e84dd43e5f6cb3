#pragma once
// The conflict cores that -R resolves: cores of the previous step carried
// over to the transformed prefix, then the CSC conflicts of the prefix and
// the USC check that keeps the valid ones.
#include <cstdint>
#include <vector>

#include "check/conflict_core.h"
#include "model/prefix.h"
#include "runtime/options.h"

// The variants of configuration c (sorted by index) for the signal s: c
// without its last event of s when nothing of c follows that event, else c
// extended by each enabled event of s, causally closed. None for a null s.
std::vector<EventSet> configuration_variants(const StgPrefix& prefix, const EventSet& c,
                                             const Signal* s);

// Every core whose two configurations (re-closed over the current prefix)
// still form a USC conflict is kept; otherwise the USC-conflicting pairs of
// their variants for s replace it.
std::vector<ConflictCore> carry_over_cores(const StgPrefix& prefix,
                                           const std::vector<ConflictCore>& cores, const Signal* s);

// The most CSC conflicts, and the most USC conflicts, that one core search
// enumerates.
inline constexpr uint32_t kCoreSearchLimit = 100;

// Replaces `cores` by the cores of the prefix: empty when no CSC conflict
// is left (USC-only conflicts alone are not resolved). `s` is the signal of
// the last applied insertion (null before the first).
void compute_encoding_cores(StgPrefix& prefix, const Options& options, const Signal* s,
                            std::vector<ConflictCore>& cores);
