#include "unfold/unfold_configuration.h"

#include <algorithm>

#include "runtime/fnv_hash.h"
#include "runtime/messages.h"
#include "unfold/prefix_walker.h"

ConfigurationScratch::ConfigurationScratch(const UnfoldNet& net)
    : net_(net),
      place_count_(net.places.size(), 0),
      initially_marked_(net.places.size(), 0),
      signal_parity_(net.signal_count, 0),
      base_place_diff_(net.places.size(), 0),
      base_signal_diff_(net.signal_count, 0)
{
    for (uint32_t p = 0; p < net.places.size(); ++p)
        if (net.places[p].tokens != 0)
            initially_marked_[p] = 1;
}

ConfigurationScratch::ConfigurationScratch(const UnfoldNet& net, ConfigurationsOnly) : net_(net) {}

void ConfigurationScratch::next_stamp()
{
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
}

// Walks back from `start` through producers other than `skip`, stamping
// each producer once and appending to `out` (and walking on from) those
// that `take` accepts.
template <class Take>
void ConfigurationScratch::walk_producers(const UnfoldEvent* start, const UnfoldEvent* skip,
                                          Configuration& out, const Take& take)
{
    stack_.clear();
    stack_.push_back(start);
    while (!stack_.empty()) {
        const UnfoldEvent* x = stack_.back();
        stack_.pop_back();
        for (const UnfoldCondition* b : x->preset) {
            const UnfoldEvent* p = b->producer;
            if (p == nullptr || p == skip)
                continue;
            if (p->index >= stamps_.size())
                stamps_.resize(p->index + 1024, 0);
            if (stamps_[p->index] == stamp_)
                continue;
            stamps_[p->index] = stamp_;
            if (!take(p))
                continue;
            out.push_back(p);
            stack_.push_back(p);
        }
    }
}

void ConfigurationScratch::local_configuration(const UnfoldEvent* e, Configuration& out)
{
    out.clear();
    next_stamp();
    out.push_back(e);
    if (e->index != kNoIndex) {
        if (e->index >= stamps_.size())
            stamps_.resize(e->index + 1024, 0);
        stamps_[e->index] = stamp_;
    }
    walk_producers(e, nullptr, out, [](const UnfoldEvent*) { return true; });
}

// Token count changes of the events' places into place_count_ (each
// touched place listed in touched_) and value flips of their signals into
// signal_parity_ (each listed in toggled_); returns the number of dummies.
uint32_t ConfigurationScratch::accumulate_changes(std::span<const UnfoldEvent* const> events)
{
    uint32_t dummies = 0;
    touched_.clear();
    toggled_.clear();
    for (const UnfoldEvent* x : events) {
        const UnfoldNet::TransitionInfo& t = net_.transitions[x->transition];
        if (t.dummy) {
            ++dummies;
        } else {
            if (signal_parity_[t.signal] == 0)
                toggled_.push_back(t.signal);
            signal_parity_[t.signal] ^= 2;  // bit 1: value; bit 0: listed
            signal_parity_[t.signal] |= 1;
        }
        for (uint32_t p : t.preset) {
            if (place_count_[p] == 0)
                touched_.push_back(p);
            --place_count_[p];
        }
        for (uint32_t p : t.postset) {
            if (place_count_[p] == 0)
                touched_.push_back(p);
            ++place_count_[p];
        }
    }
    return dummies;
}

UnfoldState ConfigurationScratch::initial_state()
{
    UnfoldState s;
    s.hash = hash_configuration_state(s);
    return s;
}

// Only the places and signals that the events of [e] touch are looked at, so
// the cost is that of [e], whatever the size of the initial marking.
void ConfigurationScratch::fill_candidate_data(UnfoldEvent* e, const Configuration& lc)
{
    uint32_t depth = 0;
    UnfoldEvent* latest = nullptr;
    for (UnfoldCondition* c : e->preset) {
        UnfoldEvent* p = c->producer;
        if (p == nullptr)
            continue;
        if (p->depth > depth)
            depth = p->depth;
        if (latest == nullptr || p->index > latest->index)
            latest = p;
    }
    e->depth = depth + 1;
    e->latest_producer = latest;
    e->local_size = static_cast<uint32_t>(lc.size());

    e->local_dummies = accumulate_changes(lc);
    marking_ids_.clear();
    int32_t unsafe_place = -1;
    for (uint32_t p : touched_) {
        // A place whose count went back to 0 may be listed twice.
        int32_t n = place_count_[p] + initially_marked_[p];
        if (place_count_[p] != 0 && (n > 0) != (initially_marked_[p] != 0))
            marking_ids_.push_back(p);
        place_count_[p] = 0;
        if (n > 1 && unsafe_place < 0)
            unsafe_place = static_cast<int32_t>(p);
    }
    if (unsafe_place >= 0) {
        Configuration trace(lc);
        sort_by_index(trace);
        report_fatal_and_exit(
            not_safe_message(net_.places[unsafe_place].name, format_event_labels(net_, trace)));
    }
    std::sort(marking_ids_.begin(), marking_ids_.end());
    code_ids_.clear();
    for (uint32_t sig : toggled_) {
        if (signal_parity_[sig] & 2)
            code_ids_.push_back(sig);
        signal_parity_[sig] = 0;
    }
    std::sort(code_ids_.begin(), code_ids_.end());
    store_state(e->state);
}

