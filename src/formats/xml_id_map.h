#pragma once
// Identifiers of one PNML-based document: each declared id names one record
// of a known kind, so a reference can never be taken for another kind.
#include <cstdint>
#include <cstring>
#include <unordered_map>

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

// Hash of a zero-terminated identifier, in the same shape as option keys.
struct XmlIdHash {
    size_t operator()(const char* text) const
    {
        uint32_t h = 12345;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            h ^= (h >> 2) + 0x9E3779B9u + (h << 6) + ((*p ^ 0x811C9DC5u) * 16777619u);
        return h;
    }
};

struct XmlIdEqual {
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) == 0; }
};

// The identifier texts are borrowed from the document: the map must not
// outlive it, and it never owns the records.
class XmlIdMap {
public:
    // False when the identifier is already declared (nothing changes then).
    bool insert(const char* id, XmlIdKind kind, void* record)
    {
        return map_.emplace(id, XmlIdEntry{kind, record}).second;
    }
    const XmlIdEntry* find(const char* id) const
    {
        auto it = map_.find(id);
        return it == map_.end() ? nullptr : &it->second;
    }
    size_t size() const { return map_.size(); }

private:
    std::unordered_map<const char*, XmlIdEntry, XmlIdHash, XmlIdEqual> map_;
};
