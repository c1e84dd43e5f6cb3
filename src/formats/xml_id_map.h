#pragma once
// Identifiers of one PNML-based document: each declared id names one record
// of a known kind, so a reference can never be taken for another kind.
// An open-addressing table: prefixes hold millions of identifiers, and each
// lookup should touch one slot and the key text only.
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/runtime/option_map.h"

enum XmlIdKind : uint8_t {
    XML_ID_PLACE,
    XML_ID_TRANSITION,
    XML_ID_SIGNAL,
    XML_ID_CONDITION,
    XML_ID_EVENT,
};

struct XmlIdEntry {
    XmlIdKind kind;
    void* record;
};

// The identifier texts are borrowed from the document: the map must not
// outlive it, and it never owns the records.
class XmlIdMap {
public:
    XmlIdMap() : slots_(16) {}

    // False when the identifier is already declared (nothing changes then).
    bool insert(const char* id, XmlIdKind kind, void* record)
    {
        uint32_t hash = option_name_hash(id);
        Slot* slot = probe(id, hash);
        if (slot->key)
            return false;
        *slot = Slot{id, hash, XmlIdEntry{kind, record}};
        if (++size_ * 2 > slots_.size())
            grow();
        return true;
    }
    const XmlIdEntry* find(const char* id) const
    {
        const Slot* slot = const_cast<XmlIdMap*>(this)->probe(id, option_name_hash(id));
        return slot->key ? &slot->entry : nullptr;
    }
    size_t size() const { return size_; }

private:
    struct Slot {
        const char* key = nullptr;
        uint32_t hash = 0;
        XmlIdEntry entry{};
    };

    // The slot holding `id`, or the empty slot where it would go.
    Slot* probe(const char* id, uint32_t hash)
    {
        size_t mask = slots_.size() - 1;
        for (size_t i = scramble(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.key || (slot.hash == hash && strcmp(slot.key, id) == 0))
                return &slot;
        }
    }
    static size_t scramble(uint32_t hash) { return static_cast<size_t>(hash) * 0x9E3779B97F4A7C15ull >> 20; }
    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.key)
                *probe(s.key, s.hash) = s;
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
};

// Set of arcs of one direction seen on a page, keyed by the indices of the
// two records at the time of reading.
class ArcSet {
public:
    ArcSet() : slots_(16, kEmpty) {}
    // False when the arc is already there.
    bool insert(uint32_t source, uint32_t target)
    {
        uint64_t key = static_cast<uint64_t>(source) << 32 | target;
        uint64_t* slot = probe(key);
        if (*slot == key)
            return false;
        *slot = key;
        if (++size_ * 2 > slots_.size())
            grow();
        return true;
    }

private:
    // Two indices of records in their lists are never both all ones.
    static constexpr uint64_t kEmpty = ~0ull;
    uint64_t* probe(uint64_t key)
    {
        size_t mask = slots_.size() - 1;
        for (size_t i = (key * 0x9E3779B97F4A7C15ull >> 20) & mask;; i = (i + 1) & mask)
            if (slots_[i] == kEmpty || slots_[i] == key)
                return &slots_[i];
    }
    void grow()
    {
        std::vector<uint64_t> old(slots_.size() * 2, kEmpty);
        old.swap(slots_);
        for (uint64_t k : old)
            if (k != kEmpty)
                *probe(k) = k;
    }

    std::vector<uint64_t> slots_;
    size_t size_ = 0;
};
