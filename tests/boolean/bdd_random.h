#pragma once
// Random BDDs over few variables with their truth tables, for tests that
// check the BDD layer against plain enumeration.
#include <cstdint>
#include <random>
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

}  // namespace bddtest
