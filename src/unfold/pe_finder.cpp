/*
 * Finds the possible extensions of the prefix by completing the postset of a generating event with
 * earlier conditions until a transition's preset is full. Two searches walk the same search trees
 * and share chosen_ and make_candidate: one tests concurrency in the stored relation, the other
 * through a walker's marks when there is no relation. Both end in insert_candidate, which
 * completes the event, files it by local size and passes it to the cut-off table. The filed events
 * are fetched by calling lowest_bucket and then take_bucket, which relies on the cursor the former
 * has set.
 */
#include "unfold/pe_finder.h"

#include <algorithm>

PeFinder::PeFinder(const FinderContext& context, const StgAdequateOrder& order_)
    : order(order_),
      ctx_(context),
      walker_(context.net, context.events, context.conditions, &context.flat_prefix),
      scratch_(context.net),
      chosen_places_(context.net.places.size(), 0),
      preset_marks_(context.net.places.size(), 0)
{
    // The order is given the addresses of lc_ and of this finder, so both must stay in place while
    // it may still build the configuration on demand.
    order.set_lazy_configuration(&lc_, &PeFinder::build_configuration, this);
    scratch_.set_state_storage(&context.records);
}

void PeFinder::build_configuration(void* finder)
{
    PeFinder* f = static_cast<PeFinder*>(finder);
    f->scratch_.base_configuration(f->lc_);
}

PeFinder::~PeFinder()
{
    // Only events still filed here are ended; those handed out by take_bucket were swapped out of
    // their bucket.
    for (std::vector<UnfoldEvent*>& b : buckets_)
        for (UnfoldEvent* e : b)
            end_stored_candidate(e);
}

static bool place_less(const UnfoldCondition* a, const UnfoldCondition* b)
{
    return a->place < b->place;
}

void PeFinder::insert_candidate(UnfoldEvent* e)
{
    // The postset is made here, so callers supply just the transition and the preset.
    const UnfoldNet::TransitionInfo& t = ctx_.net.transitions[e->transition];
    e->postset.reserve(t.postset.size());
    for (uint32_t p : t.postset) {
        UnfoldCondition* c = new_stored_condition(ctx_.records);
        c->producer = e;
        c->place = p;
        e->postset.push_back(c);
    }
    if (scratch_.fill_from_base(e)) {
        lc_.clear();  // built only if a comparison needs it
    } else {
        scratch_.local_configuration(e, lc_);
        scratch_.fill_candidate_data(e, lc_);
    }
    // The size is known only after one of the two fills above. A size of 5 needs buckets 0 to 5,
    // hence six entries.
    uint32_t size = e->local_size;
    if (buckets_.size() < size + 1)
        buckets_.resize(size + 1);
    buckets_[size].push_back(e);
    // lowest_bucket only moves the cursor up, so a smaller candidate must pull it back or it would
    // be passed over.
    if (cursor_ > size)
        cursor_ = size;
    ++candidates_filed;
    // Must run while lc_ still belongs to e, since the next candidate reuses it.
    ctx_.cutoff_table.test_and_insert(order, e, lc_);
}

void PeFinder::extensions_on_places(const std::vector<UnfoldCondition*>& on_place, uint32_t first,
                                    uint32_t end)
{
    // No concurrency is tested here: the caller must pass conditions that can hold together. A
    // transition with an empty preset passes the test and gets a candidate as well.
    for (uint32_t t = first; t < end; ++t) {
        const std::vector<uint32_t>& pre = ctx_.net.transitions[t].preset;
        bool all = true;
        for (uint32_t p : pre)
            if (on_place[p] == nullptr) {
                all = false;
                break;
            }
        if (!all)
            continue;
        UnfoldEvent* e = new_stored_event(ctx_.records);
        e->transition = t;
        e->preset.reserve(pre.size());
        for (uint32_t p : pre)
            e->preset.push_back(on_place[p]);
        insert_candidate(e);
    }
}

