/*
 * Stores states as one packed word block, and creates and ends event records either on the heap or
 * in a bump storage. A state's block is an id list or a bitset, whichever is shorter, and the
 * choice depends only on the ids and the net's counts, so equal states of one net can be compared
 * word by word. Heap records and stored records each have their own ending function, and the two
 * must not be mixed.
 */
#include "unfold/unfold_records.h"

#include <algorithm>
#include <cstring>
#include <new>

// The copy gets its own heap block even when the source's words lie in a bump storage, so it does
// not depend on that storage's lifetime.
UnfoldState::UnfoldState(const UnfoldState& other) : hash(other.hash), words_(other.words_)
{
    if (words_ != 0) {
        data_ = new uint32_t[words_];
        on_heap_ = true;
        std::memcpy(data_, other.data_, sizeof(uint32_t) * words_);
    }
}

UnfoldState& UnfoldState::operator=(const UnfoldState& other)
{
    if (this != &other)
        *this = UnfoldState(other);
    return *this;
}

// The source is left empty, so the block keeps a single owner.
UnfoldState::UnfoldState(UnfoldState&& other) noexcept
    : hash(other.hash), words_(other.words_), on_heap_(other.on_heap_), data_(other.data_)
{
    other.words_ = 0;
    other.on_heap_ = false;
    other.data_ = nullptr;
}

UnfoldState& UnfoldState::operator=(UnfoldState&& other) noexcept
{
    if (this != &other) {
        release();
        hash = other.hash;
        words_ = other.words_;
        on_heap_ = other.on_heap_;
        data_ = other.data_;
        other.words_ = 0;
        other.on_heap_ = false;
        other.data_ = nullptr;
    }
    return *this;
}

// Both lists must be ascending: the range test looks at the last id only, and the list form is
// compared as written.
void UnfoldState::assign(const std::vector<uint32_t>& marking, const std::vector<uint32_t>& code,
                         uint32_t place_count, uint32_t signal_count, BumpStorage* storage)
{
    uint32_t m = static_cast<uint32_t>(marking.size()), c = static_cast<uint32_t>(code.size());
    if (m == 0 && c == 0) {
        words_ = 0;
        release();
        return;
    }
    uint32_t pw = (place_count + 31) / 32, sw = (signal_count + 31) / 32;
    // Ids past the net's counts (never from a net itself) stay in the list form.
    bool bitset = pw + sw < m + c && (m == 0 || marking.back() < place_count) &&
                  (c == 0 || code.back() < signal_count);
    // With 100 places and 10 signals a bitset takes 4 + 1 words: 6 ids make it shorter, 5 ids stay
    // a list. The extra word is the header.
    uint32_t words = 1 + (bitset ? pw + sw : m + c);
    // A block of the same length is overwritten where it lies, whichever storage it came from.
    if (words != words_ || data_ == nullptr) {
        release();
        if (storage != nullptr) {
            data_ = static_cast<uint32_t*>(storage->allocate(sizeof(uint32_t) * words));
        } else {
            data_ = new uint32_t[words];
            on_heap_ = true;
        }
        words_ = words;
    }
    uint32_t* d = data_;
    if (bitset) {
        std::fill(d, d + words, 0u);
        d[0] = kBitset | pw;
        for (uint32_t p : marking)
            d[1 + p / 32] |= 1u << (p % 32);
        for (uint32_t sig : code)
            d[1 + pw + sig / 32] |= 1u << (sig % 32);
    } else {
        // The header holds the marking's length, which tells where the code's ids begin.
        d[0] = m;
        std::copy(marking.begin(), marking.end(), d + 1);
        std::copy(code.begin(), code.end(), d + 1 + m);
    }
}

void UnfoldState::marking(std::vector<uint32_t>& out) const
{
    out.clear();
    for_each_place([&](uint32_t p) { out.push_back(p); });
}

void UnfoldState::code(std::vector<uint32_t>& out) const
{
    out.clear();
    for_each_signal([&](uint32_t sig) { out.push_back(sig); });
}

bool UnfoldState::same_contents(const UnfoldState& other) const
{
    return words_ == other.words_ &&
           (words_ == 0 || std::memcmp(data_, other.data_, sizeof(uint32_t) * words_) == 0);
}

bool states_equal(const UnfoldState& a, const UnfoldState& b)
{
    // The hash rejects most unequal pairs cheaply; the words settle collisions.
    return a.hash == b.hash && a.same_contents(b);
}

// Frees the event and the conditions it produced; its preset belongs to other events or the
// initial marking and is left alone.
void destroy_candidate(UnfoldEvent* e)
{
    for (UnfoldCondition* c : e->postset)
        delete c;
    delete e;
}

UnfoldEvent* new_stored_event(BumpStorage& storage)
{
    UnfoldEvent* e = new (storage.allocate(sizeof(UnfoldEvent))) UnfoldEvent;
    e->preset = ConditionList(RecordAllocator<UnfoldCondition*>(&storage));
    e->postset = ConditionList(RecordAllocator<UnfoldCondition*>(&storage));
    return e;
}

UnfoldCondition* new_stored_condition(BumpStorage& storage)
{
    return new (storage.allocate(sizeof(UnfoldCondition))) UnfoldCondition;
}

// Runs destructors only, since the memory belongs to the storage. The conditions go first because
// the list naming them is part of the event.
void end_stored_candidate(UnfoldEvent* e)
{
    for (UnfoldCondition* c : e->postset)
        c->~UnfoldCondition();
    e->~UnfoldEvent();
}

void UnfoldEvent::set_cutoff_correspondents(const std::vector<UnfoldEvent*>& maximal)
{
    if (maximal.empty()) {
        set_cutoff_initial();
    } else if (maximal.size() == 1) {
        set_cutoff_event(maximal[0]);
    } else {
        cutoff = CUTOFF_SEVERAL;
        correspondent = nullptr;
        correspondents = maximal;
    }
}
