#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Hash of an option name: FNV-1a of each byte folded into the system's
// combining hash, in unsigned 32-bit arithmetic. The empty text gives 12345.
uint32_t option_name_hash(const char* key);

// Map from option key to a signed 32-bit value. Keys are pointers to
// constant texts that outlive the map; the text is never copied, and two keys
// are equal when their texts are. Entries keep their insertion order.
class OptionMap {
public:
    struct Entry {
        const char* key;
        int32_t value;
    };
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    OptionMap();

    iterator find(const char* key);
    const_iterator find(const char* key) const;
    // The value of a key that must be present; an absent key is a caller
    // error and ends the program.
    int32_t get(const char* key) const;
    // Inserts the key if absent, then stores the value.
    void set(const char* key, int32_t value);

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    size_t bucket_count() const { return buckets_.size(); }

private:
    static constexpr int32_t kNone = -1;

    int32_t lookup(const char* key, uint32_t hash) const;
    void rehash(size_t bucket_count);

    std::vector<Entry> entries_;
    std::vector<uint32_t> hashes_;  // per entry
    std::vector<int32_t> next_;     // per entry: next entry of the same bucket
    std::vector<int32_t> buckets_;  // first entry of each bucket
};
