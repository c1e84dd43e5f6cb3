#include "logic/hitting_sets.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Words = std::vector<uint64_t>;

bool test_bit(const Words& w, uint32_t i)
{
    return ((w[i / 64] >> (i % 64)) & 1u) != 0;
}

void set_bit(Words& w, uint32_t i)
{
    w[i / 64] |= uint64_t{1} << (i % 64);
}

void clear_bit(Words& w, uint32_t i)
{
    w[i / 64] &= ~(uint64_t{1} << (i % 64));
}

// A depth-first search over the partial hitting sets: at each node an unhit
// member with the fewest allowed elements is chosen, and branch i takes its
// i-th allowed element and forbids the ones before it, so that no set is
// reached twice.
class HittingSetSearch {
public:
    HittingSetSearch(const CubeList& family) : n_(family.variable_count), words_((n_ + 63) / 64)
    {
        for (const TernaryVector& cube : family.cubes) {
            Words member(words_, 0);
            for (uint32_t i = 0; i < n_; ++i)
                if (cube.get(i) == 0)
                    set_bit(member, i);
            members_.push_back(std::move(member));
        }
        chosen_.assign(words_, 0);
        forbidden_.assign(words_, 0);
    }

    bool has_empty_member() const
    {
        for (const Words& member : members_)
            if (std::all_of(member.begin(), member.end(), [](uint64_t w) { return w == 0; }))
                return true;
        return false;
    }

    // Whether some hitting set has at most `bound` elements.
    bool any_within(uint32_t bound)
    {
        bound_ = bound;
        first_only_ = true;
        found_.clear();
        search();
        return !found_.empty();
    }

    // Every minimal hitting set of at most `bound` elements.
    std::vector<std::vector<uint32_t>> all_within(uint32_t bound)
    {
        bound_ = bound;
        first_only_ = false;
        found_.clear();
        search();
        return std::move(found_);
    }

private:
    bool meets(const Words& a, const Words& b) const
    {
        for (uint32_t w = 0; w < words_; ++w)
            if ((a[w] & b[w]) != 0)
                return true;
        return false;
    }

    // Every chosen element still meets some member no other chosen element
    // meets; when one does not, no extension is minimal.
    bool every_chosen_has_private_member() const
    {
        for (uint32_t c : path_) {
            bool found = false;
            for (const Words& member : members_) {
                if (!test_bit(member, c))
                    continue;
                bool alone = true;
                for (uint32_t w = 0; w < words_ && alone; ++w) {
                    uint64_t others = member[w] & chosen_[w];
                    if (w == c / 64)
                        others &= ~(uint64_t{1} << (c % 64));
                    alone = others == 0;
                }
                if (alone) {
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
        }
        return true;
    }

    uint32_t allowed_count(const Words& member) const
    {
        uint32_t count = 0;
        for (uint32_t w = 0; w < words_; ++w)
            count += static_cast<uint32_t>(__builtin_popcountll(member[w] & ~forbidden_[w]));
        return count;
    }

    // False when the search is to stop.
    bool search()
    {
        if (!every_chosen_has_private_member())
            return true;
        // The unhit members; the one with the fewest allowed elements, and
        // a greedy packing of pairwise disjoint ones, which each need an
        // element of their own.
        const Words* pick = nullptr;
        uint32_t pick_count = 0;
        uint32_t packed = 0;
        Words used(words_, 0);
        for (const Words& member : members_) {
            if (meets(member, chosen_))
                continue;
            const uint32_t count = allowed_count(member);
            if (count == 0)
                return true;
            if (pick == nullptr || count < pick_count) {
                pick = &member;
                pick_count = count;
            }
            Words allowed(words_);
            for (uint32_t w = 0; w < words_; ++w)
                allowed[w] = member[w] & ~forbidden_[w];
            if (!meets(allowed, used)) {
                ++packed;
                for (uint32_t w = 0; w < words_; ++w)
                    used[w] |= allowed[w];
            }
        }
        if (pick == nullptr) {
            found_.push_back(path_);
            return !first_only_;
        }
        if (path_.size() + packed > bound_)
            return true;
        const Words member = *pick;
        std::vector<uint32_t> newly_forbidden;
        bool go_on = true;
        for (uint32_t e = 0; e < n_ && go_on; ++e) {
            if (!test_bit(member, e) || test_bit(forbidden_, e))
                continue;
            set_bit(chosen_, e);
            path_.push_back(e);
            go_on = search();
            path_.pop_back();
            clear_bit(chosen_, e);
            set_bit(forbidden_, e);
            newly_forbidden.push_back(e);
        }
        for (uint32_t e : newly_forbidden)
            clear_bit(forbidden_, e);
        return go_on;
    }

    uint32_t n_;
    uint32_t words_;
    std::vector<Words> members_;
    uint32_t bound_ = 0;
    bool first_only_ = false;
    Words chosen_;
    Words forbidden_;
    std::vector<uint32_t> path_;
    std::vector<std::vector<uint32_t>> found_;
};

}  // namespace

CubeList small_minimal_hitting_sets(const CubeList& family, uint32_t slack)
{
    const uint32_t n = family.variable_count;
    CubeList result(n);
    HittingSetSearch search(family);
    if (search.has_empty_member())
        return result;
    uint32_t k = 0;
    while (!search.any_within(k))
        ++k;
    for (std::vector<uint32_t>& set : search.all_within(k + slack)) {
        TernaryVector cube(n);
        for (uint32_t i = 0; i < n; ++i)
            cube.set(i, 2);
        for (uint32_t i : set)
            cube.set(i, 1);
        result.cubes.push_back(std::move(cube));
    }
    return result;
}
