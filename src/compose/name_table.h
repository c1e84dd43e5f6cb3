#pragma once
// The names taken in a composed STG, by its signals and its places: an
// open-addressing hash table of the records themselves. A slot holds the
// name's hash, so that a probe seldom reads a record.
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/stg_net.h"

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
    struct Slot {
        uint32_t hash = 0;
        uint32_t is_place = 0;
        const void* record = nullptr;  // null: the slot is free
    };

    static uint32_t hash_of(std::string_view name);
    static std::string_view name_of(const Slot& slot);
    bool enter(std::string_view name, const void* record, bool is_place);
    void grow();

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

// Records of one kind by their names: an open-addressing table of the
// records themselves, keyed by each record's `name`, which must not change
// while the record is entered. Between 3/8 and 3/4 of the slots are used.
template <class Record>
class RecordsByName {
public:
    explicit RecordsByName(size_t expected = 0) { resize(slots_for(expected)); }

    static uint32_t hash_of(std::string_view name)
    {
        // FNV-1a: names are short.
        uint32_t h = 2166136261u;
        for (unsigned char c : name)
            h = (h ^ c) * 16777619u;
        return h;
    }

    Record* find(std::string_view name) const { return find(name, hash_of(name)); }
    Record* find(std::string_view name, uint32_t hash) const
    {
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.record)
                return nullptr;
            if (slot.hash == hash && std::string_view(slot.record->name) == name)
                return slot.record;
        }
    }

    // Enters a record whose name is not entered yet; `hash` is its name's.
    void enter_new(Record* record, uint32_t hash)
    {
        if (used_ + 1 > slots_.size() / 4 * 3)
            resize(slots_.size() * 2);
        size_t i = hash & mask_;
        while (slots_[i].record)
            i = (i + 1) & mask_;
        slots_[i] = {hash, record};
        ++used_;
    }

private:
    struct Slot {
        uint32_t hash = 0;
        Record* record = nullptr;  // null: the slot is free
    };

    static size_t slots_for(size_t names)
    {
        size_t slots = 16;
        while (slots < names + names / 2)
            slots *= 2;
        return slots;
    }

    void resize(size_t slots)
    {
        std::vector<Slot> old(slots);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.record)
                continue;
            size_t i = slot.hash & mask_;
            while (slots_[i].record)
                i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};
