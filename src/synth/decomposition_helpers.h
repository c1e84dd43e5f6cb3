#pragma once
// Small operations shared by the decompositions of -T.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "boolean/cube_list.h"
#include "check/solution.h"
#include "synth/decomposition.h"

class DecompositionTaskBase;

// The BDD variable of each signal (auxiliary variable 0 for the task's
// new signal), each handle its own reference.
std::vector<BddHandle> signal_variables_of(const DecompositionTaskBase& task,
                                           const std::vector<const Signal*>& signals);
// The signals of the names of the first, then of the second list, in
// support order (ascending index; duplicates stay). A name that is not a
// signal of the STG is left out.
std::vector<const Signal*> signals_of_names(const DecompositionTaskBase& task,
                                            const std::vector<std::string>& first,
                                            const std::vector<std::string>& second);
// The total cost of each solution, in order.
std::vector<uint64_t> collect_solution_costs(
    const std::vector<std::unique_ptr<Solution>>& solutions);

// The top gate's name, "COLLAPSED" for a collapsed expression, empty
// without a gate.
const std::string& decomposition_gate_text(const Decomposition& d, const GateLibrary& library);
// Hash of the fields compared by Decomposition's equality, the gate by its
// name.
uint32_t decomposition_hash(const Decomposition& d, const GateLibrary& library);

// A single literal: not constant, both children of the top node constant.
bool is_literal(const BddHandle& f);

Decomposition make_bool_decomposition(const Signal* signal, uint32_t literals, bool inverted,
                                      const std::vector<BddHandle>& functions, LogicExpr expression,
                                      std::optional<GateId> gate);
Decomposition make_monot_decomposition(const Signal* signal, uint32_t literals, bool inverted,
                                       const std::vector<BddHandle>& functions,
                                       LogicExpr set_expression, LogicExpr reset_expression,
                                       std::optional<GateId> gate);
Decomposition make_collapsed_decomposition(const Signal* signal, uint32_t literals,
                                           BddHandle collapsed,
                                           const std::vector<BddHandle>& functions,
                                           LogicExpr expression);

// cover_to_string of the cover, then a flush.
void print_cover_to_stream(const CubeList& cover, FILE* stream);
void resize_to_five(std::vector<uint32_t>& values);

// Positions 0 .. n-1 stably sorted by the comparator of their values.
std::vector<uint32_t> sorted_index_permutation(const std::vector<uint64_t>& values,
                                               const std::function<bool(uint64_t, uint64_t)>& less);

// Position i receives the element at permutation[i], cycle by cycle.
template <typename T>
void apply_permutation(std::vector<T>& items, const std::vector<uint32_t>& permutation)
{
    std::vector<bool> done(items.size(), false);
    for (size_t start = 0; start < items.size(); ++start) {
        if (done[start])
            continue;
        done[start] = true;
        size_t i = start;
        T held = std::move(items[start]);
        while (permutation[i] != start) {
            size_t next = permutation[i];
            items[i] = std::move(items[next]);
            done[next] = true;
            i = next;
        }
        items[i] = std::move(held);
    }
}
