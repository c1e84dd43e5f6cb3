#include "logic/minterm_cover_bound.h"

#include <algorithm>

#include "boolean/ternary_vector.h"

namespace {

// Rounds of swaps after the greedy set, and the heaviest items per picked
// one that may take its place.
constexpr int kSwapRounds = 20;
constexpr size_t kSwapCandidates = 64;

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

std::vector<uint32_t> minterm_numbers(const CubeList& cover, size_t from)
{
    std::vector<uint32_t> numbers;
    numbers.reserve(cover.cubes.size() - std::min(from, cover.cubes.size()));
    uint32_t m = 0;
    for (size_t k = from; k < cover.cubes.size(); ++k)
        if (minterm_number(cover.cubes[k], &m))
            numbers.push_back(m);
    return numbers;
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

MintermCoverBound::MintermCoverBound(const CubeList& on, const CubeList& off)
    : variables_(on.variable_count),
      off_bits_(((size_t{1} << variables_) + 63) / 64, 0),
      item_of_(size_t{1} << variables_, -1),
      base_on_(on.cubes.size()),
      base_off_(off.cubes.size())
{
    const uint32_t n = variables_;
    for (uint32_t i = 0; i < n; ++i)
        differences_.push_back(1u << i);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = i + 1; j < n; ++j)
            differences_.push_back((1u << i) | (1u << j));
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = i + 1; j < n; ++j)
            for (uint32_t k = j + 1; k < n; ++k)
                differences_.push_back((1u << i) | (1u << j) | (1u << k));

    const std::vector<uint32_t> on_numbers = minterm_numbers(on, 0);
    const std::vector<uint32_t> off_numbers = minterm_numbers(off, 0);
    for (uint32_t o : off_numbers)
        set_off(o, true);
    base_items_.resize(on_numbers.size());
    for (size_t k = 0; k < on_numbers.size(); ++k) {
        base_items_[k].minterm = on_numbers[k];
        item_of_[on_numbers[k]] = static_cast<int32_t>(k);
    }
    find_differences(on_numbers, off_numbers, base_found_);
    attach(base_items_, base_found_, &Item::begin, &Item::end);
}

void MintermCoverBound::set_off(uint32_t m, bool off)
{
    const uint64_t bit = uint64_t{1} << (m & 63);
    off_bits_[m >> 6] = off ? off_bits_[m >> 6] | bit : off_bits_[m >> 6] & ~bit;
}

void MintermCoverBound::find_differences(const std::vector<uint32_t>& on,
                                         const std::vector<uint32_t>& off,
                                         std::vector<std::pair<uint32_t, uint32_t>>& found)
{
    if (on.size() <= off.size()) {
        for (size_t k = 0; k < on.size(); ++k)
            for (uint32_t d : differences_)
                if (in_off(on[k] ^ d))
                    found.emplace_back(static_cast<uint32_t>(k), d);
        return;
    }
    // From the OFF side (item_of_ holds the ON positions), then grouped by
    // ON position, each group still fewest variables first.
    for (uint32_t d : differences_)
        for (uint32_t o : off)
            if (const int32_t k = item_of_[o ^ d]; k >= 0)
                found.emplace_back(static_cast<uint32_t>(k), d);
    group_by_position(found, on.size());
}

// A stable counting sort by ON position.
void MintermCoverBound::group_by_position(std::vector<std::pair<uint32_t, uint32_t>>& found,
                                          size_t positions)
{
    std::vector<uint32_t> start(positions + 1, 0);
    for (const auto& x : found)
        ++start[x.first + 1];
    for (size_t k = 0; k < positions; ++k)
        start[k + 1] += start[k];
    std::vector<std::pair<uint32_t, uint32_t>> grouped(found.size());
    for (const auto& x : found)
        grouped[start[x.first]++] = x;
    found = std::move(grouped);
}

// Each group of differences goes to its item, and the item's packing grows:
// a cube holding the ON minterm fixes a variable of every difference, so at
// least one per difference of a disjoint packing.
void MintermCoverBound::attach(std::vector<Item>& items,
                               const std::vector<std::pair<uint32_t, uint32_t>>& found,
                               uint32_t Item::*begin, uint32_t Item::*end)
{
    for (size_t k = 0; k < found.size();) {
        Item& item = items[found[k].first];
        item.*begin = static_cast<uint32_t>(k);
        for (; k < found.size() && found[k].first == found[item.*begin].first; ++k) {
            const uint32_t d = found[k].second;
            if (!(d & item.used)) {
                item.used |= d;
                ++item.weight;
            }
        }
        item.*end = static_cast<uint32_t>(k);
    }
}

