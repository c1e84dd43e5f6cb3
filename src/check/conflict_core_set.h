#pragma once
// The set of conflict cores found by a code-conflict enumeration, with the
// exclusion constraint that keeps later models from giving a core again.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "boolean/literal_slot.h"
#include "boolean/literal_vector.h"
#include "check/conflict_core.h"

class SatFormula;
struct ConfigurationVariables;

// Cores keyed by their event vector, iterated in insertion order so that
// the reported solutions do not depend on hashing.
class ConflictCoreSet {
public:
    const ConflictCore* find(const EventSet& difference) const;
    bool contains(const EventSet& difference) const { return find(difference) != nullptr; }
    // Takes the core unless one with its event vector is held.
    const ConflictCore* insert(ConflictCore core);
    void erase(const ConflictCore* core);
    void clear();
    size_t size() const { return cores_.size(); }
    bool empty() const { return cores_.empty(); }
    auto begin() const { return cores_.begin(); }
    auto end() const { return cores_.end(); }

private:
    struct KeyHash {
        size_t operator()(const std::vector<uint32_t>& ids) const { return hash_id_vector(ids); }
    };
    std::vector<std::unique_ptr<ConflictCore>> cores_;
    std::unordered_map<std::vector<uint32_t>, ConflictCore*, KeyHash> index_{8};
};

// The core of a pair of traces: the shorter is the first set (trace b on
// equal lengths). The traces are sorted by event index first.
ConflictCore make_conflict_core(EventSet a, EventSet b);

// Adds the core unless held: cores it makes composite are dropped, it is
// dropped itself (its accepted parts taken instead) when composite, and
// each newly kept core gets its exclusion constraint in the group.
void add_conflict_core(const ConflictCore& core, ConflictCoreSet& cores,
                       std::vector<LiteralSlot>& event_difference_slots,
                       ConfigurationVariables& block0, ConfigurationVariables& block1,
                       int32_t group, const CoreAcceptance& accept);
// Empties the set and adds every core again (for a freshly built formula).
void readd_conflict_cores(ConflictCoreSet& cores, std::vector<LiteralSlot>& event_difference_slots,
                          ConfigurationVariables& block0, ConfigurationVariables& block1,
                          int32_t group, const CoreAcceptance& accept);
void encode_core_exclusion(const ConflictCore& core,
                           std::vector<LiteralSlot>& event_difference_slots,
                           ConfigurationVariables& block0, ConfigurationVariables& block1,
                           int32_t group);

// Producers of the event's preset conditions lying in neither set.
void collect_preset_producers(const StgEvent* event, const EventSet& d1, const EventSet& d2,
                              EventSet& out);
// Non-cut-off consumers of the event's postset conditions not in the set.
void collect_following_events(const StgEvent* event, const EventSet& d, EventSet& out);
// Appends the signal-value literals the block already holds for the signals
// first to last - 1 (none are made here).
void append_signal_value_literals(uint32_t first, uint32_t last, LiteralVector& out,
                                  const ConfigurationVariables& block);
bool core_differs(const ConflictCore& a, const ConflictCore& b);
bool id_vector_equal(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
