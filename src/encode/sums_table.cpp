/*
 * Hands out one literal per distinct XOR operand set and defines them all in one batch.
 * sum_literal normalises the operands and looks them up in sums_, adding a variable on a miss.
 * define_sums empties that table, sorts the sets by literal, and has the set tree built and
 * encoded. A set asked for again after define_sums gets a new literal, since the table starts
 * afresh.
 */
#include "encode/sums_table.h"

#include <algorithm>
#include <utility>

#include "boolean/gate.h"
#include "boolean/sat_formula.h"
#include "encode/sums_set_tree.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

size_t SumsTable::OperandSetHash::operator()(const std::vector<uint32_t>& operands) const
{
    uint32_t h = 12345u;
    for (auto it = operands.rbegin(); it != operands.rend(); ++it)
        h ^= *it + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

SumsTable::SumsMap SumsTable::empty_map()
{
    SumsMap map;
    map.max_load_factor(1.0f);
    map.rehash(8);
    return map;
}

SumsTable::SumsTable(SatFormula& formula_in) : sums_(empty_map()), formula_(formula_in) {}

Literal SumsTable::sum_literal(const LiteralVector& operands)
{
    Gate gate = Gate::copy_from_operands(GATE_XOR, operands);
    // The sign stays out of the key, so a sum and its negation share one entry and differ only in
    // the lowest bit of the code.
    const uint32_t sign = gate.normalise() ? 1u : 0u;
    if (gate.op() == GATE_FALSE)
        return Literal(LIT_FALSE.code ^ sign);
    if (gate.op() == GATE_LITERAL)
        return Literal(gate.operand(0).code ^ sign);
    std::vector<uint32_t> key(gate.operands(), gate.operands() + gate.operand_count());
    auto it = sums_.find(key);
    if (it == sums_.end()) {
        const uint32_t v = formula_.new_frozen_variable(true);
        it = sums_.emplace(std::move(key), make_literal(v)).first;
    }
    return Literal(it->second.code ^ sign);
}

void SumsTable::define_sums(int32_t group)
{
    // In the order of the literals (the order of their hand-out), never in
    // the order of the hash table.
    std::vector<std::pair<Literal, std::vector<uint32_t>>> items;
    items.reserve(sums_.size());
    while (!sums_.empty()) {
        // Keys inside the map are const; extracting the element lets the set be moved out instead
        // of copied.
        auto handle = sums_.extract(sums_.begin());
        items.emplace_back(handle.mapped(), std::move(handle.key()));
    }
    sums_ = empty_map();
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    SumsSetList list;
    list.sets.reserve(items.size());
    list.values.reserve(items.size());
    for (auto& [literal, set] : items) {
        list.sets.push_back(std::move(set));
        list.values.push_back(literal);
    }
    items.clear();

    std::unique_ptr<SumsSetTree::Node> root = build_sums_set_tree(list);
    print_verbose(5, [&] {
        if (!root)
            return std::string("\n SUMS set tree is empty");
        const uint32_t nodes = root->count_nodes();
        const uint32_t optimised = root->count_ids();
        // Counts the ids as if every set were summed alone. For {1,2,3} and {1,2,4} this gives 6
        // against 4 ids in the tree, a ratio of 0.67.
        uint32_t plain = 0;
        for (const auto& c : root->children)
            plain += c->weight(static_cast<uint32_t>(c->ids.size()));
        return format_message(
            "\n SUMS set tree: nodes=%u, optimised/non-optimised weight=%u/%u=%.2f\n", nodes,
            optimised, plain,
            static_cast<double>(optimised) / (plain == 0 ? 1.0 : static_cast<double>(plain)));
    });
    // An empty table gives no root, so nothing is encoded.
    if (root) {
        SumsSetTree::encode_node(*root, LIT_FALSE, formula_, group);
        root.reset();
    }
    clear_set_list(list);
}
