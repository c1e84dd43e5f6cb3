#include "unfold/prefix_walker.h"

#include <algorithm>

#include "runtime/messages.h"

PrefixWalker::PrefixWalker(const UnfoldNet& net, const std::vector<UnfoldEvent*>& events,
                           const std::vector<UnfoldCondition*>& conditions,
                           const FlatPrefix* shared)
    : events_(events),
      conditions_(conditions),
      base_counts_(net.places.size(), 0),
      flat_(shared != nullptr ? shared : &own_flat_)
{
    reset();
}

void PrefixWalker::reset()
{
    stamp_ = 1;
    for (size_t i = base_counted_; i < conditions_.size(); ++i)
        ++base_counts_[conditions_[i]->place];
    base_counted_ = conditions_.size();
    counted_conditions_ = conditions_.size();
    event_marks_.assign(events_.size(), 0);
    condition_marks_.assign(conditions_.size(), 0);
    counts_ = base_counts_;
    past_.clear();
    future_.clear();
    base_ = nullptr;
    base_excludes_ = false;
    recording_ = false;
    level_one_events_.clear();
    level_one_conditions_.clear();
}

// The walker keeps the states of a few recent bases. A new base starts from
// the kept state whose base lies in its past with the largest past, so that
// including the new past marks only the difference; failing that, from a
// new state while fewer than kKeptStates are kept, else from the one whose
// base's transition is nearest g's, moved to g's past when neither past has
// conflicts and cleared otherwise.
void PrefixWalker::set_base(const UnfoldEvent* g)
{
    recording_ = false;
    undo_level_one_exclusions();
    copy_new_records();
    const bool below = g == base_ || choose_state(g);
    mark_new_records();
    if (g != base_) {
        if (!below && !(g != nullptr && base_ != nullptr && move_base(g)))
            reset();
        if (g != nullptr && base_ != g) {
            const uint64_t before = exclusions_made_;
            close_base_past(g->index);
            if (exclusions_made_ != before)
                base_excludes_ = true;
        }
        base_ = g;
    }
    last_use_ = ++uses_;
    recording_ = true;
}

void PrefixWalker::swap_active(Kept& k)
{
    counts_.swap(k.counts);
    event_marks_.swap(k.event_marks);
    condition_marks_.swap(k.condition_marks);
    std::swap(counted_conditions_, k.counted_conditions);
    std::swap(base_, k.base);
    std::swap(base_excludes_, k.base_excludes);
    std::swap(last_use_, k.last_use);
}

// Makes active the kept state of base b, if one is kept.
bool PrefixWalker::activate_kept(const UnfoldEvent* b)
{
    for (Kept& k : kept_)
        if (k.base == b) {
            swap_active(k);
            return true;
        }
    return false;
}