// Joins the generating event's own conditions that t consumes with the chosen ones. If t needs
// places 2, 5 and 7 and the generating event produced conditions on 5 and 9, the marks pick 5,
// chosen_ adds 2 and 7, and sorting gives 2, 5, 7 whatever order the search took.
void PeFinder::make_candidate(uint32_t t)
{
    const std::vector<uint32_t>& pre = ctx_.net.transitions[t].preset;
    for (uint32_t p : pre)
        preset_marks_[p] = 1;
    UnfoldEvent* e = new_stored_event(ctx_.records);
    e->transition = t;
    e->preset.reserve(pre.size());
    for (UnfoldCondition* c : generating_->postset)
        if (preset_marks_[c->place])
            e->preset.push_back(c);
    // Clearing just the places set above leaves the array all zero for the next candidate without
    // a pass over every place.
    for (uint32_t p : pre)
        preset_marks_[p] = 0;
    e->preset.insert(e->preset.end(), chosen_.begin(), chosen_.end());
    std::sort(e->preset.begin(), e->preset.end(), place_less);
    insert_candidate(e);
}

uint32_t PeFinder::lowest_bucket()
{
    // Every bucket below the cursor is empty, so the scan can resume where it stopped.
    while (cursor_ < buckets_.size() && buckets_[cursor_].empty())
        ++cursor_;
    return cursor_ < buckets_.size() ? cursor_ : kNoIndex;
}

void PeFinder::take_bucket(std::vector<UnfoldEvent*>& out)
{
    // Clearing first means the swap leaves an empty bucket behind, which takes over the old
    // storage of out. Once the cursor is past the last bucket, out just stays empty.
    out.clear();
    if (cursor_ < buckets_.size())
        out.swap(buckets_[cursor_]);
}

void PeFinder::reset_buckets()
{
    // Forgets the filed events without ending them, unlike the destructor.
    buckets_.clear();
    cursor_ = 0;
}

void PeFinder::find_extensions(uint32_t item)
{
    uint32_t start = ctx_.item_starts[item], size = ctx_.item_sizes[item];
    ConcurrencyRelation* relation = ctx_.concurrency_relation;
    if (relation == nullptr) {
        walker_find(start, size);
        return;
    }
    for (uint32_t j = start + size; j-- > start;) {
        const UnfoldEvent* e = ctx_.batch[j];
        const SearchTree& tree = ctx_.search_trees[e->transition];
        if (!tree)
            continue;
        generating_ = e;
        // Partners must be older than e's first condition, so a pair of events is found once, from
        // the later one. If e produced conditions 12 to 14 the bound is 11; an event that produced
        // condition 9 is a partner here, but its own search stops at 8. The postset must not be
        // empty.
        index_bound_ = e->postset.front()->index - 1;
        generating_row_ = relation->row_of(e);
        scratch_.set_base(e, generating_row_);
        relation_search(*tree);
    }
    scratch_.clear_base();
    generating_ = nullptr;
}

// Relation search ------------------------------------------------------------

bool PeFinder::relation_usable(const UnfoldCondition* c) const
{
    // One bit of the generating event's row stands for its whole postset, which make_candidate
    // adds without further tests. The chosen conditions are then checked one by one, so chosen_
    // stays pairwise concurrent.
    if (c->index > index_bound_ || !generating_row_->test(c->index))
        return false;
    const ConcurrencyRelation& rel = *ctx_.concurrency_relation;
    for (const UnfoldCondition* x : chosen_)
        if (!rel.conditions_co(c, x))
            return false;
    return true;
}

void PeFinder::relation_search(const SearchTreeNode& node)
{
    // On reaching a node all places on the path to it are filled, so its transitions are complete;
    // the children ask for further places.
    for (uint32_t t : node.transitions)
        make_candidate(t);
    for (const auto& child : node.children) {
        if (!relation_node_feasible(*child))
            continue;
        if (child->ids.size() == 1) {
            for (uint32_t i : ctx_.conditions_by_place[child->ids[0]]) {
                // The lists by place must be in ascending index order for this break to be right.
                if (i > index_bound_)
                    break;
                UnfoldCondition* c = ctx_.conditions[i];
                if (!relation_usable(c))
                    continue;
                chosen_.push_back(c);
                relation_search(*child);
                chosen_.pop_back();
            }
        } else {
            relation_search_places(*child, child->ids.size());
        }
    }
}

