#pragma once
// The hashes of the logic records: 32-bit FNV-1a of bytes, folded together
// from the seed 12345.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kLogicHashSeed = 12345;

inline uint32_t fnv1a_hash(const void* data, size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint32_t h = 0x811c9dc5u;
    for (size_t i = 0; i < count; ++i) {
        h ^= bytes[i];
        h *= 16777619u;
    }
    return h;
}

inline uint32_t hash_combine(uint32_t h, uint32_t x)
{
    return h ^ ((h >> 2) + 0x9e3779b9u + (h << 6) + x);
}
