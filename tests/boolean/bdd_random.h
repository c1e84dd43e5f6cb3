#pragma once
// Random BDDs over few variables with their truth tables, for tests that
// check the BDD layer against plain enumeration.
#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "boolean/bdd_handle.h"

namespace bddtest {

using kxbdd::BddHandle;

constexpr unsigned kVars = 5;
constexpr unsigned kRows = 1u << kVars;

// Bit r of a truth table is the value at the assignment whose variable i is bit i of r.
inline uint32_t truth_table(const BddHandle& f)
{
    uint32_t table = 0;
    std::vector<int> assignment(kVars);
    for (unsigned r = 0; r < kRows; ++r) {
        for (unsigned i = 0; i < kVars; ++i)
            assignment[i] = (r >> i) & 1;
        if (kxbdd::bdd_eval(f, assignment))
            table |= 1u << r;
    }
    return table;
}

inline uint32_t variable_table(unsigned i)
{
    uint32_t table = 0;
    for (unsigned r = 0; r < kRows; ++r)
        if ((r >> i) & 1)
            table |= 1u << r;
    return table;
}

// A function built from the table by Shannon expansion, independent of the
// operations under test apart from AND, OR and NOT of variables.
inline BddHandle from_table(uint32_t table)
{
    BddHandle f = BddHandle::constant(false);
    for (unsigned r = 0; r < kRows; ++r) {
        if (!((table >> r) & 1))
            continue;
        BddHandle minterm = BddHandle::constant(true);
        for (unsigned i = 0; i < kVars; ++i) {
            BddHandle x = BddHandle::variable(i);
            minterm = kxbdd::bdd_and(minterm, ((r >> i) & 1) ? x : kxbdd::bdd_not(x));
        }
        f = kxbdd::bdd_or(f, minterm);
    }
    return f;
}

inline uint32_t random_table(std::mt19937& rng)
{
    // Mix dense and sparse tables so that small supports occur too.
    uint32_t t = static_cast<uint32_t>(rng());
    switch (rng() % 4) {
        case 0:
            return t & static_cast<uint32_t>(rng());
        case 1: {
            // Independent of the variables outside a random mask.
            uint32_t mask = static_cast<uint32_t>(rng()) % kRows;
            uint32_t table = 0;
            for (unsigned r = 0; r < kRows; ++r)
                if ((t >> (r & mask)) & 1)
                    table |= 1u << r;
            return table;
        }
        case 2: {
            unsigned i = rng() % kVars;
            return (rng() % 2) ? variable_table(i) : ~variable_table(i);
        }
        default:
            return t;
    }
}

inline uint32_t all_rows()
{
    return kRows == 32 ? 0xFFFFFFFFu : (1u << kRows) - 1;
}

// Row r with variable i forced to v.
inline unsigned with_bit(unsigned r, unsigned i, bool v)
{
    return v ? (r | (1u << i)) : (r & ~(1u << i));
}

inline uint32_t cofactor_table(uint32_t table, unsigned i, bool v)
{
    uint32_t out = 0;
    for (unsigned r = 0; r < kRows; ++r)
        if ((table >> with_bit(r, i, v)) & 1)
            out |= 1u << r;
    return out;
}

inline bool depends_on(uint32_t table, unsigned i)
{
    return cofactor_table(table, i, false) != cofactor_table(table, i, true);
}

inline std::vector<unsigned> table_support(uint32_t table)
{
    std::vector<unsigned> support;
    for (unsigned i = 0; i < kVars; ++i)
        if (depends_on(table, i))
            support.push_back(i);
    return support;
}

// The distinct non-constant functions obtained by fixing x0 .. x(k-1) for
// every k, each taken up to complement: the regular nodes of the table.
inline void insert_regular_subfunctions(uint32_t table, std::set<uint32_t>& classes)
{
    for (unsigned k = 0; k <= kVars; ++k) {
        for (unsigned a = 0; a < (1u << k); ++a) {
            uint32_t sub = table;
            for (unsigned i = 0; i < k; ++i)
                sub = cofactor_table(sub, i, (a >> i) & 1);
            if (sub != 0 && sub != all_rows())
                classes.insert(std::min(sub, ~sub));
        }
    }
}

}  // namespace bddtest
