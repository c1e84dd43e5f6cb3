#pragma once
// Code-conflict questions over two configurations: equal codes, the
// optional inclusion relation, and the difference either over all items at
// once (method 1) or one instance per item in a renewed clause group
// (method 2, the default); enumeration goes through conflict cores.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "check/stg_code_problem.h"
#include "model/signal_chains.h"
#include "runtime/options.h"

inline constexpr const char* kConflictFreeMessage =
    "\nThe net is (dynamically) conflict-free: optimized method is used.";

// The tuning of the screen of method 2.
struct ItemScreenSettings {
    // The first neighbourhood of an item: the variables this many clause
    // steps from the item's own; it doubles while the search finds no
    // conflict there.
    uint32_t first_radius = 2;
    // The budget of a near search before the clauses of the neighbourhood
    // are solved alone: this many propagations and two per variable of the
    // neighbourhood.
    int64_t near_propagations = 1000;
};

class CodeConflictProblem : public StgCodeProblem {
public:
    // Resolves `inclusion_constraints` -1 (1 on a conflict-free prefix,
    // with the message, else 0) and makes `method` 0 into 2.
    CodeConflictProblem(StgPrefix& prefix, const Options& options);
    ~CodeConflictProblem() override;

    void emit_constraints(int32_t group) override;
    // Whether every encoding of the code relation warns that +l is not
    // valid here: inclusion constraints on a prefix with conflicts.
    bool relation_warns() const;
    bool solve_once() override;
    bool enumerate_all_solutions() override;
    bool min_cost_search() override;
    // Those of the screen's formula when the screen kept it.
    void print_solver_statistics(FILE* stream) override;

    // Added after those of StgCodeProblem.
    // Every non-dummy signal has the same value in C1 and C2.
    virtual void encode_code_equality(int32_t group);
    // The items [first, end) of method 2.
    virtual int32_t first_item_index() = 0;
    virtual int32_t end_item_index() = 0;
    // The difference of item current_item, in the per-item group.
    virtual void encode_item_difference(int32_t group) = 0;
    // Replaces the solution list by one solution per core of the set.
    virtual void solutions_from_cores() = 0;

    // The slot tables of every block, as kept after the permanent
    // constraints and given back after each renewal of the per-item group.
    using SlotSnapshot = std::vector<std::vector<std::vector<LiteralSlot>>>;
    SlotSnapshot snapshot_slot_tables() const;
    void restore_slot_tables(const SlotSnapshot& snapshot);
    // From the second item on: renews the per-item group (position 1) and
    // restores the snapshot. Returns the per-item group.
    int32_t begin_item_round(bool first_round, const SlotSnapshot& snapshot);
    // Starts the slot journals of the blocks right after the permanent
    // constraints of method 2.
    void start_item_rounds();
    // As above, giving back the slots of the start through the journals, so
    // that a round costs what the previous one wrote.
    int32_t begin_item_round(bool first_round);
    int32_t method() const { return options().method; }
    // The traces of a core to the solution: its smaller event set, then its
    // larger one.
    static void add_core_traces(Solution& solution, const ConflictCore& core);
    // The first output or internal signal whose literals of `table` are
    // both set and have different values in the two blocks in the last
    // model; nullptr when there is none.
    Signal* first_signal_differing_in(SlotTable table);

    // The signal chains and the per-signal events (cut-offs included) of
    // the prefix, made on first use and kept for every item.
    const SignalChains& prefix_signal_chains();
    const std::vector<std::vector<StgEvent*>>& prefix_signal_events();
    // Drops both, for a prefix whose events have changed.
    void forget_prefix_signal_caches();

    // What the screen of method 2 found.
    enum class ItemScreen {
        kNoItem,    // no item's instance is satisfiable
        kSomeItem,  // some may be: the per-item rounds decide
        kStopped,   // the solve failed (reported)
    };
    // Before the per-item rounds: builds, in a formula of its own, one
    // instance that is satisfiable when some item's instance is (each
    // item's difference under a selector, at least one selector true) and
    // solves it item by item under each selector. The screen is a task of
    // its own (make_screen_task): on kNoItem and kStopped the task keeps it,
    // and its formula is the one the run stored; on kSomeItem it goes and the
    // task is as it was before. No screen (kSomeItem) for an empty item range, with
    // cores already held or on ZChaff. `settings` tune the screen's searches.
    ItemScreen screen_items(const ItemScreenSettings& settings = ItemScreenSettings());
    // Before the screen, where there is one: the rounds of the first
    // kProbedItems items, each solve given a budget of propagations. 1 when
    // one found its item's instance satisfiable: the task is in that round
    // (current_item), as the per-item search would have left it, with the
    // model. 0 when none did: the task is given back as it was. -1 when a
    // solve failed (reported).
    int probe_first_items();
    static constexpr int32_t kProbedItems = 8;
    // The item whose difference encode_item_difference encodes; -1 outside
    // the per-item rounds.
    int32_t current_item() const { return current_item_; }
    // Whether the instance of `item` alone is satisfiable: emit_constraints
    // and the item's difference (it becomes the current item), both
    // permanent, then one solve. For a task that has not run.
    bool solve_item_instance(int32_t item);

protected:
    // A task of the same kind over the same prefix and resolved options that
    // reports nothing, with a formula of its own; nullptr for no screen.
    virtual std::unique_ptr<CodeConflictProblem> make_screen_task() { return nullptr; }
    void set_current_item(int32_t item) { current_item_ = item; }

private:
    // The body of screen_items in the screen's own task.
    ItemScreen screen_own_items(const ItemScreenSettings& settings);
    // The screen that found no item or stopped.
    std::unique_ptr<CodeConflictProblem> screen_task_;
    // Set by a screen that gave the warning of the inclusion relation, so
    // that the per-item formula does not give it again.
    bool relation_warning_given_ = false;
    int32_t current_item_ = -1;
    // The slot tables right after the permanent constraints of method 2,
    // kept by start_item_rounds in builds with assertions to check the
    // journals against.
    SlotSnapshot item_snapshot_;
    SignalChains signal_chains_;
    std::vector<std::vector<StgEvent*>> signal_events_;
    bool signal_chains_made_ = false;
    bool signal_events_made_ = false;
};
