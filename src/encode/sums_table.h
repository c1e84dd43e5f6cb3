#pragma once
// Deferred parity sums of a task: each distinct operand set gets a fresh
// literal at once; all of them are defined together later, over one SUMS
// set tree that shares the common parts of overlapping sets.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "boolean/literal.h"
#include "boolean/literal_vector.h"

class SatFormula;

class SumsTable {
public:
    explicit SumsTable(SatFormula& formula);
    SumsTable(const SumsTable&) = delete;
    SumsTable& operator=(const SumsTable&) = delete;

    // The literal of the XOR of the operands: a constant or a single
    // operand when the sum normalises to one, otherwise the (possibly
    // negated) literal handed out for the normalised operand set.
    Literal sum_literal(const LiteralVector& operands);
    // Defines every literal handed out so far in the group, in the order
    // of the literals, and empties the table.
    void define_sums(int32_t group);

    // Forgets every literal handed out, defining none (after a reset of the
    // formula).
    void clear() { sums_ = empty_map(); }

    size_t size() const { return sums_.size(); }

private:
    struct OperandSetHash {
        size_t operator()(const std::vector<uint32_t>& operands) const;
    };
    using SumsMap = std::unordered_map<std::vector<uint32_t>, Literal, OperandSetHash>;

    static SumsMap empty_map();

    SumsMap sums_;
    SatFormula& formula_;
};
