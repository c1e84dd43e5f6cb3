#pragma once
// A lower bound on the literals of any cover that holds every ON minterm and
// no OFF minterm, for covers whose cubes are all minterms of a few
// variables: ON minterms that no implicant can share need a cube each, and
// each such cube fixes at least as many variables as a packing of disjoint
// differences to nearby OFF minterms says.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/cube_list.h"

class MintermCoverBound {
public:
    static constexpr uint32_t kMaxVariables = 20;

    // Every cube of the lists a minterm, and no minterm in two of them.
    static bool applies(uint32_t variables, const std::vector<const CubeList*>& lists);

    // The lists every later question starts with (their differences are
    // found once).
    MintermCoverBound(const CubeList& on, const CubeList& off);

    // At most the literal count of every cover of ON that meets no OFF
    // minterm, for lists that begin with the ones given at construction;
    // the count stops growing once it reaches `enough`.
    uint32_t lower_bound(const CubeList& on, const CubeList& off, uint32_t enough = UINT32_MAX);

private:
    // A minterm's differences to OFF minterms, fewest variables first: the
    // packing of disjoint ones (its variables and their number) and where
    // the differences are kept.
    struct Item {
        uint32_t minterm = 0;
        uint32_t used = 0, weight = 0;
        uint32_t begin = 0, end = 0;            // in differences found at construction
        uint32_t more_begin = 0, more_end = 0;  // in those found for the question
    };

    bool in_off(uint32_t m) const { return (off_bits_[m >> 6] >> (m & 63)) & 1; }
    void set_off(uint32_t m, bool off);
    // Appends (ON position, difference) for the OFF minterms near the ON
    // ones, grouped by ON position, each group fewest variables first.
    void find_differences(const std::vector<uint32_t>& on, const std::vector<uint32_t>& off,
                          std::vector<std::pair<uint32_t, uint32_t>>& found);
    static void group_by_position(std::vector<std::pair<uint32_t, uint32_t>>& found,
                                  size_t positions);
    static void attach(std::vector<Item>& items,
                       const std::vector<std::pair<uint32_t, uint32_t>>& found,
                       uint32_t Item::*begin, uint32_t Item::*end);

    uint32_t variables_;
    // Differences of one, two and three variables, fewest first.
    std::vector<uint32_t> differences_;
    std::vector<uint64_t> off_bits_;  // the added OFF minterms only during a question
    std::vector<int32_t> item_of_;    // per minterm its ON position, else -1
    size_t base_on_ = 0, base_off_ = 0;
    std::vector<Item> base_items_;  // per ON minterm given at construction
    std::vector<std::pair<uint32_t, uint32_t>> base_found_;
};
