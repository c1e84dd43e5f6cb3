/*
 * Stores options in parallel arrays in insertion order and finds them through chained hash
 * buckets. Buckets and chains hold entry indexes, not pointers, so they stay valid when the
 * vectors grow. Reads and writes share one lookup, which walks a bucket's chain until kNone; a new
 * key is appended and linked in at the head of its chain.
 */
#include "runtime/option_map.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"

namespace {
constexpr size_t kInitialBuckets = 8;
}

uint32_t option_name_hash(const char* key)
{
    uint32_t h = 12345;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p) {
        uint32_t v = (*p ^ 0x811C9DC5u) * 16777619u;
        h ^= (h >> 2) + 0x9E3779B9u + (h << 6) + v;
    }
    return h;
}

OptionMap::OptionMap() : buckets_(kInitialBuckets, kNone) {}

int32_t OptionMap::lookup(const char* key, uint32_t hash) const
{
    for (int32_t i = buckets_[hash % buckets_.size()]; i != kNone; i = next_[i]) {
        // The hash comparison spares a strcmp on unequal hashes; the text still decides, because
        // different names can share a hash.
        if (hashes_[i] == hash && strcmp(entries_[i].key, key) == 0)
            return i;
    }
    return kNone;
}

OptionMap::iterator OptionMap::find(const char* key)
{
    int32_t i = lookup(key, option_name_hash(key));
    return i == kNone ? entries_.end() : entries_.begin() + i;
}

OptionMap::const_iterator OptionMap::find(const char* key) const
{
    int32_t i = lookup(key, option_name_hash(key));
    return i == kNone ? entries_.end() : entries_.begin() + i;
}

int32_t OptionMap::get(const char* key) const
{
    int32_t i = lookup(key, option_name_hash(key));
    if (i == kNone)
        internal_error(std::string("option ") + key + " has no value");
    return entries_[i].value;
}

void OptionMap::set(const char* key, int32_t value)
{
    uint32_t hash = option_name_hash(key);
    int32_t i = lookup(key, hash);
    if (i != kNone) {
        entries_[i].value = value;
        return;
    }
    // Maximum load factor 1.0: grow before the entry count passes the buckets.
    if (entries_.size() + 1 > buckets_.size())
        rehash(buckets_.size() * 2);
    entries_.push_back({key, value});
    hashes_.push_back(hash);
    // Taken only after a possible rehash, since the bucket count is the modulus: the ninth key
    // first doubles 8 buckets to 16.
    size_t b = hash % buckets_.size();
    next_.push_back(buckets_[b]);
    buckets_[b] = static_cast<int32_t>(entries_.size() - 1);
}

void OptionMap::rehash(size_t bucket_count)
{
    // Every chain is rebuilt from the stored hashes, so next_ needs no clearing and no key text is
    // read.
    buckets_.assign(bucket_count, kNone);
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t b = hashes_[i] % bucket_count;
        next_[i] = buckets_[b];
        buckets_[b] = static_cast<int32_t>(i);
    }
}
