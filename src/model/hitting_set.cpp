/*
 * Finds a small set of ids meeting every added set, taking singletons at once and then, greedily,
 * the id in the most open sets. add_set fills the sets and the taken bits; compute counts the open
 * sets of each id, files ids in buckets by that count, and refiles them as sets are hit. An id's
 * entry records its bucket slot, so the two must change together. compute empties the sets it
 * hits, so clear must come before the next problem.
 */
#include "model/hitting_set.h"

#include "runtime/verbosity.h"
#include "runtime/messages.h"

void clear_id_vectors(std::vector<std::vector<uint32_t>>& vectors)
{
    for (auto& v : vectors)
        std::vector<uint32_t>().swap(v);
    vectors.clear();
}

HittingSetSolver::HittingSetSolver() : taken_(1024)
{
    id_index_.max_load_factor(1.0f);
    id_index_.rehash(8);
}

HittingSetSolver::~HittingSetSolver()
{
    clear();
}

void HittingSetSolver::add_set(const std::vector<uint32_t>& set)
{
    if (set.empty())
        return;
    if (set.size() == 1) {
        const uint32_t x = set.front();
        if (is_taken(x))
            return;
        if (x >= taken_.bit_count) {
            // Id 2000 does not fit the initial 1024 bits, so the vector grows to 4004 and the bit
            // set below is in range.
            BitVector grown(2 * x + 4);
            for (size_t w = 0; w < taken_.words.size(); ++w)
                grown.words[w] = taken_.words[w];
            taken_ = std::move(grown);
        }
        taken_.set(x);
        result_.push_back(x);
        return;
    }
    // Only singletons added earlier are seen here; compute drops the sets hit by later ones.
    for (uint32_t x : set)
        if (is_taken(x))
            return;
    sets_.push_back(set);
}

void HittingSetSolver::put_into_bucket(uint32_t id, Entry& entry)
{
    const uint32_t c = entry.count;
    if (buckets_.size() <= c)
        buckets_.resize(c + 1);
    entry.position = static_cast<uint32_t>(buckets_[c].size());
    buckets_[c].push_back(id);
    if (bucket_total_ == 0 || c < min_count_)
        min_count_ = c;
    if (bucket_total_ == 0 || c > max_count_)
        max_count_ = c;
    ++bucket_total_;
}

void HittingSetSolver::take_out_of_bucket(Entry& entry)
{
    std::vector<uint32_t>& bucket = buckets_[entry.count];
    const uint32_t last = bucket.back();
    // The last id fills the hole, so its recorded position must follow. The entry's count must
    // still be the one it was filed under.
    if (entry.position + 1 != bucket.size()) {
        bucket[entry.position] = last;
        id_index_.find(last)->second.position = entry.position;
    }
    bucket.pop_back();
    --bucket_total_;
}

const std::vector<uint32_t>& HittingSetSolver::compute()
{
    print_verbose(5, "\n Computing Hitting Set of %u non-singleton sets",
                  static_cast<unsigned>(sets_.size()));
    open_sets_ = static_cast<uint32_t>(sets_.size());
    for (uint32_t i = 0; i < sets_.size(); ++i) {
        std::vector<uint32_t>& s = sets_[i];
        bool hit = false;
        for (uint32_t x : s) {
            if (is_taken(x)) {
                hit = true;
                break;
            }
        }
        if (hit) {
            std::vector<uint32_t>().swap(s);
            --open_sets_;
            continue;
        }
        for (uint32_t x : s) {
            Entry& entry = id_index_[x];
            ++entry.count;
            entry.set_indices.push_back(i);
        }
    }
    for (auto& [id, entry] : id_index_)
        put_into_bucket(id, entry);

    while (open_sets_ > 0) {
        // Counts only fall once the buckets are filled, so the maximum is found by stepping down.
        // An open set keeps its ids filed, so a filled bucket exists.
        while (buckets_[max_count_].empty())
            --max_count_;
        std::vector<uint32_t>& top = buckets_[max_count_];
        // With {1,2}, {2,3}, {3,4}, ids 2 and 3 both count 2. If 2 is taken, 1 disappears, 3 drops
        // to count 1, and one more pick hits {3,4}.
        const uint32_t x = top.back();
        top.pop_back();
        --bucket_total_;
        result_.push_back(x);
        auto found = id_index_.find(x);
        std::vector<uint32_t> set_list = std::move(found->second.set_indices);
        id_index_.erase(found);
        for (uint32_t si : set_list) {
            std::vector<uint32_t>& s = sets_[si];
            // Index lists are not trimmed when a set is hit, so a list may still name an emptied
            // set.
            if (s.empty())
                continue;
            for (uint32_t y : s) {
                auto it = id_index_.find(y);
                if (it == id_index_.end())
                    continue;
                Entry& entry = it->second;
                take_out_of_bucket(entry);
                if (--entry.count == 0) {
                    id_index_.erase(it);
                } else {
                    put_into_bucket(y, entry);
                }
            }
            std::vector<uint32_t>().swap(s);
            --open_sets_;
        }
    }
    print_verbose(5, "\n The cardinality of the computed Hitting Set is %u",
                  static_cast<unsigned>(result_.size()));
    return result_;
}

void HittingSetSolver::clear()
{
    id_index_.clear();
    id_index_.rehash(8);
    clear_id_vectors(sets_);
    clear_id_vectors(buckets_);
    bucket_total_ = min_count_ = max_count_ = 0;
    // Singletons lead the result and greedy picks never set a bit, so the first id without one
    // ends the walk.
    for (uint32_t x : result_) {
        if (!is_taken(x))
            break;
        taken_.clear(x);
    }
    result_.clear();
}
