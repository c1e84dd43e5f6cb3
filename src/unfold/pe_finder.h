#pragma once
#include <cstdint>
#include <vector>

#include "unfold/adequate_order.h"
#include "unfold/concurrency_relation.h"
#include "unfold/cutoff_table.h"
#include "unfold/prefix_walker.h"
#include "unfold/search_tree.h"

// What the finders read of the unfolder (all owned by it).
struct FinderContext {
    const UnfoldNet& net;
    const std::vector<UnfoldEvent*>& events;
    const std::vector<UnfoldCondition*>& conditions;
    const std::vector<std::vector<uint32_t>>& conditions_by_place;
    const std::vector<UnfoldEvent*>& batch;
    const std::vector<uint32_t>& item_starts;  // PHASE_EXTENSIONS items in the batch
    const std::vector<uint32_t>& item_sizes;
    const std::vector<SearchTree>& search_trees;
    ConcurrencyRelation* const& concurrency_relation;  // null once abandoned
    CutoffTable& cutoff_table;
    BumpStorage& records;           // candidates and their postsets
    const FlatPrefix& flat_prefix;  // the walkers' copy, kept up to date by the unfolder
};

// Finds possible extensions for one worker and files them in buckets by the
// size of their local configuration, testing each for being a cut-off.
class PeFinder {
public:
    PeFinder(const FinderContext& context, const StgAdequateOrder& order);
    virtual ~PeFinder();

    // Searches the extensions of one PHASE_EXTENSIONS item: a group of the
    // batch or a piece of one.
    virtual void find_extensions(uint32_t item);
    virtual void insert_candidate(UnfoldEvent* e);
    // Candidates of every transition in [first, end) whose preset lies on
    // the conditions, given by place (null where a place has none).
    void extensions_on_places(const std::vector<UnfoldCondition*>& on_place, uint32_t first,
                              uint32_t end);

    // Size of the lowest non-empty bucket, kNoIndex when all are empty.
    uint32_t lowest_bucket();
    void take_bucket(std::vector<UnfoldEvent*>& out);
    void reset_buckets();

    StgAdequateOrder order;
    uint32_t candidates_filed = 0;

private:
    const FinderContext& ctx_;
    PrefixWalker walker_;
    ConfigurationScratch scratch_;
    Configuration lc_;
    const UnfoldEvent* generating_ = nullptr;
    uint32_t index_bound_ = 0;
    const RelationRow* generating_row_ = nullptr;
    std::vector<UnfoldCondition*> chosen_;
    std::vector<uint8_t> chosen_places_;
    std::vector<uint8_t> preset_marks_;
    std::vector<std::vector<UnfoldEvent*>> buckets_;
    uint32_t cursor_ = 0;

    static void build_configuration(void* finder);
    void make_candidate(uint32_t t);
    bool relation_usable(const UnfoldCondition* c) const;
    void relation_search(const SearchTreeNode& node);
    void relation_search_places(const SearchTreeNode& node, size_t left);
    bool relation_node_feasible(const SearchTreeNode& node) const;
    void walker_find(uint32_t start, uint32_t size);
    void walker_search(const UnfoldEvent* x, const SearchTreeNode& node);
    void walker_search_places(const SearchTreeNode& node, size_t left);
    bool walker_node_feasible(const SearchTreeNode& node) const;
    void include_past(const UnfoldEvent* x);
    void retract_past(const UnfoldEvent* x);
    void exclude_condition(const UnfoldCondition* c);
    void retract_condition(const UnfoldCondition* c);
};
