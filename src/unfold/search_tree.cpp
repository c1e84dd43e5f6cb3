/*
 * For a transition u, collects the transitions that can use a place u fills, and arranges what
 * they still need as a tree. A node's ids are places and its transitions are those whose needs are
 * met once the ids from the root down to it are found. build_search_trees hands out transitions to
 * threads, and build_search_tree turns the results of follower_transitions and residual_places
 * into one tree, through build_shared unless sharing is off or there is one follower. The binary
 * searches rely on ascending presets and postsets in the net.
 */
#include "unfold/search_tree.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "runtime/runtime.h"

// The result is ascending and free of duplicates. If u takes place 1 and fills 2 and 3, a
// transition with preset {2,3} is gathered twice and kept once, while one with preset {1,2} is
// dropped because place 1 is now empty.
std::vector<uint32_t> follower_transitions(const UnfoldNet& net, uint32_t u)
{
    const UnfoldNet::TransitionInfo& tu = net.transitions[u];
    size_t listed = 0;
    for (uint32_t p : tu.postset)
        listed += net.places[p].postset.size();
    std::vector<uint32_t> f;
    f.reserve(listed);
    for (uint32_t p : tu.postset)
        f.insert(f.end(), net.places[p].postset.begin(), net.places[p].postset.end());
    // One place's postset is ascending already.
    if (tu.postset.size() > 1) {
        std::sort(f.begin(), f.end());
        f.erase(std::unique(f.begin(), f.end()), f.end());
    }
    // u's preset places not in its postset block the transitions needing them.
    auto given_up = [&tu](uint32_t p) {
        return !std::binary_search(tu.postset.begin(), tu.postset.end(), p);
    };
    if (std::none_of(tu.preset.begin(), tu.preset.end(), given_up))
        return f;
    auto blocked = [&](uint32_t t) {
        const std::vector<uint32_t>& pre = net.transitions[t].preset;
        for (uint32_t p : tu.preset)
            if (given_up(p) && std::binary_search(pre.begin(), pre.end(), p))
                return true;
        return false;
    };
    f.erase(std::remove_if(f.begin(), f.end(), blocked), f.end());
    return f;
}

// Keeps the order of t's preset. An empty result means u's postset alone covers that preset.
std::vector<uint32_t> residual_places(const UnfoldNet& net, uint32_t u, uint32_t t)
{
    const std::vector<uint32_t>& post = net.transitions[u].postset;
    std::vector<uint32_t> r;
    for (uint32_t p : net.transitions[t].preset)
        if (!std::binary_search(post.begin(), post.end(), p))
            r.push_back(p);
    return r;
}

namespace {

// The places shrink on the way down the tree: those held by an enclosing node have been taken out.
struct Item {
    std::vector<uint32_t> places;  // sorted
    uint32_t transition;
};

// Shares common places between followers: repeatedly takes the place found
// in most remaining residual sets (at least two), makes a child holding every
// place common to the sets that contain it, and recurses on their rest.
void build_shared(SearchTreeNode& node, std::vector<Item> items)
{
    std::vector<Item> rest;
    for (Item& it : items) {
        if (it.places.empty()) {
            node.transitions.push_back(it.transition);
        } else {
            rest.push_back(std::move(it));
        }
    }
    while (!rest.empty()) {
        std::vector<std::pair<uint32_t, uint32_t>> counts;  // (place, count)
        for (const Item& it : rest)
            for (uint32_t p : it.places)
                counts.emplace_back(p, 0);
        // The second fields are all 0 here, so equal places end up adjacent and the tally needs
        // one pass.
        std::sort(counts.begin(), counts.end());
        std::vector<std::pair<uint32_t, uint32_t>> tally;
        for (const auto& pc : counts) {
            if (!tally.empty() && tally.back().first == pc.first) {
                ++tally.back().second;
            } else {
                tally.emplace_back(pc.first, 1);
            }
        }
        uint32_t best = 0, best_count = 0;
        // The strict comparison resolves ties to the lowest place, as the tally is ascending.
        for (const auto& pc : tally)
            if (pc.second > best_count) {
                best = pc.first;
                best_count = pc.second;
            }
        // No place is shared any more, so the remaining items become leaves.
        if (best_count < 2) {
            for (Item& it : rest) {
                auto child = std::make_unique<SearchTreeNode>();
                child->ids = std::move(it.places);
                child->transitions.push_back(it.transition);
                node.children.push_back(std::move(child));
            }
            return;
        }
        std::vector<Item> with, without;
        for (Item& it : rest) {
            if (std::binary_search(it.places.begin(), it.places.end(), best)) {
                with.push_back(std::move(it));
            } else {
                without.push_back(std::move(it));
            }
        }
        // The intersection holds at least best, so every item handed to the recursion loses a
        // place and the recursion ends. With {1,2,3}, {1,2,4} and {5}, best is 1 and common is
        // {1,2}; that child gets leaves {3} and {4}, and {5} becomes a leaf beside it.
        std::vector<uint32_t> common = with.front().places;
        for (const Item& it : with) {
            std::vector<uint32_t> x;
            std::set_intersection(common.begin(), common.end(), it.places.begin(), it.places.end(),
                                  std::back_inserter(x));
            common.swap(x);
        }
        // The difference stays ascending, as the recursion's binary search and set operations
        // require.
        for (Item& it : with) {
            std::vector<uint32_t> x;
            std::set_difference(it.places.begin(), it.places.end(), common.begin(), common.end(),
                                std::back_inserter(x));
            it.places.swap(x);
        }
        auto child = std::make_unique<SearchTreeNode>();
        child->ids = common;
        build_shared(*child, std::move(with));
        node.children.push_back(std::move(child));
        // At least two items went into the child, so rest shrinks on each pass.
        rest.swap(without);
    }
}

}  // namespace

