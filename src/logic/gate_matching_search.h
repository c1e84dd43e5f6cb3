#pragma once
// The search of one target over a matcher's gates, shared by the files of
// the gate matching: the target's renaming, the screens that skip gates
// without a match, the relations kept per class of targets, and the best
// match so far.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "boolean/bdd_operations.h"
#include "logic/gate_matching.h"

// A bubble count for a gate without a match.
constexpr unsigned kMatchInfeasible = kxbdd::kBddNoPath;

// For every variable the minterms of f with it at 1 (or the smaller of
// those at 1 and at 0), sorted, then the minterms of f: kept by permuting
// (and negating) the variables.
std::vector<double> cofactor_minterms(const kxbdd::BddHandle& f,
                                      const std::vector<kxbdd::BddHandle>& vars, bool either_way);

// The target renamed onto the matcher's inputs, what screens out gates
// without a match, and the best match so far.
class GateMatcher::TargetSearch {
public:
    TargetSearch(GateMatcher& matcher, const std::vector<GateId>& excluded);
    // The target renamed onto the inputs; false when it has too many.
    bool rename(const BDDCover& target);
    const BDDCover& renamed() const { return renamed_; }
    GateMatch to_match(const ShapeMatch& shape) const;
    // What every gate's search reads of the target.
    void prepare();
    // The gates in order of area, while one may improve on the best.
    void search_gates();
    // The best match found, kept for the target's shape unless the
    // diagnostics ran.
    GateMatch finish(Shape shape);

private:
    void prepare_order();
    void prepare_screens();
    bool counts_differ(const GateTables& t) const;
    bool never_holds(uint32_t disjoint) const;
    // The fewest literals of a cube through each vertex of the target's
    // part k that meets none of the parts in `avoided` (bit j: part j),
    // the most over those vertices; s + 1 where a vertex of part k is in
    // an avoided part.
    unsigned needed_width(unsigned k, unsigned avoided);
    // Do more than `cubes` cubes of at most `width` literals that meet
    // none of the avoided parts take to cover part k? Some vertices of
    // part k, no two of them in one such cube, tell.
    bool needs_more_cubes(unsigned k, unsigned avoided, unsigned width, size_t cubes);
    bool too_narrow(const GateTables& t);
    // A lower bound on the bubbles of a match onto the gate, kMatchInfeasible
    // where it has none.
    unsigned fewest_bubbles(const GateTables& t) const;
    // False once no later gate can improve on the best.
    bool search_gate(size_t g);
    // The target's class under permutations of its inputs, negations of
    // inputs and the output inverted (those the matcher may invert): its
    // vertex table transformed to the least table, among the transforms
    // that sort the inputs by profile (how often each part holds with the
    // input at 1 and at 0, an invertible input taken the way that puts the
    // smaller first); that transform: input class_order_[j] at place j,
    // after the inputs of class_negated_ are negated (and the output
    // inverted). No class where too many transforms tie.
    void prepare_class();
    // The gate's relation for the target, from the one kept for its class
    // when there is one, else built (and kept).
    BddHandle relation_of(GateId gate);
    // The relation of a target that at vertex u is the relation's target at
    // vertex map(u) ^ flip (input c here its input map[c]), with the output
    // inverted or not: each pin's selection of input c renamed to map[c],
    // its negation flipped where that input is in flip.
    BddHandle renamed_pins(const BddHandle& relation, const std::vector<unsigned>& map,
                           uint32_t flip, bool inverted) const;
    BddHandle conjoined_vertex_parts(GateId gate) const;
    void print_all_matches(const BddHandle& matches) const;
    ShapeMatch read_match(GateId gate, unsigned gate_inputs, const std::vector<int>& values) const;

    GateMatcher& matcher_;
    const std::vector<GateId>& excluded_;
    const GateLibrary& library_;
    std::vector<BddHandle> support_;
    unsigned s_ = 0;
    unsigned m_ = 0;
    BDDCover renamed_;

    // The parts of the target holding at each vertex of its inputs: the
    // relation of a gate, universally quantified over the inputs, is the
    // conjunction of the gate's parts at those vertices.
    std::vector<uint8_t> at_vertex_;
    unsigned count_ = 0;
    std::vector<bool> weighted_;
    // The variables in the matcher's order with their pin-ordered copies.
    std::vector<std::pair<BddHandle, BddHandle>> order_;

    uint32_t overlapping_ = 0;
    bool invertible_ = false;
    bool complete_ = false;
    bool inputs_invertible_ = false;
    uint32_t rises_ = 0, falls_ = 0;  // bit i: input i
    std::vector<double> target_minterms_[4];
    // needed_width by part and avoided parts; -1 until computed.
    int needed_widths_[4][16];
    // The vertices kept apart by needs_more_cubes, by its part, avoided
    // parts and width.
    std::map<std::tuple<unsigned, unsigned, unsigned>, size_t> apart_counts_;

    bool class_prepared_ = false;
    std::string class_key_;                            // empty: no class
    std::vector<unsigned> class_order_, class_place_;  // the order, and its inverse
    uint32_t class_negated_ = 0;
    bool class_inverted_ = false;

    ShapeMatch best_;
    double best_cost_ = 0.0;
    unsigned best_bubbles_ = 0;
};
