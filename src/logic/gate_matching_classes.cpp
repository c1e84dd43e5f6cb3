// Relations shared by the targets that differ by a permutation of their
// inputs, negations of inputs and an inverted output (where the matcher may
// invert them): the class of a target and the renaming of a kept relation.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "boolean/bdd_operations.h"
#include "logic/gate_matching_search.h"

using namespace kxbdd;

namespace {

// The vertex mask with the output inverted: ER+ and ER-, QR+ and QR-
// exchanged.
uint8_t inverted_parts(uint8_t mask)
{
    return static_cast<uint8_t>(((mask & 3) << 2) | (mask >> 2));
}

}  // namespace

void GateMatcher::TargetSearch::prepare_class()
{
    if (class_prepared_)
        return;
    class_prepared_ = true;
    const unsigned s = s_;
    const uint32_t vertices = static_cast<uint32_t>(at_vertex_.size());
    constexpr size_t kMaxTransforms = 720;
    std::string best, table(vertices, '\0');
    std::vector<uint8_t> masks(vertices);
    std::vector<uint32_t> vertex_of(vertices, 0);
    for (unsigned inverted = 0; inverted < (invertible_ ? 2u : 1u); ++inverted) {
        for (uint32_t v = 0; v < vertices; ++v)
            masks[v] = inverted ? inverted_parts(at_vertex_[v]) : at_vertex_[v];
        // Per input, how often each part holds with it at 1 and at 0. An
        // invertible input is negated where that puts the smaller first;
        // where both are equal it is tried either way.
        std::vector<std::array<uint32_t, 8>> profile(s);
        for (auto& counts : profile)
            counts.fill(0);
        for (uint32_t v = 0; v < vertices; ++v)
            for (unsigned i = 0; i < s; ++i)
                for (unsigned k = 0; k < 4; ++k)
                    profile[i][k + ((v >> i) & 1 ? 0 : 4)] += (masks[v] >> k) & 1;
        uint32_t negated = 0, free = 0;
        for (unsigned i = 0; i < s && inputs_invertible_; ++i) {
            std::array<uint32_t, 8>& p = profile[i];
            const bool smaller_at_one =
                std::lexicographical_compare(p.begin(), p.begin() + 4, p.begin() + 4, p.end());
            const bool equal = std::equal(p.begin(), p.begin() + 4, p.begin() + 4);
            if (equal)
                free |= 1u << i;
            else if (!smaller_at_one) {
                negated |= 1u << i;
                std::swap_ranges(p.begin(), p.begin() + 4, p.begin() + 4);
            }
        }
        std::vector<unsigned> order(s);
        for (unsigned i = 0; i < s; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](unsigned a, unsigned b) { return profile[a] < profile[b]; });
        // Runs of equal profiles, whose orders are all tried.
        std::vector<std::pair<unsigned, unsigned>> runs;
        size_t transforms = size_t{1} << __builtin_popcount(free);
        for (unsigned j = 0; j < s && transforms <= kMaxTransforms;) {
            unsigned e = j + 1;
            while (e < s && profile[order[e]] == profile[order[j]])
                ++e;
            for (unsigned f = 2; f <= e - j; ++f)
                transforms *= f;
            if (e - j > 1)
                runs.emplace_back(j, e);
            j = e;
        }
        if (transforms > kMaxTransforms) {
            class_key_.clear();
            return;
        }
        for (;;) {
            for (uint32_t w = 1; w < vertices; ++w)
                vertex_of[w] = vertex_of[w & (w - 1)] | (1u << order[__builtin_ctz(w)]);
            // Every subset of the free inputs negated.
            for (uint32_t sub = free;; sub = (sub - 1) & free) {
                const uint32_t flip = negated | sub;
                // The table with input order[j] at place j, compared as it
                // is built.
                bool less = best.empty(), greater = false;
                for (uint32_t w = 0; w < vertices && !greater; ++w) {
                    table[w] = static_cast<char>(masks[vertex_of[w] ^ flip]);
                    if (!less && table[w] != best[w]) {
                        less = table[w] < best[w];
                        greater = !less;
                    }
                }
                if (less) {
                    best = table;
                    class_order_ = order;
                    class_negated_ = flip;
                    class_inverted_ = inverted != 0;
                }
                if (sub == 0)
                    break;
            }
            size_t r = 0;
            while (r < runs.size() && !std::next_permutation(order.begin() + runs[r].first,
                                                             order.begin() + runs[r].second))
                ++r;
            if (r == runs.size())
                break;
        }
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
        // Both targets give the class's table, the kept one at vertex
        // v(w) ^ its negated inputs, this one at v'(w) ^ negated': this one
        // at vertex u is the kept one at vertex map(u) ^ flip, input c here
        // the kept one's input map(c) = order[place'(c)], flip the kept
        // one's negated inputs and the image of this one's under the map.
        const GateTables::KeptRelation& k = found->second;
        std::vector<unsigned> map(s_);
        uint32_t flip = k.negated;
        for (unsigned c = 0; c < s_; ++c) {
            map[c] = k.order[class_place_[c]];
            if ((class_negated_ >> c) & 1)
                flip ^= 1u << map[c];
        }
        return renamed_pins(k.relation, map, flip, k.inverted != class_inverted_);
    }
    BddHandle relation = conjoined_vertex_parts(gate);
    constexpr size_t kMaxKeptRelations = 4096;
    if (kept.size() < kMaxKeptRelations)
        kept.emplace(class_key_, GateTables::KeptRelation{relation, class_order_, class_negated_,
                                                          class_inverted_});
    return relation;
}

BddHandle GateMatcher::TargetSearch::renamed_pins(const BddHandle& relation,
                                                  const std::vector<unsigned>& map, uint32_t flip,
                                                  bool inverted) const
{
    bool same = flip == 0 && !inverted;
    for (unsigned c = 0; c < map.size(); ++c)
        same = same && map[c] == c;
    if (same || relation.is_constant())
        return relation;
    std::vector<BddHandle> vector;
    for (unsigned v = 0; v < count_; ++v)
        vector.push_back(BddHandle::variable(v));
    for (size_t p = 0; p < matcher_.pin_selections.size(); ++p) {
        const std::vector<BddHandle>& bits = matcher_.pin_selections[p];
        // Bit j of the new code: the codes whose image has it set; the
        // negation flips where the code's image is a flipped input.
        std::vector<BddHandle> images(bits.size(), BddHandle::constant(false));
        BddHandle flipped = BddHandle::constant(false);
        for (unsigned c = 0; c < (1u << bits.size()); ++c) {
            const unsigned image = c < map.size() ? map[c] : c;
            BddHandle selected = BddHandle::constant(true);
            for (size_t j = 0; j < bits.size(); ++j)
                selected = bdd_and(selected, (c >> j) & 1 ? bits[j] : bdd_not(bits[j]));
            for (size_t j = 0; j < bits.size(); ++j)
                if ((image >> j) & 1)
                    images[j] = bdd_or(images[j], selected);
            if (c < map.size() && ((flip >> image) & 1))
                flipped = bdd_or(flipped, selected);
        }
        for (size_t j = 0; j < bits.size(); ++j)
            vector[bits[j].top_index()] = images[j];
        const BddHandle& negation = matcher_.pin_negations[p];
        if (!negation.is_constant())
            vector[negation.top_index()] = bdd_xor(negation, flipped);
    }
    const BddHandle& inversion = matcher_.pin_inversion;
    if (inverted && !inversion.is_constant())
        vector[inversion.top_index()] = bdd_not(inversion);
    return bdd_vector_compose(relation, vector);
}
