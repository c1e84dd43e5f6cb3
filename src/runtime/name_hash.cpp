/*
 * Reads the name as unsigned bytes, so the hash doesn't depend on whether char is signed.
 */
#include "runtime/name_hash.h"

uint32_t option_name_hash(const char* key)
{
    uint32_t h = 12345;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p) {
        uint32_t v = (*p ^ 0x811C9DC5u) * 16777619u;
        h ^= (h >> 2) + 0x9E3779B9u + (h << 6) + v;
    }
    return h;
}
