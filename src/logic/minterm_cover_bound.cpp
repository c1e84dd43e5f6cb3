#include "logic/minterm_cover_bound.h"

#include <algorithm>

#include "boolean/ternary_vector.h"

namespace {

// The minterm's number (bit i the value of variable i); false for a cube
// with a don't care.
bool minterm_number(const TernaryVector& cube, uint32_t* number)
{
    // Sixteen variables a word: bit 2i don't care, bit 2i+1 one.
    constexpr uint32_t kPairs = 0x55555555u;
    const uint32_t n = cube.variable_count();
    uint32_t m = 0;
    for (uint32_t first = 0; first < n; first += 16) {
        const uint32_t left = n - first;
        const uint32_t valid = left >= 16 ? kPairs : ((1u << (2 * left)) - 1) & kPairs;
        const uint32_t t = cube.words()[first / 16];
        if (t & valid)
            return false;
        uint32_t ones = (t >> 1) & valid;
        for (uint32_t i = 0; ones; ++i, ones >>= 2)
            m |= (ones & 1u) << (first + i);
    }
    *number = m;
    return true;
}

}  // namespace

bool MintermCoverBound::applies(uint32_t variables, const std::vector<const CubeList*>& lists)
{
    if (variables == 0 || variables > kMaxVariables)
        return false;
    std::vector<int32_t> list_of(size_t{1} << variables, -1);
    for (size_t k = 0; k < lists.size(); ++k) {
        if (lists[k]->variable_count != variables)
            return false;
        for (const TernaryVector& cube : lists[k]->cubes) {
            uint32_t m = 0;
            if (cube.variable_count() != variables || !minterm_number(cube, &m))
                return false;
            if (list_of[m] >= 0 && list_of[m] != static_cast<int32_t>(k))
                return false;
            list_of[m] = static_cast<int32_t>(k);
        }
    }
    return true;
}

MintermCoverBound::MintermCoverBound(uint32_t variables)
    : off_bits_(((size_t{1} << variables) + 63) / 64, 0), item_of_(size_t{1} << variables, -1)
{
    const uint32_t n = variables;
    for (uint32_t i = 0; i < n; ++i)
        differences_.push_back(1u << i);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = i + 1; j < n; ++j)
            differences_.push_back((1u << i) | (1u << j));
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = i + 1; j < n; ++j)
            for (uint32_t k = j + 1; k < n; ++k)
                differences_.push_back((1u << i) | (1u << j) | (1u << k));
}

uint32_t MintermCoverBound::lower_bound(const CubeList& on, const CubeList& off)
{
    on_.clear();
    off_.clear();
    uint32_t m = 0;
    for (const TernaryVector& cube : off.cubes)
        if (minterm_number(cube, &m))
            off_.push_back(m);
    for (const TernaryVector& cube : on.cubes)
        if (minterm_number(cube, &m))
            on_.push_back(m);
    for (uint32_t o : off_)
        off_bits_[o >> 6] |= uint64_t{1} << (o & 63);

    // Per ON minterm the differences to OFF minterms of at most three
    // variables, fewest variables first: from the smaller side.
    std::vector<std::pair<uint32_t, uint32_t>> found;  // (ON position, difference)
    if (on_.size() <= off_.size()) {
        for (size_t k = 0; k < on_.size(); ++k)
            for (uint32_t d : differences_)
                if (in_off(on_[k] ^ d))
                    found.emplace_back(static_cast<uint32_t>(k), d);
    } else {
        for (size_t k = 0; k < on_.size(); ++k)
            item_of_[on_[k]] = static_cast<int32_t>(k);
        std::vector<std::pair<uint32_t, uint32_t>> by_difference;
        for (uint32_t d : differences_)
            for (uint32_t o : off_)
                if (const int32_t k = item_of_[o ^ d]; k >= 0)
                    by_difference.emplace_back(static_cast<uint32_t>(k), d);
        for (uint32_t minterm : on_)
            item_of_[minterm] = -1;
        // Grouped by ON position, each group still fewest variables first.
        std::vector<uint32_t> start(on_.size() + 1, 0);
        for (const auto& x : by_difference)
            ++start[x.first + 1];
        for (size_t k = 0; k < on_.size(); ++k)
            start[k + 1] += start[k];
        found.resize(by_difference.size());
        for (const auto& x : by_difference)
            found[start[x.first]++] = x;
    }
    for (uint32_t o : off_)
        off_bits_[o >> 6] = 0;

    // A cube holding the ON minterm fixes a variable of every difference,
    // so at least one per difference of a disjoint packing.
    struct Item {
        uint32_t minterm, weight;
        size_t begin, end;
    };
    std::vector<Item> items;
    for (size_t k = 0; k < found.size();) {
        size_t end = k;
        uint32_t used = 0, weight = 0;
        for (; end < found.size() && found[end].first == found[k].first; ++end) {
            const uint32_t d = found[end].second;
            if (!(d & used)) {
                used |= d;
                ++weight;
            }
        }
        items.push_back({on_[found[k].first], weight, k, end});
        k = end;
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.weight > b.weight; });
    // Two ON minterms share no implicant when an OFF minterm lies in the
    // smallest cube holding both; the heaviest such set found greedily.
    auto apart = [&](const Item& a, const Item& b) {
        const uint32_t span = a.minterm ^ b.minterm;
        for (const Item* x : {&a, &b})
            for (size_t q = x->begin; q < x->end; ++q)
                if ((found[q].second & ~span) == 0)
                    return true;
        return false;
    };
    std::vector<const Item*> picked;
    uint32_t bound = 0;
    for (const Item& item : items) {
        if (std::all_of(picked.begin(), picked.end(),
                        [&](const Item* p) { return apart(item, *p); })) {
            picked.push_back(&item);
            bound += item.weight;
        }
    }
    return bound;
}