void PeFinder::relation_search_places(const SearchTreeNode& node, size_t left)
{
    // Branches on the open place with the fewest usable conditions. With counts 4, 1, 3 the scan
    // stops at the second place: one leaves no choice, and zero ends the branch below.
    uint32_t best = kNoIndex, best_count = kNoIndex;
    for (uint32_t p : node.ids) {
        if (chosen_places_[p])
            continue;
        uint32_t n = 0;
        for (uint32_t i : ctx_.conditions_by_place[p]) {
            if (i > index_bound_)
                break;
            if (relation_usable(ctx_.conditions[i]))
                ++n;
        }
        if (n < best_count) {
            best = p;
            best_count = n;
            if (n <= 1)
                break;
        }
    }
    if (best == kNoIndex || best_count == 0)
        return;
    chosen_places_[best] = 1;
    // chosen_ is restored after each round, so the count taken above stays valid and the loop can
    // stop at the last usable condition.
    uint32_t remaining = best_count;
    for (uint32_t i : ctx_.conditions_by_place[best]) {
        if (remaining == 0 || i > index_bound_)
            break;
        UnfoldCondition* c = ctx_.conditions[i];
        if (!relation_usable(c))
            continue;
        --remaining;
        chosen_.push_back(c);
        // With the last place filled the node itself is searched; otherwise the remaining places
        // are tried only if each still has a condition that fits c.
        if (left == 1) {
            relation_search(node);
        } else if (relation_node_feasible(node)) {
            relation_search_places(node, left - 1);
        }
        chosen_.pop_back();
    }
    chosen_places_[best] = 0;
}

// A pruning test: each open place is looked at on its own, so true does not promise a candidate,
// while false means that none can be completed below this node.
bool PeFinder::relation_node_feasible(const SearchTreeNode& node) const
{
    for (uint32_t p : node.ids) {
        if (chosen_places_[p])
            continue;
        bool any = false;
        for (uint32_t i : ctx_.conditions_by_place[p]) {
            if (i > index_bound_)
                break;
            if (relation_usable(ctx_.conditions[i])) {
                any = true;
                break;
            }
        }
        if (!any)
            return false;
    }
    if (!node.transitions.empty())
        return true;
    for (const auto& child : node.children)
        if (relation_node_feasible(*child))
            return true;
    return false;
}

// Walker search --------------------------------------------------------------

void PeFinder::include_past(const UnfoldEvent* x)
{
    // The walker takes a range of pointers, so a range of one is cut from the event list; this
    // needs x to stand at its own index. Each call is undone by retract_past with the same event.
    UnfoldEvent* const* slot = &ctx_.events[x->index];
    walker_.push_events(slot, slot + 1);
    walker_.close_past();
}

void PeFinder::retract_past(const UnfoldEvent* x)
{
    UnfoldEvent* const* slot = &ctx_.events[x->index];
    walker_.push_events(slot, slot + 1);
    walker_.retract_marks();
}

void PeFinder::exclude_condition(const UnfoldCondition* c)
{
    // Paired with retract_condition, which must get the same condition once the search below it is
    // done.
    UnfoldCondition* const* slot = &ctx_.conditions[c->index];
    walker_.push_conditions(slot, slot + 1);
    walker_.exclude_future();
}

void PeFinder::retract_condition(const UnfoldCondition* c)
{
    UnfoldCondition* const* slot = &ctx_.conditions[c->index];
    walker_.push_conditions(slot, slot + 1);
    walker_.retract_exclusions();
}

void PeFinder::walker_find(uint32_t start, uint32_t size)
{
    // Partner conditions are looked up only below a root with children. Without one, every preset
    // lies on the generating event's postset and the walker needs no base.
    bool prepared = false;
    for (uint32_t j = start; j < start + size; ++j) {
        const SearchTree& tree = ctx_.search_trees[ctx_.batch[j]->transition];
        if (tree && !tree->children.empty())
            prepared = true;
    }
    if (prepared) {
        walker_.set_base(ctx_.batch[start]->latest_producer);
        for (uint32_t j = start + size; j-- > start;) {
            const UnfoldEvent* e = ctx_.batch[j];
            if (e->postset.empty())
                continue;
            // Conditions behind the item's last postset are younger than all its events and are
            // left out, as index_bound_ does in the relation search. If that postset ends at 40
            // and there are 46 conditions, 41 to 45 are excluded.
            size_t from = e->postset.back()->index + 1;
            walker_.push_conditions(ctx_.conditions.data() + from,
                                    ctx_.conditions.data() + ctx_.conditions.size());
            walker_.exclude_future();
            break;
        }
    }
    for (uint32_t j = start + size; j-- > start;) {
        const UnfoldEvent* e = ctx_.batch[j];
        generating_ = e;
        const SearchTree& tree = ctx_.search_trees[e->transition];
        if (tree) {
            scratch_.set_base(e);
            // [e]: the base's past at level 1, the rest of e's at level 2.
            if (prepared && !tree->children.empty())
                scratch_.set_base_walker(&walker_, 2);
            walker_.raise_stamp();
            walker_search(e, *tree);
            walker_.lower_stamp();
        }
        // The later event is finished, so its conditions are hidden from the earlier ones still to
        // come, which would find the same pairs again. After the event at start nobody is left to
        // hide them from.
        if (prepared && j != start) {
            walker_.push_conditions(e->postset.data(), e->postset.data() + e->postset.size());
            walker_.exclude_future();
        }
    }
    scratch_.clear_base();
    generating_ = nullptr;
}

