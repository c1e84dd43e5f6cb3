/*
 * Keeps signals and places in one namespace by packing a record's address and its kind into a
 * single integer, whose lowest bit is set for a place. Entering first looks for the name under
 * either kind, so a signal and a place can't both hold it. Lookups clear the bit to get the
 * address back.
 */
#include "compose/name_table.h"

NameTable::NameTable(size_t expected) : slots_(expected) {}

std::string_view NameTable::name_of(uintptr_t entry)
{
    return entry & 1u ? std::string_view(reinterpret_cast<const StgPlace*>(entry - 1)->name)
                      : std::string_view(reinterpret_cast<const Signal*>(entry)->name);
}

const void* NameTable::find(std::string_view name, bool* place) const
{
    const uintptr_t entry = slots_.find(name, NameSlots<uintptr_t>::hash_of(name), name_of);
    if (entry == 0)
        return nullptr;
    if (place)
        *place = (entry & 1u) != 0;
    return reinterpret_cast<const void*>(entry & ~uintptr_t{1});
}

Signal* NameTable::find_signal(std::string_view name) const
{
    bool place = false;
    const void* record = find(name, &place);
    // A name held by a place gives null here, although contains() reports it as taken.
    return record && !place ? static_cast<Signal*>(const_cast<void*>(record)) : nullptr;
}

bool NameTable::enter(Signal* signal)
{
    return enter(signal->name, reinterpret_cast<uintptr_t>(signal));
}

bool NameTable::enter(StgPlace* place)
{
    return enter(place->name, reinterpret_cast<uintptr_t>(place) | 1u);
}

bool NameTable::enter(std::string_view name, uintptr_t entry)
{
    const uint32_t hash = NameSlots<uintptr_t>::hash_of(name);
    if (slots_.find(name, hash, name_of) != 0)
        return false;
    slots_.enter_new(entry, hash);
    return true;
}
