// The screens of a target's search: gates that cannot match it, or cannot
// improve on the best match, are skipped before their relation is built.
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "boolean/bdd_operations.h"
#include "logic/gate_matching_search.h"

using namespace kxbdd;

void GateMatcher::TargetSearch::prepare_screens()
{
    // Parts of the target that hold together: a gate whose own parts never
    // do (whichever way its output is taken) has no match.
    const BddHandle* target_parts[4] = {&renamed_.er_plus, &renamed_.qr_plus, &renamed_.er_minus,
                                        &renamed_.qr_minus};
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = i; j < 4; ++j)
            if (!bdd_and(*target_parts[i], *target_parts[j]).is_zero())
                overlapping_ |= 1u << (4 * i + j);
    invertible_ = !matcher_.inversion.is_constant();
    // A target whose parts pair up into ON and OFF sets, matched onto a gate
    // whose parts do so too, equals the gate's parts under the assignment;
    // on a gate of exactly s inputs that is a permutation (with negations),
    // which keeps the number of minterms of every part.
    complete_ = bdd_or(renamed_.er_plus, renamed_.qr_minus).is_one() &&
                bdd_or(renamed_.qr_plus, renamed_.er_minus).is_one();
    inputs_invertible_ = !matcher_.negations.empty() && !matcher_.negations[0].is_constant();
    // The inputs the target rises or falls with between two neighbouring
    // vertices of its ON and OFF parts.
    const uint8_t kOn = 1 | 2, kOff = 4 | 8;
    for (uint32_t v = 0; v < at_vertex_.size(); ++v)
        for (unsigned i = 0; i < s_; ++i) {
            const uint32_t u = v ^ (1u << i);
            if (!((v >> i) & 1))
                continue;
            if ((at_vertex_[v] & kOn) && (at_vertex_[u] & kOff))
                rises_ |= 1u << i;
            if ((at_vertex_[v] & kOff) && (at_vertex_[u] & kOn))
                falls_ |= 1u << i;
        }
    if (complete_) {
        const std::vector<BddHandle> x(matcher_.inputs.begin(), matcher_.inputs.begin() + s_);
        for (unsigned i = 0; i < 4; ++i)
            target_minterms_[i] = cofactor_minterms(*target_parts[i], x, inputs_invertible_);
    }
}

bool GateMatcher::TargetSearch::counts_differ(const GateTables& t) const
{
    const uint32_t kPairs = (1u << (4 * 0 + 3)) | (1u << (4 * 1 + 2));
    if (!complete_ || (t.disjoint_parts & kPairs) != kPairs)
        return false;
    for (unsigned v = 0; v < (invertible_ ? 2u : 1u); ++v) {
        bool same = true;
        for (unsigned i = 0; i < 4; ++i)
            same = same &&
                   target_minterms_[i] == t.cofactor_minterms[inputs_invertible_][v ? i ^ 2 : i];
        if (same)
            return false;
    }
    return true;
}

bool GateMatcher::TargetSearch::never_holds(uint32_t disjoint) const
{
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = i; j < 4; ++j) {
            if (!((overlapping_ >> (4 * i + j)) & 1))
                continue;
            // The inverted output exchanges ER+ with ER- and QR+ with QR-.
            const unsigned ii = i ^ 2, jj = j ^ 2;
            if (((disjoint >> (4 * i + j)) & 1) &&
                (!invertible_ || ((disjoint >> (4 * ii + jj)) & 1)))
                return true;
        }
    return false;
}

unsigned GateMatcher::TargetSearch::needed_width(unsigned k, unsigned avoided)
{
    int& known = needed_widths_[k][avoided];
    if (known >= 0)
        return static_cast<unsigned>(known);
    const uint32_t vertices = static_cast<uint32_t>(at_vertex_.size());
    std::vector<uint32_t> open, blocked;
    for (uint32_t v = 0; v < vertices; ++v) {
        if ((at_vertex_[v] >> k) & 1)
            open.push_back(v);
        if (at_vertex_[v] & avoided)
            blocked.push_back(v);
    }
    unsigned width = 0;
    for (uint32_t v : open)
        if (at_vertex_[v] & avoided)
            width = s_ + 1;
    // The cube through v that fixes the inputs of F meets no blocked vertex
    // when every blocked u differs from v on F. Masks F by size: the size of
    // the first that serves v is the fewest literals for it.
    std::vector<uint32_t> masks(vertices);
    for (uint32_t f = 0; f < vertices; ++f)
        masks[f] = f;
    std::stable_sort(masks.begin(), masks.end(), [](uint32_t a, uint32_t b) {
        return __builtin_popcount(a) < __builtin_popcount(b);
    });
    std::vector<char> taken(vertices);
    for (size_t i = 0; i < masks.size() && width <= s_ && !open.empty(); ++i) {
        const uint32_t f = masks[i];
        std::fill(taken.begin(), taken.end(), 0);
        for (uint32_t u : blocked)
            taken[u & f] = 1;
        std::erase_if(open, [&](uint32_t v) {
            if (taken[v & f])
                return false;
            width = std::max(width, static_cast<unsigned>(__builtin_popcount(f)));
            return true;
        });
    }
    known = static_cast<int>(width);
    return width;
}