void ConfigurationScratch::store_state(UnfoldState& s) const
{
    s.assign(marking_ids_, code_ids_, static_cast<uint32_t>(net_.places.size()), net_.signal_count,
             state_storage_);
    s.hash = hash_state_lists(marking_ids_, code_ids_);
}

void ConfigurationScratch::mark_base(bool on)
{
    uint8_t v = on ? 1 : 0;
    for (uint32_t p : base_marking_)
        base_place_diff_[p] = v;
    for (uint32_t sig : base_code_)
        base_signal_diff_[sig] = v;
}

void ConfigurationScratch::clear_base()
{
    pending_base_ = nullptr;
    base_row_ = nullptr;
    base_walker_ = nullptr;
    if (base_ == nullptr)
        return;
    mark_base(false);
    base_ = nullptr;
}

void ConfigurationScratch::set_base(const UnfoldEvent* g, const RelationRow* row)
{
    clear_base();
    pending_base_ = g;
    base_row_ = row;
}

// g's state is flagged only when its first candidate comes, so a search
// that finds nothing costs nothing here.
void ConfigurationScratch::build_base()
{
    base_ = pending_base_;
    pending_base_ = nullptr;
    base_lc_built_ = false;
    base_->state.marking(base_marking_);
    base_->state.code(base_code_);
    mark_base(true);
}

// The events of [c] outside [g], c first, into extra_. Prefix events are
// numbered in causal order, so taking events highest index first, each
// one's successors in [c] have been taken before it: it is in [g] exactly
// when it was reached from g by then. [g] is walked only down to the
// lowest index of an event outside it, not whole.
// An event x of [c] other than c is not in conflict with g and has a lower
// index, so it is either in [g] or concurrent with g. In [g], one of its
// postset conditions is consumed inside [g], so not concurrent with g's
// postset; concurrent with g, all of them are.
void ConfigurationScratch::collect_extra_by_row(const UnfoldEvent* c, const UnfoldEvent* g)
{
    const RelationRow& row = *base_row_;
    extra_.clear();
    extra_.push_back(c);
    next_stamp();
    walk_producers(c, g, extra_, [&row](const UnfoldEvent* p) {
        for (const UnfoldCondition* d : p->postset)
            if (!row.test(d->index))
                return false;
        return true;
    });
}

void ConfigurationScratch::set_base_walker(const PrefixWalker* walker, int16_t level)
{
    base_walker_ = walker;
    base_level_ = level;
}

// As collect_extra_by_row, telling [g]'s events by their walker marks.
void ConfigurationScratch::collect_extra_by_walker(const UnfoldEvent* c, const UnfoldEvent* g)
{
    extra_.clear();
    extra_.push_back(c);
    next_stamp();
    walk_producers(c, g, extra_, [this](const UnfoldEvent* p) {
        const int16_t m = base_walker_->event_mark(p);
        return m < 1 || m > base_level_;
    });
}

void ConfigurationScratch::collect_extra(const UnfoldEvent* c, const UnfoldEvent* g)
{
    if (base_row_ != nullptr) {
        collect_extra_by_row(c, g);
        return;
    }
    if (base_walker_ != nullptr) {
        collect_extra_by_walker(c, g);
        return;
    }
    extra_.clear();
    extra_.push_back(c);
    next_stamp();
    auto later = [](const UnfoldEvent* a, const UnfoldEvent* b) { return a->index < b->index; };
    heap_.clear();
    uint32_t outside = 0;  // queued events reached only from c's other producers
    auto reach = [&](const UnfoldEvent* x, uint8_t side) {
        uint32_t i = x->index;
        if (i >= stamps_.size())
            stamps_.resize(i + 1024, 0);
        if (i >= sides_.size())
            sides_.resize(stamps_.size(), 0);
        if (stamps_[i] != stamp_) {
            stamps_[i] = stamp_;
            sides_[i] = side;
            heap_.push_back(x);
            std::push_heap(heap_.begin(), heap_.end(), later);
            if (side == kSideExtra)
                ++outside;
        } else if (side == kSideBase && sides_[i] == kSideExtra) {
            sides_[i] = kSideBase;
            --outside;
        }
    };
    reach(g, kSideBase);
    for (const UnfoldCondition* b : c->preset)
        if (b->producer != nullptr)
            reach(b->producer, kSideExtra);
    while (outside != 0) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const UnfoldEvent* x = heap_.back();
        heap_.pop_back();
        uint8_t side = sides_[x->index];
        if (side == kSideExtra) {
            --outside;
            extra_.push_back(x);
        }
        for (const UnfoldCondition* b : x->preset)
            if (b->producer != nullptr)
                reach(b->producer, side);
    }
}

