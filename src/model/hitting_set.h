#pragma once
// Greedy hitting set: a small set of ids that meets every given set.
// Singleton sets are taken at once, then repeatedly the id that lies in
// the most sets not yet hit.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/bit_vector.h"

// Frees every inner vector and empties the outer one (its storage kept).
void clear_id_vectors(std::vector<std::vector<uint32_t>>& vectors);

class HittingSetSolver {
public:
    HittingSetSolver();
    ~HittingSetSolver();
    HittingSetSolver(const HittingSetSolver&) = delete;
    HittingSetSolver& operator=(const HittingSetSolver&) = delete;

    // An empty set can never be hit and is ignored.
    void add_set(const std::vector<uint32_t>& set);
    // Call once, after every set was added. The result holds the singleton
    // ids first (in order of addition), then the greedily taken ones; it is
    // valid until the next change of the solver.
    const std::vector<uint32_t>& compute();
    // Ready for a new problem.
    void clear();

    uint32_t taken_bit_count() const { return taken_.bit_count; }

private:
    struct Entry {
        std::vector<uint32_t> set_indices;
        uint32_t position = 0;  // inside its bucket
        uint32_t count = 0;     // open sets containing the id
    };

    bool is_taken(uint32_t id) const { return id < taken_.bit_count && taken_.test(id); }
    void put_into_bucket(uint32_t id, Entry& entry);
    void take_out_of_bucket(Entry& entry);

    std::vector<std::vector<uint32_t>> sets_;
    BitVector taken_;
    uint32_t open_sets_ = 0;
    std::unordered_map<uint32_t, Entry> id_index_;
    std::vector<std::vector<uint32_t>> buckets_;
    uint32_t bucket_total_ = 0;
    uint32_t min_count_ = 0;
    uint32_t max_count_ = 0;
    std::vector<uint32_t> result_;
};
