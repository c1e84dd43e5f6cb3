#pragma once
// A lower bound on the literals of any cover that holds every ON minterm and
// no OFF minterm, for covers whose cubes are all minterms of a few
// variables: ON minterms that no implicant can share need a cube each, and
// each such cube fixes at least as many variables as a packing of disjoint
// differences to nearby OFF minterms says.
#include <cstdint>
#include <vector>

#include "boolean/cube_list.h"

class MintermCoverBound {
public:
    static constexpr uint32_t kMaxVariables = 20;

    // Every cube of the lists a minterm, and no minterm in two of them.
    static bool applies(uint32_t variables, const std::vector<const CubeList*>& lists);

    explicit MintermCoverBound(uint32_t variables);

    // At most the literal count of every cover of ON that meets no OFF
    // minterm (both lists of minterms of the bound's variables).
    uint32_t lower_bound(const CubeList& on, const CubeList& off);

private:
    bool in_off(uint32_t m) const { return (off_bits_[m >> 6] >> (m & 63)) & 1; }

    // Differences of one, two and three variables, fewest first.
    std::vector<uint32_t> differences_;
    std::vector<uint64_t> off_bits_;
    std::vector<int32_t> item_of_;  // per minterm its ON position, else -1
    std::vector<uint32_t> on_, off_;
};
