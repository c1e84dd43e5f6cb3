#pragma once
// The base of the tasks that change the STG by signal insertions and
// concurrency reductions chosen by SAT (-R and -T). It replaces the search
// of the code-conflict chain by its own: no per-item rounds.
#include <cstdint>

#include "check/encoding_conflict_checker.h"

class ResolutionTaskBase : public EncodingConflictChecker {
public:
    // task_name ("csc" or "deco") is the stem of the inserted signals' names.
    ResolutionTaskBase(const char* task_name, StgPrefix& prefix, const OptionMap& options);
    ~ResolutionTaskBase() override;

    void record_solution() override;
    LiteralVector encode_cost(int32_t polarity) override;
    void emit_constraints(int32_t group) override;
    bool solve_once() override;
    void solution_literals(LiteralVector& out) override;
    bool enumerate_all_solutions() override;
    void min_cost_step(LiteralVector& cost_bits, BitVector& cost_value) override;
    bool min_cost_search() override;

    // Always false.
    bool is_conflict_pair(const EventSet& c1, const EventSet& c2) override;
    // One operation in both slots.
    void encode_all_items_difference(int32_t group) override;
    void encode_item_difference(int32_t group) override;
    // 0: no per-item rounds.
    int32_t end_item_index() override;
    // Does nothing.
    void solutions_from_cores() override;
};
