#include "compose/name_table.h"

#include <functional>

namespace {

// Between 3/8 and 3/4 of the slots are used.
size_t slots_for(size_t names)
{
    size_t slots = 16;
    while (slots < names + names / 2)
        slots *= 2;
    return slots;
}

}  // namespace

NameTable::NameTable(size_t expected) : slots_(slots_for(expected)), mask_(slots_.size() - 1) {}

uint32_t NameTable::hash_of(std::string_view name)
{
    const uint64_t h = std::hash<std::string_view>()(name);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

std::string_view NameTable::name_of(const Slot& slot)
{
    return slot.is_place ? static_cast<const StgPlace*>(slot.record)->name
                         : static_cast<const Signal*>(slot.record)->name;
}

const void* NameTable::find(std::string_view name, bool* place) const
{
    const uint32_t hash = hash_of(name);
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (!slot.record)
            return nullptr;
        if (slot.hash == hash && name_of(slot) == name) {
            if (place)
                *place = slot.is_place != 0;
            return slot.record;
        }
    }
}

Signal* NameTable::find_signal(std::string_view name) const
{
    bool place = false;
    const void* record = find(name, &place);
    return record && !place ? static_cast<Signal*>(const_cast<void*>(record)) : nullptr;
}

bool NameTable::enter(Signal* signal)
{
    return enter(signal->name, signal, false);
}

bool NameTable::enter(StgPlace* place)
{
    return enter(place->name, place, true);
}

bool NameTable::enter(std::string_view name, const void* record, bool is_place)
{
    if (used_ + 1 > slots_.size() / 4 * 3)
        grow();
    const uint32_t hash = hash_of(name);
    size_t i = hash & mask_;
    for (; slots_[i].record; i = (i + 1) & mask_)
        if (slots_[i].hash == hash && name_of(slots_[i]) == name)
            return false;
    slots_[i] = {hash, is_place ? 1u : 0u, record};
    ++used_;
    return true;
}

void NameTable::grow()
{
    std::vector<Slot> old(slots_.size() * 2);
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
