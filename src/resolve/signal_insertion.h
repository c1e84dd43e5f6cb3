#pragma once
// Where one transition x of a new signal goes in the STG: before or after a
// transition (taking over some of its places), concurrently between two
// transitions, or between sets of sources and targets. Plain values over
// non-owning node pointers of the current net.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/bit_vector.h"
#include "model/stg_net.h"

enum InsertionKind : uint8_t {
    INSERT_BEFORE = 0,      // x takes over `places` of t's preset
    INSERT_AFTER = 1,       // x takes over `places` of t's postset
    INSERT_CONCURRENT = 2,  // places <u,x> (marked or not) and <x,t>
    INSERT_GENERAL = 3,     // places <s,x> per source, <x,d> per target
};

struct SignalInsertion {
    InsertionKind kind = INSERT_BEFORE;
    // INSERT_BEFORE, INSERT_AFTER: the transition; INSERT_CONCURRENT: the
    // target.
    StgTransition* t = nullptr;
    // INSERT_CONCURRENT: the source.
    StgTransition* u = nullptr;
    // INSERT_CONCURRENT: <u,x> carries a token.
    bool marked = false;
    // INSERT_BEFORE / INSERT_AFTER: ascending index, a subset of t's preset
    // / postset.
    std::vector<StgPlace*> places;
    // INSERT_GENERAL: ascending index, no repetitions; bit i of marks
    // belongs to sources[i].
    std::vector<StgTransition*> sources;
    BitVector marks;
    std::vector<StgTransition*> targets;

    static SignalInsertion before(StgTransition* t, std::vector<StgPlace*> places);
    static SignalInsertion after(StgTransition* t, std::vector<StgPlace*> places);
    static SignalInsertion concurrent(StgTransition* u, bool marked, StgTransition* t);
    static SignalInsertion general(std::vector<StgTransition*> sources, BitVector marks,
                                   std::vector<StgTransition*> targets);

    // t, t or u; null for INSERT_GENERAL.
    StgTransition* anchor() const;
    bool is_sequential() const { return kind == INSERT_BEFORE || kind == INSERT_AFTER; }

    // Two INSERT_BEFORE or two INSERT_AFTER records: same t, same places.
    static bool equals(const SignalInsertion& a, const SignalInsertion& b);
    // Two INSERT_GENERAL records: same sources, marks and targets.
    static bool same_sets(const SignalInsertion& a, const SignalInsertion& b);
    // The strict total order of records (anchor, kind, then the fields).
    static bool less(const SignalInsertion& a, const SignalInsertion& b);

    // Does y directly follow x?
    bool feeds_transition(const StgTransition* y) const;
    // Is the record still applicable to the net? Records whose anchor is no
    // longer a transition of the net fit.
    bool fits_net(const StgNet& net) const;
};

// Same kind and the kind's equality.
bool operator==(const SignalInsertion& a, const SignalInsertion& b);

struct SignalInsertionHash {
    size_t operator()(const SignalInsertion& r) const;
};

// The transitions that will directly precede x / that x will directly
// precede, sorted by index, each once.
std::vector<StgTransition*> insertion_visit_a(const SignalInsertion& r);
std::vector<StgTransition*> insertion_visit_b(const SignalInsertion& r);

// INSERT_BEFORE and INSERT_AFTER records in the list.
uint32_t count_sequential_insertions(const std::vector<SignalInsertion>& list);
