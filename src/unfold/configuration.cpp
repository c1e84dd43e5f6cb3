/*
 * Builds the local configuration of an event by a backward search over producers, and derives from
 * it the event's depth, marking, code and hash. `local_configuration` has to run first, since
 * `fill_candidate_data` works on the list it returns. Both reuse the scratch arrays of one object,
 * so an object serves one thread at a time. The hash functions depend on element order, so a state
 * has to be in its final form before it is hashed.
 */
#include "unfold/configuration.h"

#include <algorithm>

#include "unfold/fatal_report.h"

// A code without bits holds no words, so its hash part stays 12345.
static size_t code_words(const UnfoldNet& net) {
    // 31 signals take 1 word and 32 take 2, so the last word may hold no signal bit; it is still
    // hashed.
    return net.signal_count == 0 ? 0 : net.signal_count / 32 + 1;
}

ConfigurationScratch::ConfigurationScratch(const UnfoldNet& net)
    : net_(net), place_count_(net.places.size(), 0) {
    for (uint32_t p = 0; p < net.places.size(); ++p)
        if (net.places[p].tokens != 0) initially_marked_.push_back(p);
}

void ConfigurationScratch::local_configuration(const UnfoldEvent* e, Configuration& out) {
    out.clear();
    // Raising the stamp unmarks the previous members at once. Stamp 0 means never marked, so when
    // the counter wraps to 0 the array is cleared and counting restarts at 1; otherwise very old
    // stamps would match again.
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
    out.push_back(e);
    // A candidate has no index to stamp and needs none, because the search only goes back to
    // producers and cannot return to it.
    if (e->index != NO_INDEX) {
        if (e->index >= stamps_.size()) stamps_.resize(e->index + 1024, 0);
        stamps_[e->index] = stamp_;
    }
    stack_.clear();
    stack_.push_back(e);
    while (!stack_.empty()) {
        const UnfoldEvent* x = stack_.back();
        stack_.pop_back();
        for (const UnfoldCondition* c : x->preset) {
            const UnfoldEvent* p = c->producer;
            if (p == nullptr) continue;
            if (p->index >= stamps_.size()) stamps_.resize(p->index + 1024, 0);
            if (stamps_[p->index] == stamp_) continue;
            // Stamped when pushed, not when popped, so an event reached through several conditions
            // enters `out` and the stack once.
            stamps_[p->index] = stamp_;
            out.push_back(p);
            stack_.push_back(p);
        }
    }
}

void ConfigurationScratch::finish_state(UnfoldState& s) {
    s.hash = hash_configuration_state(s);
}

UnfoldState ConfigurationScratch::initial_state() {
    UnfoldState s;
    s.marking = initially_marked_;
    s.code.assign(code_words(net_), 0);
    finish_state(s);
    return s;
}

void ConfigurationScratch::fill_candidate_data(UnfoldEvent* e, const Configuration& lc) {
    uint32_t depth = 0;
    UnfoldEvent* latest = nullptr;
    for (UnfoldCondition* c : e->preset) {
        UnfoldEvent* p = c->producer;
        if (p == nullptr) continue;
        if (p->depth > depth) depth = p->depth;
        if (latest == nullptr || p->index > latest->index) latest = p;
    }
    // Producers of depth 2 and 4 give depth 5; without a producer the depth is 1 and `latest`
    // stays null.
    e->depth = depth + 1;
    e->latest_producer = latest;
    e->local_size = static_cast<uint32_t>(lc.size());

    UnfoldState& s = e->state;
    s.code.assign(code_words(net_), 0);
    uint32_t dummies = 0;
    touched_.clear();
    for (const UnfoldEvent* x : lc) {
        const UnfoldNet::TransitionInfo& t = net_.transitions[x->transition];
        if (t.dummy) {
            ++dummies;
        } else {
            // Two edges of one signal cancel out, so the bit is the parity of its edges in [e].
            // Signal 37 is bit 5 of word 1.
            s.code[t.signal >> 5] ^= 1u << (t.signal & 31);
        }
        for (uint32_t p : t.preset) {
            // The events come in no causal order, so a count may go below zero on the way; only
            // the final sum matters. A count going 0, -1, 0, 1 lists its place twice.
            if (place_count_[p] == 0) touched_.push_back(p);
            --place_count_[p];
        }
        for (uint32_t p : t.postset) {
            if (place_count_[p] == 0) touched_.push_back(p);
            ++place_count_[p];
        }
    }
    e->local_dummies = dummies;
    for (uint32_t p : initially_marked_) {
        if (place_count_[p] == 0) touched_.push_back(p);
        ++place_count_[p];
    }
    s.marking.clear();
    int32_t unsafe_place = -1;
    for (uint32_t p : touched_) {
        int32_t n = place_count_[p];
        // Zeroing here leaves the array clean for the next call and makes a second listing of the
        // place read 0, so it enters the marking once.
        place_count_[p] = 0;
        if (n > 0) s.marking.push_back(p);
        if (n > 1 && unsafe_place < 0) unsafe_place = static_cast<int32_t>(p);
    }
    if (unsafe_place >= 0) {
        Configuration trace(lc);
        sort_by_index(trace);
        report_fatal_and_exit(not_safe_message(net_.places[unsafe_place].name,
                                               format_event_labels(net_, trace)));
    }
    // Sorting makes equal markings identical lists with equal hashes, whatever order the events
    // came in.
    std::sort(s.marking.begin(), s.marking.end());
    finish_state(s);
}

static uint32_t fnv1a_word(uint32_t w) {
    uint32_t f = 0x811c9dc5u;
    // Bytes are taken by shifts, lowest first, so the result does not depend on the machine's byte
    // order.
    for (int i = 0; i < 4; ++i) {
        f ^= (w >> (8 * i)) & 0xffu;
        f *= 16777619u;
    }
    return f;
}

uint32_t hash_marking_ids(const std::vector<uint32_t>& ids) {
    uint32_t h = 12345;
    for (size_t i = ids.size(); i-- > 0;) {
        uint32_t f = fnv1a_word(ids[i]);
        h ^= f + 0x9e3779b9u + (h << 6) + (h >> 2);
    }
    return h;
}

// Only the words the code holds are read; a code without bits leaves 12345.
uint32_t hash_configuration_state(const UnfoldState& s) {
    uint32_t h = hash_marking_ids(s.marking);
    uint32_t c = 12345;
    for (size_t i = s.code.size(); i-- > 0;) {
        uint32_t f = fnv1a_word(s.code[i]);
        c ^= f + 0x9e3779b9u + (c << 6) + (c >> 2);
    }
    return h ^ (c + 0x9e3779b9u + (h << 6) + (h >> 2));
}

std::string format_event_labels(const UnfoldNet& net, const Configuration& events) {
    std::string text;
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0) text += ", ";
        text += net.transitions[events[i]->transition].name;
    }
    return text;
}


void sort_by_index(Configuration& c) {
    std::sort(c.begin(), c.end(), [](const UnfoldEvent* a, const UnfoldEvent* b) {
        return a->index < b->index;
    });
}