// Returns null when u has no followers, so callers must expect empty entries.
SearchTree build_search_tree(const UnfoldNet& net, uint32_t u, bool unoptimized)
{
    std::vector<uint32_t> followers = follower_transitions(net, u);
    if (followers.empty())
        return nullptr;
    auto root = std::make_unique<SearchTreeNode>();
    // A single follower shares nothing: both ways give the same tree, but
    // the shared one holds its places ascending.
    if (unoptimized || followers.size() == 1) {
        for (uint32_t t : followers) {
            std::vector<uint32_t> r = residual_places(net, u, t);
            if (r.empty()) {
                root->transitions.push_back(t);
            } else {
                if (!unoptimized)
                    std::sort(r.begin(), r.end());
                auto child = std::make_unique<SearchTreeNode>();
                child->ids = std::move(r);
                child->transitions.push_back(t);
                root->children.push_back(std::move(child));
            }
        }
        return root;
    }
    std::vector<Item> items;
    items.reserve(followers.size());
    for (uint32_t t : followers) {
        Item it{residual_places(net, u, t), t};
        // build_shared needs ascending places.
        std::sort(it.places.begin(), it.places.end());
        items.push_back(std::move(it));
    }
    build_shared(*root, std::move(items));
    return root;
}

std::vector<SearchTree> build_search_trees(const UnfoldNet& net, bool unoptimized,
                                           uint32_t worker_count)
{
    // Sized before the threads start, so that each writes only its own elements and no lock is
    // needed.
    std::vector<SearchTree> trees(net.transitions.size());
    std::atomic<int64_t> counter(static_cast<int64_t>(net.transitions.size()));
    auto work = [&]() {
        for (;;) {
            // fetch_sub returns the value before the decrement: with 3 transitions the calls yield
            // 3, 2, 1 and so u = 2, 1, 0. Each worker's last call takes the counter to below zero,
            // hence the signed type.
            int64_t v = counter.fetch_sub(1);
            if (v <= 0)
                return;
            uint32_t u = static_cast<uint32_t>(v - 1);
            trees[u] = build_search_tree(net, u, unoptimized);
        }
    };
    std::vector<std::thread> threads;
    // The calling thread is a worker too, so a count of 0 or 1 starts no threads.
    uint32_t extra = worker_count > 1 ? worker_count - 1 : 0;
    if (extra > net.transitions.size())
        extra = static_cast<uint32_t>(net.transitions.size());
    for (uint32_t i = 0; i < extra; ++i)
        threads.emplace_back([&] {
            WorkerThreadScope scope;
            work();
        });
    work();
    // The threads use this function's locals by reference and must end before it returns.
    for (std::thread& t : threads)
        t.join();
    return trees;
}