uint32_t MintermCoverBound::lower_bound(const CubeList& on, const CubeList& off, uint32_t enough)
{
    // The minterms added since construction: the differences of the first
    // ON minterms to the added OFF ones, and those of the added ON ones to
    // every OFF one (items after the first ones).
    const std::vector<uint32_t> more_on = minterm_numbers(on, base_on_);
    const std::vector<uint32_t> more_off = minterm_numbers(off, base_off_);
    std::vector<uint32_t> newly_off;
    for (uint32_t o : more_off)
        if (!in_off(o)) {
            set_off(o, true);
            newly_off.push_back(o);
        }
    const uint32_t first_added = static_cast<uint32_t>(base_items_.size());
    std::vector<std::pair<uint32_t, uint32_t>> more;
    for (uint32_t d : differences_)
        for (uint32_t o : more_off)
            if (const int32_t k = item_of_[o ^ d]; k >= 0)
                more.emplace_back(static_cast<uint32_t>(k), d);
    for (size_t k = 0; k < more_on.size(); ++k)
        for (uint32_t d : differences_)
            if (in_off(more_on[k] ^ d))
                more.emplace_back(first_added + static_cast<uint32_t>(k), d);
    for (uint32_t o : newly_off)
        set_off(o, false);
    group_by_position(more, base_items_.size() + more_on.size());

    std::vector<Item> items = base_items_;
    for (uint32_t m : more_on) {
        Item item;
        item.minterm = m;
        items.push_back(item);
    }
    attach(items, more, &Item::more_begin, &Item::more_end);

    // Two ON minterms share no implicant when an OFF minterm lies in the
    // smallest cube holding both; the heaviest such set found greedily.
    std::vector<uint32_t> order;
    for (uint32_t k = 0; k < items.size(); ++k)
        if (items[k].weight > 0)
            order.push_back(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return items[a].weight > items[b].weight; });
    auto apart = [&](const Item& a, const Item& b) {
        const uint32_t span = a.minterm ^ b.minterm;
        for (const Item* x : {&a, &b}) {
            for (uint32_t q = x->begin; q < x->end; ++q)
                if ((base_found_[q].second & ~span) == 0)
                    return true;
            for (uint32_t q = x->more_begin; q < x->more_end; ++q)
                if ((more[q].second & ~span) == 0)
                    return true;
        }
        return false;
    };
    std::vector<uint32_t> picked;
    uint32_t bound = 0;
    for (uint32_t k : order) {
        if (bound >= enough)
            break;
        if (std::all_of(picked.begin(), picked.end(),
                        [&](uint32_t p) { return apart(items[k], items[p]); })) {
            picked.push_back(k);
            bound += items[k].weight;
        }
    }
    // Swaps that keep the set pairwise apart and make it heavier: an item
    // apart from all picked ones but one takes that one's place when
    // heavier, and two such items of the same one, apart from each other,
    // when together heavier. Per item outside the set: how many picked
    // ones it is not apart from, and the xor of their positions (the one
    // itself where there is one).
    if (bound >= enough)
        return bound;
    std::vector<char> in_set(items.size(), 0);
    std::vector<uint32_t> meets(items.size(), 0), which(items.size(), 0);
    auto note = [&](uint32_t p, bool added) {
        for (uint32_t k : order)
            if (!in_set[k] && k != p && !apart(items[k], items[p])) {
                meets[k] = added ? meets[k] + 1 : meets[k] - 1;
                which[k] ^= p;
            }
    };
    for (uint32_t p : picked)
        in_set[p] = 1;
    for (uint32_t p : picked)
        note(p, true);
    std::vector<std::vector<uint32_t>> only(items.size());
    for (int round = 0; round < kSwapRounds && bound < enough; ++round) {
        std::vector<uint32_t> in;
        uint32_t out = 0;
        bool found = false;
        for (uint32_t k : order)
            if (!in_set[k] && meets[k] == 0) {
                in.push_back(k);
                found = true;
                break;
            }
        if (!found) {
            for (uint32_t p : picked)
                only[p].clear();
            for (uint32_t k : order)
                if (!in_set[k] && meets[k] == 1 && only[which[k]].size() < kSwapCandidates)
                    only[which[k]].push_back(k);
            for (size_t q = 0; q < picked.size() && !found; ++q) {
                out = picked[q];
                const std::vector<uint32_t>& list = only[out];
                const uint32_t weight = items[out].weight;
                // Heaviest first.
                if (!list.empty() && items[list[0]].weight > weight) {
                    in.push_back(list[0]);
                    found = true;
                    break;
                }
                for (size_t i = 0; i + 1 < list.size() && !found; ++i) {
                    if (items[list[i]].weight + items[list[i + 1]].weight <= weight)
                        break;
                    for (size_t j = i + 1; j < list.size(); ++j) {
                        if (items[list[i]].weight + items[list[j]].weight <= weight)
                            break;
                        if (apart(items[list[i]], items[list[j]])) {
                            in = {list[i], list[j]};
                            found = true;
                            break;
                        }
                    }
                }
            }
            if (!found)
                break;
            in_set[out] = 0;
            bound -= items[out].weight;
            picked.erase(std::find(picked.begin(), picked.end(), out));
            note(out, false);
            meets[out] = which[out] = 0;
        }
        for (uint32_t k : in) {
            in_set[k] = 1;
            picked.push_back(k);
            bound += items[k].weight;
        }
        for (uint32_t k : in)
            note(k, true);
    }
    return bound;
}
