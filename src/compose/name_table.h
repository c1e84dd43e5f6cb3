#pragma once
// Open-addressing tables of names. A slot holds the name's hash, so that a
// probe seldom reads a record.
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/stg_net.h"
#include "runtime/fnv_hash.h"

// Linear-probing slots of names, each holding the name's hash and an entry
// whose name the caller gives: the engine of the name tables below. Between
// 3/8 and 3/4 of the slots are used. An entry equal to Entry{} marks a free
// slot, so it is never entered.
template <class Entry>
class NameSlots {
public:
    explicit NameSlots(size_t expected = 0) { resize(slots_for(expected)); }

    static uint32_t hash_of(std::string_view name) { return fnv1a_hash(name.data(), name.size()); }

    // The entry of that name, or Entry{}; name_of(entry) gives an entry's name.
    template <class NameOf>
    Entry find(std::string_view name, uint32_t hash, const NameOf& name_of) const
    {
        return find_if(hash, [&](Entry entry) { return name_of(entry) == name; });
    }

    // The first entry of that hash for which matches(entry) holds, or Entry{}.
    template <class Matches>
    Entry find_if(uint32_t hash, const Matches& matches) const
    {
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.entry == Entry{})
                return Entry{};
            if (slot.hash == hash && matches(slot.entry))
                return slot.entry;
        }
    }

    // Enters an entry whose name is not entered yet; `hash` is its name's.
    void enter_new(Entry entry, uint32_t hash)
    {
        if (used_ + 1 > slots_.size() / 4 * 3)
            resize(slots_.size() * 2);
        place({hash, entry});
        ++used_;
    }

    void release()
    {
        std::vector<Slot>().swap(slots_);
        mask_ = 0;
        used_ = 0;
    }

private:
    struct Slot {
        uint32_t hash = 0;
        Entry entry{};
    };

    static size_t slots_for(size_t names)
    {
        size_t slots = 16;
        while (slots < names + names / 2)
            slots *= 2;
        return slots;
    }

    void place(const Slot& slot)
    {
        size_t i = slot.hash & mask_;
        while (!(slots_[i].entry == Entry{}))
            i = (i + 1) & mask_;
        slots_[i] = slot;
    }

    void resize(size_t slots)
    {
        std::vector<Slot> old(slots);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old)
            if (!(slot.entry == Entry{}))
                place(slot);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

// The names taken in a composed STG, by its signals and its places.
class NameTable {
public:
    // Room for `expected` names without growing.
    explicit NameTable(size_t expected);

    // The signal or place entered under the name; null when there is none.
    // `place` tells which of the two it is.
    const void* find(std::string_view name, bool* place = nullptr) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    Signal* find_signal(std::string_view name) const;

    // Enter the record under its name, unless the name is taken: then
    // false, and nothing is entered. The record's name must not change
    // while the table is used.
    bool enter(Signal* signal);
    bool enter(StgPlace* place);

private:
    // A record's address with its lowest bit set for a place.
    static std::string_view name_of(uintptr_t entry);
    bool enter(std::string_view name, uintptr_t entry);

    NameSlots<uintptr_t> slots_;
};

// Records of one kind by their names: an open-addressing table of the
// records themselves, keyed by each record's `name`, which must not change
// while the record is entered. Between 3/8 and 3/4 of the slots are used.
template <class Record>
class RecordsByName {
public:
    explicit RecordsByName(size_t expected = 0) : slots_(expected) {}

    static uint32_t hash_of(std::string_view name) { return NameSlots<Record*>::hash_of(name); }

    Record* find(std::string_view name) const { return find(name, hash_of(name)); }
    Record* find(std::string_view name, uint32_t hash) const
    {
        return slots_.find(name, hash, [](const Record* r) { return std::string_view(r->name); });
    }

    // Enters a record whose name is not entered yet; `hash` is its name's.
    void enter_new(Record* record, uint32_t hash) { slots_.enter_new(record, hash); }

private:
    NameSlots<Record*> slots_;
};
