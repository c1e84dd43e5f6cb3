/*
 * Builds, compares, orders and hashes the records that say where a new transition goes, and works
 * out which neighbours it would get. The factories fill the fields of one kind and leave the rest
 * at their defaults, so readers must go by the kind. Comparison and hashing rest largely on node
 * indices, which makes them meaningful only between records of the same net numbering. The
 * neighbour queries read the net's current presets and postsets, so fits_net() should be asked
 * first when the net has changed since the record was made.
 */
#include "resolve/signal_insertion.h"

#include <algorithm>

#include "check/conflict_core.h"
#include "model/configuration.h"
#include "resolve/node_order.h"

// The places are stored as given, neither sorted nor checked. The caller must pass them in
// ascending index order, because the comparisons and sorted searches rely on it.
SignalInsertion SignalInsertion::before(StgTransition* t, std::vector<StgPlace*> places)
{
    SignalInsertion r;
    r.kind = INSERT_BEFORE;
    r.t = t;
    r.places = std::move(places);
    return r;
}

SignalInsertion SignalInsertion::after(StgTransition* t, std::vector<StgPlace*> places)
{
    SignalInsertion r = before(t, std::move(places));
    r.kind = INSERT_AFTER;
    return r;
}

SignalInsertion SignalInsertion::concurrent(StgTransition* u, bool marked, StgTransition* t)
{
    SignalInsertion r;
    r.kind = INSERT_CONCURRENT;
    r.u = u;
    r.marked = marked;
    r.t = t;
    return r;
}

// Bit i of marks goes with sources[i], so a caller that sorts the sources must move the bits along
// with them.
SignalInsertion SignalInsertion::general(std::vector<StgTransition*> sources, BitVector marks,
                                         std::vector<StgTransition*> targets)
{
    SignalInsertion r;
    r.kind = INSERT_GENERAL;
    r.sources = std::move(sources);
    r.marks = std::move(marks);
    r.targets = std::move(targets);
    return r;
}

StgTransition* SignalInsertion::anchor() const
{
    switch (kind) {
        case INSERT_BEFORE:
        case INSERT_AFTER:
            return t;
        case INSERT_CONCURRENT:
            return u;
        default:
            return nullptr;
    }
}

// Does not look at the kind, so operator== has to compare the kinds first: a before and an after
// record could otherwise match on t and places.
bool SignalInsertion::equals(const SignalInsertion& a, const SignalInsertion& b)
{
    return a.t == b.t && node_ids_equal(a.places, b.places);
}

bool SignalInsertion::same_sets(const SignalInsertion& a, const SignalInsertion& b)
{
    return node_ids_equal(a.sources, b.sources) && a.marks == b.marks &&
           node_ids_equal(a.targets, b.targets);
}

bool operator==(const SignalInsertion& a, const SignalInsertion& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
        case INSERT_BEFORE:
        case INSERT_AFTER:
            return SignalInsertion::equals(a, b);
        case INSERT_CONCURRENT:
            return a.u->index == b.u->index && a.marked == b.marked && a.t->index == b.t->index;
        default:
            return SignalInsertion::same_sets(a, b);
    }
}

// Records with an anchor go by its index first: a concurrent record at anchor 4 precedes a before
// record at anchor 7. A general record has no anchor to read, so any pair with one goes straight
// to the kind, and general records come last because their kind has the highest value.
bool SignalInsertion::less(const SignalInsertion& a, const SignalInsertion& b)
{
    if (a.kind != INSERT_GENERAL && b.kind != INSERT_GENERAL) {
        uint32_t x = a.anchor()->index;
        uint32_t y = b.anchor()->index;
        if (x != y)
            return x < y;
    }
    if (a.kind != b.kind)
        return a.kind < b.kind;
    switch (a.kind) {
        case INSERT_BEFORE:
        case INSERT_AFTER:
            // Length decides before content, so a record with the one place 9 precedes one with
            // places 2 and 3.
            if (a.places.size() != b.places.size())
                return a.places.size() < b.places.size();
            return node_ids_less(a.places, b.places);
        case INSERT_CONCURRENT:
            // The anchors tie here, so u is the same on both sides; the unmarked record comes
            // first.
            if (a.marked != b.marked)
                return !a.marked;
            return a.t->index < b.t->index;
        default:
            if (a.sources.size() != b.sources.size())
                return a.sources.size() < b.sources.size();
            if (!node_ids_equal(a.sources, b.sources))
                return node_ids_less(a.sources, b.sources);
            if (int c = BitVector::compare(a.marks, b.marks); c != 0)
                return c < 0;
            if (a.targets.size() != b.targets.size())
                return a.targets.size() < b.targets.size();
            return node_ids_less(a.targets, b.targets);
    }
}

