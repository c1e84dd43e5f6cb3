// Relations shared by the targets that differ by a permutation of their
// inputs: the class of a target and the renaming of a kept relation.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "boolean/bdd_operations.h"
#include "logic/gate_matching_search.h"

using namespace kxbdd;

void GateMatcher::TargetSearch::prepare_class()
{
    if (class_prepared_)
        return;
    class_prepared_ = true;
    const unsigned s = s_;
    const uint32_t vertices = static_cast<uint32_t>(at_vertex_.size());
    // Per input, how often each part holds with it at 1 and at 0.
    std::vector<std::array<uint32_t, 8>> profile(s);
    for (auto& counts : profile)
        counts.fill(0);
    for (uint32_t v = 0; v < vertices; ++v)
        for (unsigned i = 0; i < s; ++i)
            for (unsigned k = 0; k < 4; ++k)
                profile[i][k + ((v >> i) & 1 ? 4 : 0)] += (at_vertex_[v] >> k) & 1;
    std::vector<unsigned> order(s);
    for (unsigned i = 0; i < s; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return profile[a] < profile[b]; });
    // Runs of equal profiles, whose orders are all tried.
    std::vector<std::pair<unsigned, unsigned>> runs;
    constexpr size_t kMaxOrders = 720;
    size_t orders = 1;
    for (unsigned j = 0; j < s;) {
        unsigned e = j + 1;
        while (e < s && profile[order[e]] == profile[order[j]])
            ++e;
        for (unsigned f = 2; f <= e - j; ++f)
            orders *= f;
        if (orders > kMaxOrders)
            return;
        if (e - j > 1)
            runs.emplace_back(j, e);
        j = e;
    }
    std::string best, table(vertices, '\0');
    std::vector<uint32_t> vertex_of(vertices, 0);
    for (;;) {
        // The table with input order[j] at place j, compared as it is built.
        bool less = best.empty(), greater = false;
        for (uint32_t w = 1; w < vertices; ++w)
            vertex_of[w] = vertex_of[w & (w - 1)] | (1u << order[__builtin_ctz(w)]);
        for (uint32_t w = 0; w < vertices && !greater; ++w) {
            table[w] = static_cast<char>(at_vertex_[vertex_of[w]]);
            if (!less && table[w] != best[w]) {
                less = table[w] < best[w];
                greater = !less;
            }
        }
        if (less) {
            best = table;
            class_order_ = order;
        }
        size_t r = 0;
        while (r < runs.size() && !std::next_permutation(order.begin() + runs[r].first,
                                                         order.begin() + runs[r].second))
            ++r;
        if (r == runs.size())
            break;
    }
    class_key_ = static_cast<char>(s) + best;
    class_place_.assign(s, 0);
    for (unsigned j = 0; j < s; ++j)
        class_place_[class_order_[j]] = j;
}

BddHandle GateMatcher::TargetSearch::relation_of(GateId gate)
{
    if (!matcher_.skip_gates)
        return conjoined_vertex_parts(gate);
    prepare_class();
    if (class_key_.empty())
        return conjoined_vertex_parts(gate);
    auto& kept = matcher_.tables(gate).relations;
    if (const auto found = kept.find(class_key_); found != kept.end()) {
        // Input i here is at the place where the kept target had its input
        // order[place].
        const size_t bits = matcher_.pin_selections.empty() ? 0 : matcher_.pin_selections[0].size();
        std::vector<unsigned> codes(size_t{1} << bits);
        for (unsigned c = 0; c < codes.size(); ++c)
            codes[c] = c < s_ ? found->second.order[class_place_[c]] : c;
        return renamed_codes(found->second.relation, codes);
    }
    BddHandle relation = conjoined_vertex_parts(gate);
    constexpr size_t kMaxKeptRelations = 4096;
    if (kept.size() < kMaxKeptRelations)
        kept.emplace(class_key_, GateTables::KeptRelation{relation, class_order_});
    return relation;
}

BddHandle GateMatcher::TargetSearch::renamed_codes(const BddHandle& relation,
                                                   const std::vector<unsigned>& codes) const
{
    bool same = true;
    for (unsigned c = 0; c < codes.size(); ++c)
        same = same && codes[c] == c;
    if (same || relation.is_constant())
        return relation;
    std::vector<BddHandle> vector;
    for (unsigned v = 0; v < count_; ++v)
        vector.push_back(BddHandle::variable(v));
    for (const std::vector<BddHandle>& bits : matcher_.pin_selections) {
        // Bit j of the new code: the codes whose image has it set.
        std::vector<BddHandle> images(bits.size(), BddHandle::constant(false));
        for (unsigned c = 0; c < codes.size(); ++c) {
            BddHandle selected = BddHandle::constant(true);
            for (size_t j = 0; j < bits.size(); ++j)
                selected = bdd_and(selected, (c >> j) & 1 ? bits[j] : bdd_not(bits[j]));
            for (size_t j = 0; j < bits.size(); ++j)
                if ((codes[c] >> j) & 1)
                    images[j] = bdd_or(images[j], selected);
        }
        for (size_t j = 0; j < bits.size(); ++j)
            vector[bits[j].top_index()] = images[j];
    }
    return bdd_vector_compose(relation, vector);
}