// Makes active the kept state to start g's base from; true when its base is
// g, none, or in g's past.
bool PrefixWalker::choose_state(const UnfoldEvent* g)
{
    constexpr uint8_t kSeen = 1, kBase = 2;
    if (activate_kept(g))
        return true;
    // Walk back from g through the events not older than the oldest kept
    // base, newest first, noting the kept bases met.
    const UnfoldEvent* best = nullptr;
    bool none_kept = base_ == nullptr;
    uint32_t lo = kNoIndex;
    auto note_base = [&](const UnfoldEvent* b) {
        if (b == nullptr) {
            none_kept = true;
            return;
        }
        lo = std::min(lo, b->index);
        if (sides_[b->index] == 0)
            touched_.push_back(b->index);
        sides_[b->index] |= kBase;
    };
    if (g != nullptr) {
        sides_.resize(events_.size(), 0);
        note_base(base_);
        for (const Kept& k : kept_)
            note_base(k.base);
    }
    if (g != nullptr && lo != kNoIndex && g->index >= lo) {
        size_t budget = g->local_size / 2 + 64;
        sides_[g->index] |= kSeen;
        touched_.push_back(g->index);
        heap_.push_back(g->index);
        while (!heap_.empty() && budget-- > 0) {
            std::pop_heap(heap_.begin(), heap_.end());
            const uint32_t i = heap_.back();
            heap_.pop_back();
            const UnfoldEvent* e = events_[i];
            if ((sides_[i] & kBase) && (best == nullptr || e->local_size > best->local_size))
                best = e;
            for (const UnfoldCondition* c : e->preset) {
                const UnfoldEvent* p = c->producer;
                if (p == nullptr || p->index < lo || (sides_[p->index] & kSeen))
                    continue;
                if (sides_[p->index] == 0)
                    touched_.push_back(p->index);
                sides_[p->index] |= kSeen;
                heap_.push_back(p->index);
                std::push_heap(heap_.begin(), heap_.end());
            }
        }
        heap_.clear();
    }
    for (uint32_t i : touched_)
        sides_[i] = 0;
    touched_.clear();
    if (best == nullptr && none_kept && base_ != nullptr)
        activate_kept(nullptr);
    if (best != nullptr && best != base_)
        activate_kept(best);
    if (best != nullptr || base_ == nullptr)
        return true;
    if (kept_.size() + 1 < kKeptStates) {
        kept_.emplace_back();
        swap_active(kept_.back());
        reset();
        return true;
    }
    // Else the state whose base's transition is nearest g's (transitions
    // written near each other tend to be near in the net, and so are their
    // events' pasts), the least recently used one on ties.
    auto distance = [g](const UnfoldEvent* b) {
        return b->transition > g->transition ? b->transition - g->transition
                                             : g->transition - b->transition;
    };
    Kept* pick = nullptr;  // none: the active state
    uint32_t pick_distance = g == nullptr ? 0 : distance(base_);
    uint64_t pick_use = last_use_;
    for (Kept& k : kept_) {
        const uint32_t d = g == nullptr || k.base == nullptr ? 0 : distance(k.base);
        if (d < pick_distance || (d == pick_distance && k.last_use < pick_use)) {
            pick = &k;
            pick_distance = d;
            pick_use = k.last_use;
        }
    }
    if (pick != nullptr)
        swap_active(*pick);
    return false;
}

void PrefixWalker::copy_new_records()
{
    if (flat_ == &own_flat_)
        own_flat_.update(events_, conditions_);
}

void FlatPrefix::update(const std::vector<UnfoldEvent*>& events,
                        const std::vector<UnfoldCondition*>& conditions)
{
    if (preset_starts.empty())
        preset_starts.push_back(0);
    for (size_t i = producers.size(); i < conditions.size(); ++i) {
        const UnfoldCondition* c = conditions[i];
        producers.push_back(c->producer == nullptr ? kNoIndex : c->producer->index);
        places.push_back(c->place);
        consumers.push_back(kNoIndex);
        shared.push_back(0);
    }
    for (size_t i = preset_starts.size() - 1; i < events.size(); ++i) {
        const ConditionList& post = events[i]->postset;
        postset_starts.push_back(post.empty() ? 0 : post.front()->index);
        postset_starts.push_back(post.empty() ? 0 : post.back()->index + 1);
        for (const UnfoldCondition* c : events[i]->preset) {
            presets.push_back(c->index);
            if (consumers[c->index] == kNoIndex) {
                consumers[c->index] = static_cast<uint32_t>(i);
            } else {
                shared[c->index] = 1;
            }
        }
        preset_starts.push_back(static_cast<uint32_t>(presets.size()));
    }
}

// close_past of g at level 1 on the flat copy: the same marks and counts.
void PrefixWalker::close_base_past(uint32_t g)
{
    const FlatPrefix& f = *flat_;
    stack_.push_back(g);
    while (!stack_.empty()) {
        const uint32_t e = stack_.back();
        stack_.pop_back();
        if (event_marks_[e] != 0)
            continue;
        event_marks_[e] = 1;
        for (uint32_t k = f.preset_starts[e]; k < f.preset_starts[e + 1]; ++k) {
            const uint32_t c = f.presets[k];
            shared_met_ += f.shared[c];
            if (condition_marks_[c] != 0)
                continue;
            condition_marks_[c] = 1;
            --counts_[f.places[c]];
            if (f.shared[c]) {
                for (UnfoldEvent* e2 : conditions_[c]->consumers) {
                    if (e2->index == e || event_marks_[e2->index] != 0)
                        continue;
                    event_marks_[e2->index] = -1;
                    ++exclusions_made_;
                    push_conditions(e2->postset.data(), e2->postset.data() + e2->postset.size());
                }
            }
            const uint32_t p = f.producers[c];
            if (p != kNoIndex && event_marks_[p] == 0)
                stack_.push_back(p);
        }
    }
    exclude_future();
}

