#include "unfold/prefix_walker.h"

#include <algorithm>

#include "unfold/fatal_report.h"

PrefixWalker::PrefixWalker(const UnfoldNet& net, const std::vector<UnfoldEvent*>& events,
                           const std::vector<UnfoldCondition*>& conditions)
    : events_(events), conditions_(conditions), base_counts_(net.places.size(), 0) {
    reset();
}

void PrefixWalker::reset() {
    stamp_ = 1;
    for (size_t i = counted_conditions_; i < conditions_.size(); ++i)
        ++base_counts_[conditions_[i]->place];
    counted_conditions_ = conditions_.size();
    event_marks_.assign(events_.size(), 0);
    condition_marks_.assign(conditions_.size(), 0);
    counts_ = base_counts_;
    past_.clear();
    future_.clear();
}

void PrefixWalker::raise_stamp() {
    if (stamp_ == 32767) report_fatal_and_exit("the configuration walker ran out of levels");
    ++stamp_;
}

UnfoldEvent* PrefixWalker::next_event() {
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

UnfoldCondition* PrefixWalker::next_condition() {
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

void PrefixWalker::close_past() {
    const int16_t s = stamp_;
    while (UnfoldEvent* e = next_event()) {
        if (event_marks_[e->index] != 0) continue;
        event_marks_[e->index] = s;
        for (UnfoldCondition* c : e->preset) {
            if (condition_marks_[c->index] != 0) continue;
            condition_marks_[c->index] = s;
            --counts_[c->place];
            for (UnfoldEvent* e2 : c->consumers) {
                if (e2 == e || event_marks_[e2->index] != 0) continue;
                event_marks_[e2->index] = -s;
                push_conditions(e2->postset.data(), e2->postset.data() + e2->postset.size());
            }
            if (c->producer != nullptr) push_events(&c->producer, &c->producer + 1);
        }
    }
    exclude_future();
}

void PrefixWalker::exclude_future() {
    const int16_t s = stamp_;
    while (UnfoldCondition* c = next_condition()) {
        if (condition_marks_[c->index] != 0) continue;
        condition_marks_[c->index] = -s;
        --counts_[c->place];
        for (UnfoldEvent* e : c->consumers) {
            if (event_marks_[e->index] != 0) continue;
            event_marks_[e->index] = -s;
            push_conditions(e->postset.data(), e->postset.data() + e->postset.size());
        }
    }
}

void PrefixWalker::retract_marks() {
    const int16_t s = stamp_;
    while (UnfoldEvent* e = next_event()) {
        if (event_marks_[e->index] != s) continue;
        event_marks_[e->index] = 0;
        for (UnfoldCondition* c : e->preset) {
            if (condition_marks_[c->index] != s) continue;
            condition_marks_[c->index] = 0;
            ++counts_[c->place];
            for (UnfoldEvent* e2 : c->consumers) {
                if (event_marks_[e2->index] != -s) continue;
                event_marks_[e2->index] = 0;
                push_conditions(e2->postset.data(), e2->postset.data() + e2->postset.size());
            }
            if (c->producer != nullptr) push_events(&c->producer, &c->producer + 1);
        }
    }
    retract_exclusions();
}

void PrefixWalker::retract_exclusions() {
    const int16_t s = stamp_;
    while (UnfoldCondition* c = next_condition()) {
        if (condition_marks_[c->index] != -s) continue;
        condition_marks_[c->index] = 0;
        ++counts_[c->place];
        for (UnfoldEvent* e : c->consumers) {
            if (event_marks_[e->index] != -s) continue;
            event_marks_[e->index] = 0;
            push_conditions(e->postset.data(), e->postset.data() + e->postset.size());
        }
    }
}
