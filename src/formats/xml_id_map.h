#pragma once
// Identifiers of one PNML-based document: each declared id names one record
// of a known kind, so a reference can never be taken for another kind.
#include <cstdint>
#include <cstring>
#include <unordered_map>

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

// Identifiers hash like option keys.
struct XmlIdHash {
    size_t operator()(const char* text) const { return option_name_hash(text); }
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