void PeFinder::walker_search(const UnfoldEvent* x, const SearchTreeNode& node)
{
    // x is the generating event or the producer of the condition chosen last, null if that has
    // none. Its past matters only if more conditions are to be chosen, so a leaf skips the work.
    bool included = false;
    if (!node.children.empty() && x != nullptr) {
        include_past(x);
        included = true;
    }
    for (uint32_t t : node.transitions)
        make_candidate(t);
    for (const auto& child : node.children) {
        if (!walker_node_feasible(*child))
            continue;
        if (child->ids.size() == 1) {
            uint32_t p = child->ids[0];
            walker_.raise_stamp();
            // Counts the unmarked conditions on p. The recursion retracts its marks before
            // returning, so the count holds for the whole loop.
            uint32_t left = walker_.count(p);
            for (uint32_t i : ctx_.conditions_by_place[p]) {
                if (left == 0)
                    break;
                UnfoldCondition* c = ctx_.conditions[i];
                if (walker_.condition_mark(c) != 0)
                    continue;
                --left;
                chosen_.push_back(c);
                exclude_condition(c);
                walker_search(c->producer, *child);
                retract_condition(c);
                chosen_.pop_back();
            }
            walker_.lower_stamp();
        } else {
            walker_search_places(*child, child->ids.size());
        }
    }
    if (included)
        retract_past(x);
}

void PeFinder::walker_search_places(const SearchTreeNode& node, size_t left)
{
    // Same choice of the tightest place as in relation_search_places, with the walker's counts in
    // place of a scan.
    uint32_t best = kNoIndex, best_count = kNoIndex;
    for (uint32_t p : node.ids) {
        if (chosen_places_[p])
            continue;
        uint32_t n = walker_.count(p);
        if (n < best_count) {
            best = p;
            best_count = n;
            if (n <= 1)
                break;
        }
    }
    if (best == kNoIndex || best_count == 0)
        return;
    chosen_places_[best] = 1;
    walker_.raise_stamp();
    uint32_t remaining = best_count;
    for (uint32_t i : ctx_.conditions_by_place[best]) {
        if (remaining == 0)
            break;
        UnfoldCondition* c = ctx_.conditions[i];
        if (walker_.condition_mark(c) != 0)
            continue;
        --remaining;
        chosen_.push_back(c);
        exclude_condition(c);
        // The producer's past must be included before the feasibility test, whose counts would
        // otherwise ignore it. For the last place walker_search does this itself.
        if (left > 1) {
            if (c->producer != nullptr)
                include_past(c->producer);
            if (walker_node_feasible(node))
                walker_search_places(node, left - 1);
            if (c->producer != nullptr)
                retract_past(c->producer);
        } else {
            walker_search(c->producer, node);
        }
        retract_condition(c);
        chosen_.pop_back();
    }
    walker_.lower_stamp();
    chosen_places_[best] = 0;
}

bool PeFinder::walker_node_feasible(const SearchTreeNode& node) const
{
    // Reads the counts under the current marks, so the chosen conditions must already be excluded
    // and the needed pasts included.
    for (uint32_t p : node.ids)
        if (!chosen_places_[p] && walker_.count(p) == 0)
            return false;
    if (!node.transitions.empty())
        return true;
    for (const auto& child : node.children)
        if (walker_node_feasible(*child))
            return true;
    return false;
}
