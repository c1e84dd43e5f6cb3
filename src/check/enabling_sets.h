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
    size_t collect(EventT* s, Predicate predicate, std::vector<EventT*>& required, std::vector<EventT*>& excluded)
    {
        required.clear();
        excluded.clear();
        begin_walk();
        if (!s->cutoff.is_cutoff())
            excluded.push_back(s);
        // The local configuration of s without s: the events still below the walk.
        size_t below_count = 0;
        std::vector<EventT*> stack{s};
        while (!stack.empty()) {
            EventT* e = stack.back();
            stack.pop_back();
            for (auto* c : e->preset)
                if (c->producer != nullptr && insert(c->producer)) {
                    ++below_count;
                    stack.push_back(c->producer);
                }
        }
        auto has_successor_below = [this](const EventT* p) {
            for (auto* c : p->postset)
                for (EventT* f : c->consumers)
                    if (contains(f))
                        return true;
            return false;
        };
        stack.assign(1, s);
        while (!stack.empty()) {
            EventT* e = stack.back();
            stack.pop_back();
            for (auto* c : e->preset) {
                EventT* p = c->producer;
                if (p != nullptr && !has_successor_below(p)) {
                    if (predicate(p)) {
                        stack.push_back(p);
                        erase(p);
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
        return below_count;
    }

private:
    void begin_walk()
    {
        if (++stamp_ == 0) {
            std::fill(marks_.begin(), marks_.end(), 0);
            stamp_ = 1;
        }
    }
    bool contains(const EventT* e) const { return e->index < marks_.size() && marks_[e->index] == stamp_; }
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
    uint32_t stamp_ = 0;
};

template <class EventT, class Predicate>
void collect_enabling_sets(EventT* s, Predicate predicate, std::vector<EventT*>& required,
                           std::vector<EventT*>& excluded)
{
    EnablingWalk<EventT> walk;
    walk.collect(s, predicate, required, excluded);
}
