#pragma once
// Identifiers of one PNML-based document: each declared id names one record
// of a known kind, so a reference can never be taken for another kind.
// An open-addressing table: prefixes hold millions of identifiers, and each
// lookup should touch one slot and the key text only.
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/name_hash.h"

enum XmlIdKind : uint8_t {
    XML_ID_PLACE,
    XML_ID_TRANSITION,
    XML_ID_SIGNAL,
    XML_ID_CONDITION,
    XML_ID_EVENT,
};

// Spreads every input bit over the result (the finaliser of splitmix64), so
// that linear probing sees no clusters from regular keys.
inline uint64_t mix_bits(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct XmlIdEntry {
    XmlIdKind kind;
    void* record;
};

// The identifier texts are borrowed from the document: the map must not
// outlive it, and it never owns the records. Entries are kept in declaration
// order. Identifiers made of a short prefix and a decimal number without a
// leading zero ("c17", "e4", "p0"), as generated files use, are found by
// their number in a dense array per prefix: a lookup reads neither a hash
// nor the key text, and neighbouring numbers share cache lines. Any other
// identifier, or one whose number is far beyond the declared count, goes to
// an open-addressing table that holds only each entry's hash and position.
class XmlIdMap {
public:
    XmlIdMap() : slots_(16, 0) {}

    // False when the identifier is already declared (nothing changes then).
    bool insert(const char* id, XmlIdKind kind, void* record)
    {
        Numbered numbered;
        std::vector<uint32_t>* dense = nullptr;
        if (split(id, numbered)) {
            dense = group(numbered, true);
            if (dense && numbered.number < dense->size() && (*dense)[numbered.number])
                return false;
        }
        uint32_t hash = 0;
        uint64_t* slot = nullptr;
        if (hashed_) {
            hash = option_name_hash(id);
            slot = probe(id, hash);
            if (*slot)
                return false;
        }
        entries_.push_back(Entry{id, XmlIdEntry{kind, record}});
        const uint32_t position = static_cast<uint32_t>(entries_.size());
        if (dense && numbered.number < dense_limit()) {
            if (numbered.number >= dense->size())
                dense->resize(static_cast<size_t>(numbered.number) + 1, 0);
            (*dense)[numbered.number] = position;
            return true;
        }
        if (!slot) {
            hash = option_name_hash(id);
            slot = probe(id, hash);
        }
        *slot = static_cast<uint64_t>(hash) << 32 | position;
        if (too_full(++hashed_, slots_.size()))
            grow(slots_.size() * 2);
        return true;
    }
    // Room for `count` entries in all, so that inserting them allocates
    // nothing more.
    void reserve(size_t count)
    {
        entries_.reserve(count);
        if (count > expected_)
            expected_ = count;
    }
    const XmlIdEntry* find(const char* id) const
    {
        Numbered numbered;
        if (split(id, numbered)) {
            const std::vector<uint32_t>* dense =
                const_cast<XmlIdMap*>(this)->group(numbered, false);
            if (dense && numbered.number < dense->size() && (*dense)[numbered.number])
                return &entries_[(*dense)[numbered.number] - 1].entry;
        }
        if (!hashed_)
            return nullptr;
        uint64_t slot = *const_cast<XmlIdMap*>(this)->probe(id, option_name_hash(id));
        return slot ? &entries_[static_cast<uint32_t>(slot) - 1].entry : nullptr;
    }
    size_t size() const { return entries_.size(); }

private:
    static constexpr uint32_t kMaxPrefix = 16;
    static constexpr size_t kMaxGroups = 8;

    struct Entry {
        const char* key;
        XmlIdEntry entry;
    };
    // An identifier split into its prefix (before the final digits) and the
    // number those digits spell.
    struct Numbered {
        const char* prefix;
        uint32_t prefix_size;
        uint32_t number;
    };
    struct Group {
        char prefix[kMaxPrefix];
        uint32_t prefix_size;
        std::vector<uint32_t> positions;  // entry position + 1 by number (0: none)
    };
    // True when `id` ends in 1 to 9 digits with no leading zero, after a
    // prefix of fewer than kMaxPrefix bytes: the text is then the only one
    // with its prefix and number.
    static bool split(const char* id, Numbered& numbered)
    {
        size_t digits_from = 0, end = 0;
        for (; id[end]; ++end)
            if (id[end] < '0' || id[end] > '9')
                digits_from = end + 1;
        size_t digits = end - digits_from;
        if (digits == 0 || digits > 9 || digits_from >= kMaxPrefix ||
            (digits > 1 && id[digits_from] == '0'))
            return false;
        uint32_t number = 0;
        for (size_t i = digits_from; i < end; ++i)
            number = number * 10 + static_cast<uint32_t>(id[i] - '0');
        numbered = Numbered{id, static_cast<uint32_t>(digits_from), number};
        return true;
    }
    // The dense array of the prefix (made when `make` and there is room for
    // one more prefix), or null.
    std::vector<uint32_t>* group(const Numbered& numbered, bool make)
    {
        for (Group& g : groups_)
            if (g.prefix_size == numbered.prefix_size &&
                memcmp(g.prefix, numbered.prefix, numbered.prefix_size) == 0)
                return &g.positions;
        if (!make || groups_.size() == kMaxGroups)
            return nullptr;
        Group& g = groups_.emplace_back();
        memcpy(g.prefix, numbered.prefix, numbered.prefix_size);
        g.prefix_size = numbered.prefix_size;
        return &g.positions;
    }
    // Numbers below this go to the dense arrays: those stay within a few
    // words per declared identifier.
    size_t dense_limit() const
    {
        return 2 * (expected_ > entries_.size() ? expected_ : entries_.size()) + 1024;
    }

    // The slot holding `id`, or the empty slot where it would go. A slot is
    // the hash above the entry's position + 1 (0: empty).
    uint64_t* probe(const char* id, uint32_t hash)
    {
        size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(mix_bits(hash)) & mask;; i = (i + 1) & mask) {
            uint64_t& slot = slots_[i];
            if (!slot || (static_cast<uint32_t>(slot >> 32) == hash &&
                          strcmp(entries_[static_cast<uint32_t>(slot) - 1].key, id) == 0))
                return &slot;
        }
    }
    // At most three quarters of the slots in use: a probe reads a few
    // neighbouring words of one cache line.
    static bool too_full(size_t entries, size_t slots) { return entries * 4 > slots * 3; }
    void grow(size_t size)
    {
        std::vector<uint64_t> old(size, 0);
        old.swap(slots_);
        size_t mask = slots_.size() - 1;
        for (uint64_t s : old) {
            if (!s)
                continue;
            size_t i = static_cast<size_t>(mix_bits(static_cast<uint32_t>(s >> 32))) & mask;
            while (slots_[i])
                i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::vector<uint64_t> slots_;
    size_t hashed_ = 0;
    size_t expected_ = 0;
    std::vector<Group> groups_;
    std::vector<Entry> entries_;
};

// Set of arcs seen on a page, keyed by the indices of the two records at
// the time of reading; an arc of the second direction marks its source
// index with `kReverseArc` (indices stay below 2^28).
class ArcSet {
public:
    static constexpr uint32_t kReverseArc = 1u << 31;

    ArcSet() : slots_(16, kEmpty) {}
    // Room for `count` arcs without growing.
    void reserve(size_t count)
    {
        size_t size = slots_.size();
        while ((count + 1) * 2 > size)
            size *= 2;
        if (size != slots_.size())
            grow(size);
    }
    // False when the arc is already there.
    bool insert(uint32_t source, uint32_t target)
    {
        uint64_t key = static_cast<uint64_t>(source) << 32 | target;
        uint64_t* slot = probe(key);
        if (*slot == key)
            return false;
        *slot = key;
        if (++size_ * 2 > slots_.size())
            grow(slots_.size() * 2);
        return true;
    }

private:
    // Two indices of records in their lists are never both all ones.
    static constexpr uint64_t kEmpty = ~0ull;
    uint64_t* probe(uint64_t key)
    {
        size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(mix_bits(key)) & mask;; i = (i + 1) & mask)
            if (slots_[i] == kEmpty || slots_[i] == key)
                return &slots_[i];
    }
    void grow(size_t size)
    {
        std::vector<uint64_t> old(size, kEmpty);
        old.swap(slots_);
        for (uint64_t k : old)
            if (k != kEmpty)
                *probe(k) = k;
    }

    std::vector<uint64_t> slots_;
    size_t size_ = 0;
};
