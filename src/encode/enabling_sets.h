#pragma once
// The walk behind an event's enabled literal through chains of events that
// a predicate selects (dummy events in the STG encodings): the events that
// must be in a configuration and those that must not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/prefix.h"

// Marks by event index, reused from walk to walk: a caller that walks from
// many events keeps one, so that each walk costs the size of the local
// configuration and not of the prefix.
template <class EventT>
class EnablingWalk {
public:
    // Fills required and excluded; returns the size of the local
    // configuration of s without s.
    template <class Predicate>
    size_t collect(EventT* s, Predicate predicate, std::vector<EventT*>& required,
                   std::vector<EventT*>& excluded)
    {
        begin_walk();
        // The local configuration of s without s: the events still below the walk.
        const size_t below_count = mark_past(s, SIZE_MAX);
        walk_chains(
            s, predicate, [this](const EventT* f) { return contains(f); },
            [this](const EventT* p) { erase(p); }, required, excluded);
        return below_count;
    }

    // The same sets without the size, looking at [s] only as deep as the
    // questions need: the past of s is explored from the top index down,
    // and whether an event lies below s is asked only once every event of
    // the past above it has been expanded.
    template <class Predicate>
    void collect_sets(EventT* s, Predicate predicate, std::vector<EventT*>& required,
                      std::vector<EventT*>& excluded)
    {
        begin_walk();
        frontier_.clear();
        auto higher_index_last = [](const EventT* a, const EventT* b) {
            return a->index < b->index;
        };
        auto expand = [&](const EventT* e) {
            for (auto* c : e->preset)
                if (c->producer != nullptr && insert(c->producer)) {
                    frontier_.push_back(c->producer);
                    std::push_heap(frontier_.begin(), frontier_.end(), higher_index_last);
                }
        };
        // Events are numbered in causal order: once nothing above f waits,
        // f is marked exactly when it is in the past of s.
        auto below = [&](const EventT* f) {
            if (f->index >= s->index)
                return false;
            while (!frontier_.empty() && frontier_.front()->index > f->index) {
                std::pop_heap(frontier_.begin(), frontier_.end(), higher_index_last);
                EventT* e = frontier_.back();
                frontier_.pop_back();
                expand(e);
            }
            return contains(f) && !walked(f);
        };
        expand(s);
        walk_chains(
            s, predicate, below, [this](const EventT* p) { mark_walked(p); }, required, excluded);
    }

    // |[s]| when it is below `bound`, else `bound`: the walk stops there.
    size_t local_size_up_to(EventT* s, size_t bound)
    {
        if (bound <= 1)
            return bound;
        begin_walk();
        return 1 + mark_past(s, bound - 1);
    }

private:
    // Marks the past of s without s, stopping once `bound` events are
    // marked; returns how many are.
    size_t mark_past(EventT* s, size_t bound)
    {
        size_t count = 0;
        frontier_.assign(1, s);
        while (!frontier_.empty()) {
            EventT* e = frontier_.back();
            frontier_.pop_back();
            for (auto* c : e->preset)
                if (c->producer != nullptr && insert(c->producer)) {
                    if (++count >= bound)
                        return count;
                    frontier_.push_back(c->producer);
                }
        }
        return count;
    }

    // The walk from s up the chains of selected events, given the marked
    // past of s: below(f) tells whether f is still in the past under the
    // walk, leave(p) takes a walked event p out of it. Fills required and
    // excluded, sorted by index.
    template <class Predicate, class Below, class Leave>
    void walk_chains(EventT* s, Predicate& predicate, Below&& below, Leave&& leave,
                     std::vector<EventT*>& required, std::vector<EventT*>& excluded)
    {
        required.clear();
        excluded.clear();
        if (!s->cutoff.is_cutoff())
            excluded.push_back(s);
        auto has_successor_below = [&below](const EventT* p) {
            for (auto* c : p->postset)
                for (EventT* f : c->consumers)
                    if (below(f))
                        return true;
            return false;
        };
        std::vector<EventT*> stack{s};
        while (!stack.empty()) {
            EventT* e = stack.back();
            stack.pop_back();
            for (auto* c : e->preset) {
                EventT* p = c->producer;
                if (p != nullptr && !has_successor_below(p)) {
                    if (predicate(p)) {
                        stack.push_back(p);
                        leave(p);
                    } else {
                        required.push_back(p);
                    }
                }
                for (EventT* f : c->consumers)
                    if (!f->cutoff.is_cutoff() && f != e)
                        excluded.push_back(f);
            }
        }
        auto by_index = [](const EventT* a, const EventT* b) { return a->index < b->index; };
        for (auto* list : {&required, &excluded}) {
            std::sort(list->begin(), list->end(), by_index);
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
    }

    bool walked(const EventT* e) const
    {
        return e->index < walked_.size() && walked_[e->index] == stamp_;
    }
    void mark_walked(const EventT* e)
    {
        if (e->index >= walked_.size())
            walked_.resize(static_cast<size_t>(e->index) + 1, 0);
        walked_[e->index] = stamp_;
    }
    void begin_walk()
    {
        if (++stamp_ == 0) {
            std::fill(marks_.begin(), marks_.end(), 0);
            std::fill(walked_.begin(), walked_.end(), 0);
            stamp_ = 1;
        }
    }
    bool contains(const EventT* e) const
    {
        return e->index < marks_.size() && marks_[e->index] == stamp_;
    }
    bool insert(const EventT* e)
    {
        if (e->index >= marks_.size())
            marks_.resize(static_cast<size_t>(e->index) + 1, 0);
        if (marks_[e->index] == stamp_)
            return false;
        marks_[e->index] = stamp_;
        return true;
    }
    void erase(const EventT* e)
    {
        if (contains(e))
            marks_[e->index] = 0;
    }

    std::vector<uint32_t> marks_;
    std::vector<uint32_t> walked_;
    std::vector<EventT*> frontier_;
    uint32_t stamp_ = 0;
};

template <class EventT, class Predicate>
void collect_enabling_sets(EventT* s, Predicate predicate, std::vector<EventT*>& required,
                           std::vector<EventT*>& excluded)
{
    EnablingWalk<EventT> walk;
    walk.collect(s, predicate, required, excluded);
}
