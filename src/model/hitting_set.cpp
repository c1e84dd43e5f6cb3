#include "model/hitting_set.h"

#include "runtime/verbosity.h"
#include "runtime/messages.h"

void clear_id_vectors(std::vector<std::vector<uint32_t>>& vectors)
{
    for (auto& v : vectors)
        std::vector<uint32_t>().swap(v);
    vectors.clear();
}

HittingSetSolver::HittingSetSolver() : taken(1024)
{
    id_index.max_load_factor(1.0f);
    id_index.rehash(8);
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
        if (x >= taken.bit_count) {
            BitVector grown(2 * x + 4);
            for (size_t w = 0; w < taken.words.size(); ++w)
                grown.words[w] = taken.words[w];
            taken = std::move(grown);
        }
        taken.set(x);
        result.push_back(x);
        return;
    }
    for (uint32_t x : set)
        if (is_taken(x))
            return;
    sets.push_back(set);
}

void HittingSetSolver::put_into_bucket(uint32_t id, Entry& entry)
{
    const uint32_t c = entry.count;
    if (buckets.size() <= c)
        buckets.resize(c + 1);
    entry.position = static_cast<uint32_t>(buckets[c].size());
    buckets[c].push_back(id);
    if (bucket_total == 0 || c < min_count)
        min_count = c;
    if (bucket_total == 0 || c > max_count)
        max_count = c;
    ++bucket_total;
}

void HittingSetSolver::take_out_of_bucket(Entry& entry)
{
    std::vector<uint32_t>& bucket = buckets[entry.count];
    const uint32_t last = bucket.back();
    if (entry.position + 1 != bucket.size()) {
        bucket[entry.position] = last;
        id_index.find(last)->second.position = entry.position;
    }
    bucket.pop_back();
    --bucket_total;
}

const std::vector<uint32_t>& HittingSetSolver::compute()
{
    print_verbose(5, "\n Computing Hitting Set of %u non-singleton sets",
                  static_cast<unsigned>(sets.size()));
    open_sets = static_cast<uint32_t>(sets.size());
    for (uint32_t i = 0; i < sets.size(); ++i) {
        std::vector<uint32_t>& s = sets[i];
        bool hit = false;
        for (uint32_t x : s) {
            if (is_taken(x)) {
                hit = true;
                break;
            }
        }
        if (hit) {
            std::vector<uint32_t>().swap(s);
            --open_sets;
            continue;
        }
        for (uint32_t x : s) {
            Entry& entry = id_index[x];
            ++entry.count;
            entry.set_indices.push_back(i);
        }
    }
    for (auto& [id, entry] : id_index)
        put_into_bucket(id, entry);

    while (open_sets > 0) {
        while (buckets[max_count].empty())
            --max_count;
        std::vector<uint32_t>& top = buckets[max_count];
        const uint32_t x = top.back();
        top.pop_back();
        --bucket_total;
        result.push_back(x);
        auto found = id_index.find(x);
        std::vector<uint32_t> set_list = std::move(found->second.set_indices);
        id_index.erase(found);
        for (uint32_t si : set_list) {
            std::vector<uint32_t>& s = sets[si];
            if (s.empty())
                continue;
            for (uint32_t y : s) {
                auto it = id_index.find(y);
                if (it == id_index.end())
                    continue;
                Entry& entry = it->second;
                take_out_of_bucket(entry);
                if (--entry.count == 0) {
                    id_index.erase(it);
                } else {
                    put_into_bucket(y, entry);
                }
            }
            std::vector<uint32_t>().swap(s);
            --open_sets;
        }
    }
    print_verbose(5, "\n The cardinality of the computed Hitting Set is %u",
                  static_cast<unsigned>(result.size()));
    return result;
}

void HittingSetSolver::clear()
{
    id_index.clear();
    id_index.rehash(8);
    clear_id_vectors(sets);
    clear_id_vectors(buckets);
    bucket_total = min_count = max_count = 0;
    for (uint32_t x : result) {
        if (!is_taken(x))
            break;
        taken.clear(x);
    }
    result.clear();
}
