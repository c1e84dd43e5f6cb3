#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "model/prefix.h"
#include "unfold/bump_storage.h"

// Condition and event records of the prefix under construction. A record not
// yet in the prefix has index kNoIndex, so sorting by index puts it last.

struct UnfoldEvent;
struct UnfoldCondition;

// Allocates from a storage when given one, freeing nothing (the memory goes
// with the storage), else from the heap.
template <class T>
struct RecordAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    BumpStorage* storage = nullptr;

    RecordAllocator() = default;
    explicit RecordAllocator(BumpStorage* s) : storage(s) {}
    template <class U>
    RecordAllocator(const RecordAllocator<U>& other) : storage(other.storage)
    {
    }
    T* allocate(size_t n)
    {
        return static_cast<T*>(storage != nullptr ? storage->allocate(n * sizeof(T))
                                                  : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t)
    {
        if (storage == nullptr)
            ::operator delete(p);
    }
    friend bool operator==(const RecordAllocator& a, const RecordAllocator& b)
    {
        return a.storage == b.storage;
    }
};

// An event's preset or postset.
using ConditionList = std::vector<UnfoldCondition*, RecordAllocator<UnfoldCondition*>>;

struct UnfoldCondition {
    uint32_t index = kNoIndex;
    UnfoldEvent* producer = nullptr;  // null for an initial condition
    uint32_t place = 0;
    std::vector<UnfoldEvent*> consumers;
};

// The state reached by a configuration, kept as its difference from the
// initial state: the places whose marking differs from the initial marking
// and the signals whose value differs from the initial code. It is stored
// in one block, as the two ascending id lists or, when that takes fewer
// words, as one bit per place and per signal of the net. The form follows
// from the contents and the net's size alone, so equal states of one net
// are stored alike and compare word by word.
class UnfoldState {
public:
    uint32_t hash = 0;

    UnfoldState() = default;
    ~UnfoldState() { release(); }
    UnfoldState(const UnfoldState& other);
    UnfoldState& operator=(const UnfoldState& other);
    UnfoldState(UnfoldState&& other) noexcept;
    UnfoldState& operator=(UnfoldState&& other) noexcept;

    // Stores the ascending lists of a net with the given numbers of places
    // and signals, in `storage` when given (else on the heap); the hash is
    // left to the caller.
    void assign(const std::vector<uint32_t>& marking, const std::vector<uint32_t>& code,
                uint32_t place_count, uint32_t signal_count, BumpStorage* storage = nullptr);
    // The ascending lists, into `out`.
    void marking(std::vector<uint32_t>& out) const;
    void code(std::vector<uint32_t>& out) const;
    template <class F>
    void for_each_place(F&& f) const;
    template <class F>
    void for_each_signal(F&& f) const;
    // Words stored (0 for the initial state).
    uint32_t stored_words() const { return words_; }
    bool same_contents(const UnfoldState& other) const;

private:
    // Bitset form: the first word is kBitset | place words, then the place
    // words and the signal words. List form: the first word is the number
    // of places, then the places and the signals.
    static constexpr uint32_t kBitset = 0x80000000u;
    uint32_t words_ = 0;
    bool on_heap_ = false;  // data_ is ours to delete
    uint32_t* data_ = nullptr;
    void release()
    {
        if (on_heap_)
            delete[] data_;
        data_ = nullptr;
        on_heap_ = false;
    }
    template <class F>
    static void for_each_bit(const uint32_t* w, uint32_t count, F& f)
    {
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t bits = w[i]; bits != 0; bits &= bits - 1)
                f(i * 32 + static_cast<uint32_t>(__builtin_ctz(bits)));
    }
};

template <class F>
void UnfoldState::for_each_place(F&& f) const
{
    if (words_ == 0)
        return;
    uint32_t head = data_[0];
    if (head & kBitset) {
        for_each_bit(&data_[1], head & ~kBitset, f);
    } else {
        for (uint32_t i = 1; i <= head; ++i)
            f(data_[i]);
    }
}

template <class F>
void UnfoldState::for_each_signal(F&& f) const
{
    if (words_ == 0)
        return;
    uint32_t head = data_[0];
    if (head & kBitset) {
        uint32_t pw = head & ~kBitset;
        for_each_bit(&data_[1 + pw], words_ - 1 - pw, f);
    } else {
        for (uint32_t i = 1 + head; i < words_; ++i)
            f(data_[i]);
    }
}

bool states_equal(const UnfoldState& a, const UnfoldState& b);

struct UnfoldEvent {
    uint32_t index = kNoIndex;
    uint32_t transition = 0;
    ConditionList preset;  // by place index until added
    ConditionList postset;
    CutoffState cutoff = CUTOFF_NONE;  // CUTOFF_SINGLE names `correspondent`
    UnfoldEvent* correspondent = nullptr;
    std::vector<UnfoldEvent*> correspondents;  // CUTOFF_SEVERAL: maximal events
    uint32_t sign = 2;                         // edge code; toggle until checked
    uint32_t depth = 0;                        // Foata level: 1 + deepest producer
    uint32_t local_size = 0;                   // |[e]|
    uint32_t local_dummies = 0;                // dummy events in [e]
    UnfoldEvent* latest_producer = nullptr;    // producer with greatest index
    UnfoldState state;                         // state of [e]

    bool is_cutoff() const { return cutoff != CUTOFF_NONE; }
    void set_cutoff_event(UnfoldEvent* e)
    {
        cutoff = CUTOFF_SINGLE;
        correspondent = e;
        correspondents.clear();
    }
    void set_cutoff_initial()
    {
        cutoff = CUTOFF_INITIAL;
        correspondent = nullptr;
        correspondents.clear();
    }
    // The configuration whose maximal events are listed: none is the empty
    // configuration, one is that event's local configuration.
    void set_cutoff_correspondents(const std::vector<UnfoldEvent*>& maximal);
};

// Deletes an event that never entered the prefix, with its postset.
void destroy_candidate(UnfoldEvent* e);

// Records cut from a storage, with their presets and postsets: their memory
// goes with the storage, so they are ended, not deleted.
UnfoldEvent* new_stored_event(BumpStorage& storage);
UnfoldCondition* new_stored_condition(BumpStorage& storage);
// Ends a stored event that never entered the prefix, with its postset.
void end_stored_candidate(UnfoldEvent* e);