// From a base with no exclusions to g: g's past is included on top of the
// base's, and then the events of the base's past outside g's are unmarked,
// found from the base down, newest first: such an event is one none of
// whose included consumers is still included. Gives up (false, the marks to
// be cleared) when g's new events consume a condition with another
// consumer, as then the two pasts may be in conflict.
bool PrefixWalker::move_base(const UnfoldEvent* g)
{
    if (base_excludes_)
        return false;
    const uint64_t excluded = exclusions_made_, shared = shared_met_;
    close_base_past(g->index);
    const FlatPrefix& f = *flat_;
    if (exclusions_made_ != excluded || shared_met_ != shared)
        return false;
    constexpr uint8_t kQueued = 1;
    sides_.resize(events_.size(), 0);
    const uint32_t b = base_->index;
    sides_[b] = kQueued;
    touched_.push_back(b);
    heap_.push_back(b);
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end());
        const uint32_t e = heap_.back();
        heap_.pop_back();
        if (e == g->index || in_new_past(e))
            continue;
        sides_[e] = kLeaving;
        event_marks_[e] = 0;
        for (uint32_t k = f.preset_starts[e]; k < f.preset_starts[e + 1]; ++k) {
            const uint32_t c = f.presets[k];
            condition_marks_[c] = 0;
            ++counts_[f.places[c]];
            const uint32_t p = f.producers[c];
            if (p == kNoIndex || sides_[p] != 0)
                continue;
            sides_[p] = kQueued;
            touched_.push_back(p);
            heap_.push_back(p);
            std::push_heap(heap_.begin(), heap_.end());
        }
    }
    for (uint32_t i : touched_)
        sides_[i] = 0;
    touched_.clear();
    base_ = g;
    return true;
}

// Whether an included event taken by move_base has a consumer that stays
// included: every consumer of a higher index that leaves has been taken.
bool PrefixWalker::in_new_past(uint32_t e) const
{
    const FlatPrefix& f = *flat_;
    for (uint32_t c = f.postset_starts[2 * e]; c < f.postset_starts[2 * e + 1]; ++c) {
        if (f.shared[c]) {
            for (const UnfoldEvent* y : conditions_[c]->consumers)
                if (event_marks_[y->index] == 1 && sides_[y->index] != kLeaving)
                    return true;
            continue;
        }
        const uint32_t y = f.consumers[c];
        if (y != kNoIndex && event_marks_[y] == 1 && sides_[y] != kLeaving)
            return true;
    }
    return false;
}

void PrefixWalker::undo_level_one_exclusions()
{
    for (UnfoldCondition* c : level_one_conditions_) {
        condition_marks_[c->index] = 0;
        ++counts_[c->place];
    }
    for (UnfoldEvent* e : level_one_events_)
        event_marks_[e->index] = 0;
    level_one_conditions_.clear();
    level_one_events_.clear();
}

// Events added since the active state was last used are excluded when they
// consume a marked condition (they are in conflict with the base or follow
// an excluded event), and so is their postset; their conditions count as
// available otherwise.
void PrefixWalker::mark_new_records()
{
    for (size_t i = counted_conditions_; i < conditions_.size(); ++i)
        ++counts_[conditions_[i]->place];
    counted_conditions_ = conditions_.size();
    const size_t first = event_marks_.size();
    event_marks_.resize(events_.size(), 0);
    condition_marks_.resize(conditions_.size(), 0);
    for (size_t i = first; i < events_.size(); ++i) {
        const UnfoldEvent* e = events_[i];
        bool excluded = false;
        for (const UnfoldCondition* c : e->preset)
            if (condition_marks_[c->index] != 0) {
                excluded = true;
                break;
            }
        if (!excluded)
            continue;
        event_marks_[i] = -1;
        base_excludes_ = true;
        for (const UnfoldCondition* c : e->postset) {
            if (condition_marks_[c->index] != 0)
                continue;
            condition_marks_[c->index] = -1;
            --counts_[c->place];
        }
    }
}

