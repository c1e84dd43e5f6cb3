#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/configuration.h"
#include "unfold/concurrency_relation.h"
#include "unfold/unfold_net.h"
#include "unfold/unfold_records.h"

class PrefixWalker;

using Configuration = std::vector<const UnfoldEvent*>;

// Per-thread scratch for local configurations and states. Prefix events are
// marked by index in a stamp array; a candidate (index kNoIndex) can only be
// the event the configuration is built from.
class ConfigurationScratch {
public:
    explicit ConfigurationScratch(const UnfoldNet& net);
    // A scratch for `local_configuration` and `in_last` only: without the
    // tables by place and signal the rest needs.
    struct ConfigurationsOnly {};
    ConfigurationScratch(const UnfoldNet& net, ConfigurationsOnly);

    // [e]: e first, then its causal past in no particular order. Marks the
    // members so that `in_last` answers membership until the next call.
    void local_configuration(const UnfoldEvent* e, Configuration& out);
    bool in_last(const UnfoldEvent* x) const
    {
        return x->index != kNoIndex && x->index < stamps_.size() && stamps_[x->index] == stamp_;
    }

    // Fills e's depth, latest producer, local size, dummy count and the state
    // of [e], given [e] from `local_configuration`. Two conditions of one
    // place in the cut end the program with the unsafe-net error.
    void fill_candidate_data(UnfoldEvent* e, const Configuration& lc);

    // State of the empty configuration.
    UnfoldState initial_state();
    // Where the states filled in from now on keep their lists (the heap
    // when null).
    void set_state_storage(BumpStorage* storage) { state_storage_ = storage; }

    // The candidates found from one prefix event g all hold [g], so their
    // data is worked out from g's and from the events of [c] outside [g]:
    // set_base(g) once, then fill_from_base(c) per candidate. It returns
    // false, changing nothing, when c does not consume from g or when its
    // state is unsafe; the caller then takes the full way above. With g's
    // row of the concurrency relation the events outside [g] are told by
    // their postset conditions alone.
    void set_base(const UnfoldEvent* g, const RelationRow* row = nullptr);
    // After set_base(g) in the walker search: [g]'s events are those the
    // walker marks included at a level from 1 to `level`, and every event
    // outside [g] that a candidate's past holds carries another mark.
    void set_base_walker(const PrefixWalker* walker, int16_t level);
    void clear_base();
    bool fill_from_base(UnfoldEvent* c);
    // [c] after fill_from_base: c and its events outside [g], then [g]
    // (walked on the first call for a base).
    void base_configuration(Configuration& out);

private:
    BumpStorage* state_storage_ = nullptr;
    const UnfoldNet& net_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
    std::vector<const UnfoldEvent*> stack_;
    std::vector<int32_t> place_count_;
    std::vector<uint32_t> touched_;
    std::vector<uint8_t> initially_marked_;
    std::vector<uint8_t> signal_parity_;
    std::vector<uint32_t> toggled_;
    // Base of set_base: g, its state's places and signals flagged; [g]
    // once a comparison needs it.
    const UnfoldEvent* base_ = nullptr;
    const UnfoldEvent* pending_base_ = nullptr;
    const RelationRow* base_row_ = nullptr;
    const PrefixWalker* base_walker_ = nullptr;
    int16_t base_level_ = 0;
    Configuration base_lc_;
    bool base_lc_built_ = false;
    Configuration extra_;
    // Walk of collect_extra: the side each stamped event was reached from,
    // and the events still to take, as a heap by index.
    static constexpr uint8_t kSideBase = 1, kSideExtra = 2;
    std::vector<uint8_t> sides_;
    std::vector<const UnfoldEvent*> heap_;
    std::vector<uint8_t> base_place_diff_;
    std::vector<uint8_t> base_signal_diff_;
    std::vector<uint32_t> entered_, left_, code_entered_, code_left_;
    // The state's lists of fill_candidate_data and fill_from_base, and the
    // lists of the base's state.
    std::vector<uint32_t> marking_ids_, code_ids_, base_marking_, base_code_;
    void store_state(UnfoldState& s) const;
    uint32_t accumulate_changes(std::span<const UnfoldEvent* const> events);
    void mark_base(bool on);
    void build_base();
    void next_stamp();
    template <class Take>
    void walk_producers(const UnfoldEvent* start, const UnfoldEvent* skip, Configuration& out,
                        const Take& take);
    void collect_extra(const UnfoldEvent* c, const UnfoldEvent* g);
    void collect_extra_by_row(const UnfoldEvent* c, const UnfoldEvent* g);
    void collect_extra_by_walker(const UnfoldEvent* c, const UnfoldEvent* g);
};

// The FNV-1a / 0x9e3779b9 hash of an id list, last id first (12345 when empty).
uint32_t hash_marking_ids(const std::vector<uint32_t>& ids);
uint32_t hash_state_lists(const std::vector<uint32_t>& marking, const std::vector<uint32_t>& code);
uint32_t hash_configuration_state(const UnfoldState& s);

// Transition names of the events, in the given order, joined by ", ".
std::string format_event_labels(const UnfoldNet& net, const Configuration& events);
// Sorts a configuration by event index (unsigned; a candidate comes last).
void sort_by_index(Configuration& c);
