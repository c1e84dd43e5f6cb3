#pragma once
// The cost of a solution (the number of events of the configurations of
// all its blocks) as a bit vector of literals, least significant bit first.
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/literal_vector.h"
#include "encode/configuration_variables.h"

class SatFormula;
class PnPrefix;
class StgPrefix;
class PnMergedProcess;
class StgMergedProcess;

// Non-cut-off events (by index) that are pairwise in conflict: at most one
// of them is in any configuration.
struct EventGroup {
    uint32_t number = 0;
    std::vector<uint32_t> events;
};

// Every event of each group after the first has a causal predecessor in the
// group before it, so the used groups of a chain form a prefix of it.
struct GroupChain {
    std::vector<const EventGroup*> groups;
};

using EventGroupList = std::vector<std::unique_ptr<EventGroup>>;
using GroupChainList = std::vector<std::unique_ptr<GroupChain>>;

LiteralVector& encode_pn_prefix_cost(LiteralVector& out, const PnPrefix& prefix,
                                     std::vector<ConfigurationVariables>& blocks, int32_t group,
                                     int32_t polarity);
LiteralVector& encode_stg_prefix_cost(LiteralVector& out, const StgPrefix& prefix,
                                      std::vector<ConfigurationVariables>& blocks, int32_t group,
                                      int32_t polarity);
LiteralVector& encode_pn_merged_cost(LiteralVector& out, const PnMergedProcess& process,
                                     std::vector<ConfigurationVariables>& blocks, int32_t group,
                                     int32_t polarity);
LiteralVector& encode_stg_merged_cost(LiteralVector& out, const StgMergedProcess& process,
                                      std::vector<ConfigurationVariables>& blocks, int32_t group,
                                      int32_t polarity);

EventGroupList group_pn_prefix_events(const PnPrefix& prefix);
EventGroupList group_stg_prefix_events(const StgPrefix& prefix);
// Needs the immediate predecessors of each grouped event (by index), as the
// grouping used them.
GroupChainList chain_event_groups(const EventGroupList& groups,
                                  const std::vector<std::vector<uint32_t>>& predecessors);
// One literal per group, by group number.
LiteralVector group_literals(ConfigurationVariables& block, const EventGroupList& groups,
                             int32_t group, int32_t polarity);
// One number per chain: the count of true group literals along it.
std::vector<LiteralVector> chain_count_bits(SatFormula& formula, const LiteralVector& literals,
                                            const GroupChainList& chains, int32_t group,
                                            int32_t polarity);
LiteralVector merged_cost_literals(const PnMergedProcess& process,
                                   std::vector<ConfigurationVariables>& blocks, int32_t group,
                                   int32_t polarity);
LiteralVector merged_cost_literals(const StgMergedProcess& process,
                                   std::vector<ConfigurationVariables>& blocks, int32_t group,
                                   int32_t polarity);
void destroy_event_groups(EventGroupList& groups);
void destroy_group_chains(GroupChainList& chains);