bool GateMatcher::TargetSearch::needs_more_cubes(unsigned k, unsigned avoided, unsigned width,
                                                 size_t cubes)
{
    const auto key = std::make_tuple(k, avoided, width);
    if (const auto found = apart_counts_.find(key); found != apart_counts_.end())
        return found->second > cubes;
    const uint32_t vertices = static_cast<uint32_t>(at_vertex_.size());
    // For every mask F of at most `width` inputs: the values on F of the
    // avoided vertices.
    std::vector<uint32_t> masks;
    for (uint32_t f = 0; f < vertices; ++f)
        if (static_cast<unsigned>(__builtin_popcount(f)) <= width)
            masks.push_back(f);
    std::vector<std::vector<char>> taken(masks.size(), std::vector<char>(vertices, 0));
    for (uint32_t u = 0; u < vertices; ++u)
        if (at_vertex_[u] & avoided)
            for (size_t i = 0; i < masks.size(); ++i)
                taken[i][u & masks[i]] = 1;
    // Two vertices share a cube when it fixes only inputs they agree on.
    auto share_a_cube = [&](uint32_t a, uint32_t b) {
        const uint32_t agree = ~(a ^ b) & (vertices - 1);
        for (size_t i = 0; i < masks.size(); ++i)
            if ((masks[i] & ~agree) == 0 && !taken[i][a & masks[i]])
                return true;
        return false;
    };
    // Any vertices kept apart bound the count from below; taking first those
    // that the fewest such cubes go through keeps many apart (a vertex with
    // one cube shares it with no vertex outside that cube).
    std::vector<std::pair<unsigned, uint32_t>> by_cubes;
    for (uint32_t v = 0; v < vertices; ++v) {
        if (!((at_vertex_[v] >> k) & 1))
            continue;
        unsigned through = 0;
        for (size_t i = 0; i < masks.size(); ++i)
            through += taken[i][v & masks[i]] ? 0 : 1;
        by_cubes.emplace_back(through, v);
    }
    std::sort(by_cubes.begin(), by_cubes.end());
    std::vector<uint32_t> apart;
    for (const auto& entry : by_cubes) {
        const uint32_t v = entry.second;
        if (std::none_of(apart.begin(), apart.end(),
                         [&](uint32_t u) { return share_a_cube(u, v); }))
            apart.push_back(v);
    }
    apart_counts_.emplace(key, apart.size());
    return apart.size() > cubes;
}

unsigned GateMatcher::TargetSearch::fewest_bubbles(const GateTables& t) const
{
    if (t.unate == 0)
        return 0;
    // Where the target rises with input i between two neighbouring
    // vertices, a gate whose function falls with every pin needs a pin fed
    // by input i inverted; with its output inverted, the same holds where
    // the target falls.
    const uint32_t against = t.unate < 0 ? rises_ : falls_;
    const uint32_t along = t.unate < 0 ? falls_ : rises_;
    unsigned fewest = kMatchInfeasible;
    // Without input inversion a bubble on an input cannot be had.
    if (inputs_invertible_ || against == 0)
        fewest = static_cast<unsigned>(__builtin_popcount(against));
    if (invertible_ && (inputs_invertible_ || along == 0))
        fewest = std::min(fewest, 1 + static_cast<unsigned>(__builtin_popcount(along)));
    return fewest;
}

bool GateMatcher::TargetSearch::too_narrow(const GateTables& t)
{
    // Under a match each part k of the target lies in the gate's part k over
    // the pin literals: at most as many cubes as its cover has, each of at
    // most its width, which meet none of the target's parts that the gate's
    // part k never holds with. With the
    // output inverted the gate's parts change places (k with k ^ 2).
    for (unsigned v = 0; v < (invertible_ ? 2u : 1u); ++v) {
        bool fits = true;
        for (unsigned k = 0; k < 4 && fits; ++k) {
            const unsigned g = v ? k ^ 2 : k;
            unsigned avoided = 0;
            for (unsigned j = 0; j < 4; ++j)
                if ((t.disjoint_parts >> (4 * g + (v ? j ^ 2 : j))) & 1)
                    avoided |= 1u << j;
            fits = needed_width(k, avoided) <= t.part_widths[g] &&
                   !needs_more_cubes(k, avoided, t.part_widths[g], t.part_cubes[g]);
        }
        if (fits)
            return false;
    }
    return true;
}