void PrefixWalker::raise_stamp()
{
    if (stamp_ == 32767)
        report_fatal_and_exit("the configuration walker ran out of levels");
    ++stamp_;
}

UnfoldEvent* PrefixWalker::next_event()
{
    while (!past_.empty()) {
        EventRange& r = past_.back();
        if (r.begin == r.end) {
            past_.pop_back();
            continue;
        }
        return *r.begin++;
    }
    return nullptr;
}

UnfoldCondition* PrefixWalker::next_condition()
{
    while (!future_.empty()) {
        ConditionRange& r = future_.back();
        if (r.begin == r.end) {
            future_.pop_back();
            continue;
        }
        return *r.begin++;
    }
    return nullptr;
}

void PrefixWalker::close_past()
{
    const int16_t s = stamp_;
    while (UnfoldEvent* e = next_event()) {
        if (event_marks_[e->index] != 0)
            continue;
        event_marks_[e->index] = s;
        for (UnfoldCondition* c : e->preset) {
            if (condition_marks_[c->index] != 0)
                continue;
            condition_marks_[c->index] = s;
            --counts_[c->place];
            for (UnfoldEvent* e2 : c->consumers) {
                if (e2 == e || event_marks_[e2->index] != 0)
                    continue;
                event_marks_[e2->index] = -s;
                ++exclusions_made_;
                push_conditions(e2->postset.data(), e2->postset.data() + e2->postset.size());
            }
            if (c->producer != nullptr)
                push_events(&c->producer, &c->producer + 1);
        }
    }
    exclude_future();
}

void PrefixWalker::exclude_future()
{
    const int16_t s = stamp_;
    while (UnfoldCondition* c = next_condition()) {
        if (condition_marks_[c->index] != 0)
            continue;
        condition_marks_[c->index] = -s;
        --counts_[c->place];
        ++exclusions_made_;
        const bool record = recording_ && s == 1;
        if (record)
            level_one_conditions_.push_back(c);
        for (UnfoldEvent* e : c->consumers) {
            if (event_marks_[e->index] != 0)
                continue;
            event_marks_[e->index] = -s;
            if (record)
                level_one_events_.push_back(e);
            push_conditions(e->postset.data(), e->postset.data() + e->postset.size());
        }
    }
}

void PrefixWalker::retract_marks()
{
    const int16_t s = stamp_;
    while (UnfoldEvent* e = next_event()) {
        if (event_marks_[e->index] != s)
            continue;
        event_marks_[e->index] = 0;
        for (UnfoldCondition* c : e->preset) {
            if (condition_marks_[c->index] != s)
                continue;
            condition_marks_[c->index] = 0;
            ++counts_[c->place];
            for (UnfoldEvent* e2 : c->consumers) {
                if (event_marks_[e2->index] != -s)
                    continue;
                event_marks_[e2->index] = 0;
                push_conditions(e2->postset.data(), e2->postset.data() + e2->postset.size());
            }
            if (c->producer != nullptr)
                push_events(&c->producer, &c->producer + 1);
        }
    }
    retract_exclusions();
}

void PrefixWalker::retract_exclusions()
{
    const int16_t s = stamp_;
    while (UnfoldCondition* c = next_condition()) {
        if (condition_marks_[c->index] != -s)
            continue;
        condition_marks_[c->index] = 0;
        ++counts_[c->place];
        for (UnfoldEvent* e : c->consumers) {
            if (event_marks_[e->index] != -s)
                continue;
            event_marks_[e->index] = 0;
            push_conditions(e->postset.data(), e->postset.data() + e->postset.size());
        }
    }
}
