#pragma once
// Algebraic decomposition of a function f: the ways of writing it as two
// functions joined by AND or OR, or as a function of the new signal `$1`
// standing for a divisor of f, found with kernels and algebraic division of
// its sum of products.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "boolean/bdd_handle.h"
#include "sis/node_algebra.h"

using kxbdd::BddHandle;

class DecompositionTaskBase;

enum AlgebraicKind : uint32_t { ALG_AND = 0, ALG_OR = 1, ALG_COLLAPSED = 2 };

// One found decomposition; for ALG_COLLAPSED g is the function of `$1` and
// h the function f written with `$1`.
struct AlgebraicRecord {
    uint32_t kind = ALG_AND;
    BddHandle g;
    BddHandle h;

    bool operator==(const AlgebraicRecord& other) const
    {
        return kind == other.kind && g == other.g && h == other.h;
    }
};

struct AlgebraicRecordHash {
    size_t operator()(const AlgebraicRecord& r) const;
};
uint32_t algebraic_record_hash(const AlgebraicRecord& r);

// f = D·q1 + not D·q0 + r, products and sums algebraic.
struct DivisionEntry {
    BddHandle q0;
    BddHandle q1;
    BddHandle r;
};

// Bipartitions of n items: a bit per item marking the part B. The first
// state is a start only: step before every use.
std::vector<bool> first_bipartition(size_t n);
// False when the enumeration has ended.
bool next_bipartition(std::vector<bool>& bits);

// "AND(g, h)", "OR(g, h)", "COLLAPSED($1=g in h)", or "" for another kind.
std::string algebraic_record_to_string(const AlgebraicRecord& r, DecompositionTaskBase& task);

class AlgebraicDecomposer {
public:
    // max_divisions bounds the divisions tried for one function.
    AlgebraicDecomposer(DecompositionTaskBase& task, const BddHandle* new_signal_variable,
                        uint32_t max_divisions = 500);
    ~AlgebraicDecomposer();
    AlgebraicDecomposer(const AlgebraicDecomposer&) = delete;
    AlgebraicDecomposer& operator=(const AlgebraicDecomposer&) = delete;

    // The records found for f, ordered by their text.
    std::vector<AlgebraicRecord> decompose(const BddHandle& f);

    NodePtr bdd_to_node(const BddHandle& f);
    BddHandle node_to_bdd(const SisNode* node);

private:
    DecompositionTaskBase* task_;
    const BddHandle* new_signal_variable_;
    uint32_t max_divisions_;
    std::vector<NodePtr> signal_nodes_;

    bool cube_case(const BddHandle& f);
    void explore_node(const SisNode* node);
    void explore_cube(const SisNode* node);
    void explore_cubes(const SisNode* node);
    void add_division(const SisNode* d);
    void try_explore(const SisNode* node, const BddHandle& f);
    void combine(const BddHandle& d, const DivisionEntry& e);
    void add_binary_record(uint32_t kind, BddHandle g, BddHandle h);
    void add_collapsed_record(const BddHandle& g, const BddHandle& f);
    void insert_record(AlgebraicRecord r);

    bool divisions_full() const { return division_order.size() >= max_divisions_; }
    bool has_division(const BddHandle& d) const { return divisions.count(d) != 0; }

    struct SupportHash {
        size_t operator()(const BddHandle& f) const { return kxbdd::bdd_hash(f); }
    };

    std::unordered_set<AlgebraicRecord, AlgebraicRecordHash> records;
    // Records in the order they were found (the set only rejects repeats).
    std::vector<AlgebraicRecord> record_order;
    std::unordered_map<BddHandle, DivisionEntry, SupportHash> divisions;
    // Divisor keys in the order they were stored, so that the records are
    // found and reported in one order on every run.
    std::vector<BddHandle> division_order;
    const SisNode* function_node = nullptr;
};