bool ConfigurationScratch::fill_from_base(UnfoldEvent* c)
{
    if (pending_base_ != nullptr)
        build_base();
    if (base_ == nullptr)
        return false;
    const UnfoldEvent* g = base_;
    bool consumes_from_g = false;
    for (const UnfoldCondition* b : c->preset)
        if (b->producer == g)
            consumes_from_g = true;
    if (!consumes_from_g)
        return false;
    collect_extra(c, g);
    uint32_t dummies = accumulate_changes(extra_);
    // Marking of [c] on the touched places: that of [g] plus the changes.
    entered_.clear();
    left_.clear();
    bool unsafe = false;
    for (uint32_t p : touched_) {
        int32_t d = place_count_[p];
        if (d == 0)
            continue;  // unchanged, or listed twice
        place_count_[p] = 0;
        int32_t marked_in_g = initially_marked_[p] ^ base_place_diff_[p];
        int32_t n = marked_in_g + d;
        if (n > 1)
            unsafe = true;
        bool differs = (n > 0) != (initially_marked_[p] != 0);
        if (differs && !base_place_diff_[p])
            entered_.push_back(p);
        if (!differs && base_place_diff_[p])
            left_.push_back(p);
    }
    code_entered_.clear();
    code_left_.clear();
    for (uint32_t sig : toggled_) {
        if (signal_parity_[sig] & 2) {
            (base_signal_diff_[sig] ? code_left_ : code_entered_).push_back(sig);
        }
        signal_parity_[sig] = 0;
    }
    if (unsafe)
        return false;

    uint32_t depth = 0;
    for (UnfoldCondition* b : c->preset) {
        UnfoldEvent* p = b->producer;
        if (p != nullptr && p->depth > depth)
            depth = p->depth;
    }
    c->depth = depth + 1;
    c->latest_producer = nullptr;
    for (UnfoldCondition* b : c->preset) {
        UnfoldEvent* p = b->producer;
        if (p != nullptr && (c->latest_producer == nullptr || p->index > c->latest_producer->index))
            c->latest_producer = p;
    }
    c->local_size = g->local_size + static_cast<uint32_t>(extra_.size());
    c->local_dummies = g->local_dummies + dummies;
    // The sorted lists of [g]'s state with the changes merged in.
    auto merge = [](const std::vector<uint32_t>& base, std::vector<uint32_t>& in,
                    std::vector<uint32_t>& out_of, std::vector<uint32_t>& result) {
        std::sort(in.begin(), in.end());
        std::sort(out_of.begin(), out_of.end());
        result.clear();
        result.reserve(base.size() + in.size());
        size_t i = 0, j = 0, k = 0;
        while (i < base.size() || j < in.size()) {
            if (j == in.size() || (i < base.size() && base[i] < in[j])) {
                uint32_t v = base[i++];
                while (k < out_of.size() && out_of[k] < v)
                    ++k;
                if (k < out_of.size() && out_of[k] == v)
                    continue;
                result.push_back(v);
            } else {
                result.push_back(in[j++]);
            }
        }
    };
    merge(base_marking_, entered_, left_, marking_ids_);
    merge(base_code_, code_entered_, code_left_, code_ids_);
    store_state(c->state);
    return true;
}

void ConfigurationScratch::base_configuration(Configuration& out)
{
    if (!base_lc_built_) {
        local_configuration(base_, base_lc_);
        base_lc_built_ = true;
    }
    out.clear();
    out.reserve(extra_.size() + base_lc_.size());
    out.insert(out.end(), extra_.begin(), extra_.end());
    out.insert(out.end(), base_lc_.begin(), base_lc_.end());
}

uint32_t hash_marking_ids(const std::vector<uint32_t>& ids)
{
    uint32_t h = 12345;
    for (size_t i = ids.size(); i-- > 0;)
        h = hash_combine(h, fnv1a_word(ids[i]));
    return h;
}

// An empty code leaves its part at 12345.
uint32_t hash_state_lists(const std::vector<uint32_t>& marking, const std::vector<uint32_t>& code)
{
    uint32_t h = hash_marking_ids(marking);
    uint32_t c = 12345;
    for (size_t i = code.size(); i-- > 0;)
        c = hash_combine(c, fnv1a_word(code[i]));
    return hash_combine(h, c);
}

uint32_t hash_configuration_state(const UnfoldState& s)
{
    std::vector<uint32_t> marking, code;
    s.marking(marking);
    s.code(code);
    return hash_state_lists(marking, code);
}

std::string format_event_labels(const UnfoldNet& net, const Configuration& events)
{
    std::string text;
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += net.transitions[events[i]->transition].name;
    }
    return text;
}

void sort_by_index(Configuration& c)
{
    std::sort(c.begin(), c.end(),
              [](const UnfoldEvent* a, const UnfoldEvent* b) { return a->index < b->index; });
}
