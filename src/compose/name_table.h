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