size_t SignalInsertionHash::operator()(const SignalInsertion& r) const
{
    // The braces make a vector with one element, the kind, not a vector of that size. A before
    // record on transition 5 with places 2 and 3 hashes the list 0, 5, 2, 3. Fields that
    // operator== ignores must stay out, or equal records could get different hashes.
    std::vector<uint32_t> ids{r.kind};
    switch (r.kind) {
        case INSERT_BEFORE:
        case INSERT_AFTER:
            ids.push_back(r.t->index);
            for (const StgPlace* p : r.places)
                ids.push_back(p->index);
            break;
        case INSERT_CONCURRENT:
            ids.push_back(r.u->index);
            ids.push_back(r.marked ? 1 : 0);
            ids.push_back(r.t->index);
            break;
        default:
            for (const StgTransition* s : r.sources)
                ids.push_back(s->index);
            // The bit count separates sources from targets. Without marks, sources 1, 2 with
            // target 3 and source 1 with targets 2, 3 would give the same list.
            ids.push_back(r.marks.bit_count);
            for (uint32_t i = 0; i < r.marks.bit_count; ++i)
                ids.push_back(r.marks.test(i) ? 1 : 0);
            for (const StgTransition* d : r.targets)
                ids.push_back(d->index);
            break;
    }
    return hash_id_vector(ids);
}

bool SignalInsertion::feeds_transition(const StgTransition* y) const
{
    switch (kind) {
        case INSERT_BEFORE:
        case INSERT_CONCURRENT:
            return y->index == t->index;
        case INSERT_AFTER:
            // y follows x when it consumes from one of the places x takes over. Both ranges must
            // be in ascending index order.
            return sorted_nodes_intersect(places.begin(), places.end(), y->preset.begin(),
                                          y->preset.end());
        default:
            return sorted_nodes_contain(targets, y->index);
    }
}

bool SignalInsertion::fits_net(const StgNet& net) const
{
    if (kind != INSERT_BEFORE && kind != INSERT_AFTER)
        return true;
    // Found by address: a transition or place removed from the net (freed,
    // the others renumbered) is never read.
    if (std::find(net.transitions.begin(), net.transitions.end(), t) == net.transitions.end())
        return true;
    // t is known to be in the net now, so its lists may be read. The recorded places are compared
    // as pointers and not read; one place missing from t's side is enough to make the record
    // unfit.
    const NodeArray<StgPlace>& side = kind == INSERT_BEFORE ? t->preset : t->postset;
    return std::all_of(places.begin(), places.end(), [&side](const StgPlace* p) {
        return std::find(side.begin(), side.end(), p) != side.end();
    });
}

std::vector<StgTransition*> insertion_visit_a(const SignalInsertion& r)
{
    std::vector<StgTransition*> out;
    switch (r.kind) {
        case INSERT_BEFORE:
            for (const StgPlace* p : r.places)
                out.insert(out.end(), p->preset.begin(), p->preset.end());
            // Places may share a producer: presets 3, 5 and 5, 8 give 3, 5, 8.
            sort_unique_nodes(out);
            break;
        case INSERT_AFTER:
            out.push_back(r.t);
            break;
        case INSERT_CONCURRENT:
            out.push_back(r.u);
            break;
        default:
            out = r.sources;
            break;
    }
    return out;
}

std::vector<StgTransition*> insertion_visit_b(const SignalInsertion& r)
{
    std::vector<StgTransition*> out;
    switch (r.kind) {
        case INSERT_BEFORE:
        case INSERT_CONCURRENT:
            out.push_back(r.t);
            break;
        case INSERT_AFTER:
            for (const StgPlace* p : r.places)
                out.insert(out.end(), p->postset.begin(), p->postset.end());
            sort_unique_nodes(out);
            break;
        default:
            out = r.targets;
            break;
    }
    return out;
}

uint32_t count_sequential_insertions(const std::vector<SignalInsertion>& list)
{
    return static_cast<uint32_t>(std::count_if(
        list.begin(), list.end(), [](const SignalInsertion& r) { return r.is_sequential(); }));
}
