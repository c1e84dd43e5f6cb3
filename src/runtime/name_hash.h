#pragma once
#include <cstdint>

// Hash of a name: FNV-1a of each byte folded into the system's combining
// hash, in unsigned 32-bit arithmetic. The empty text gives 12345.
uint32_t option_name_hash(const char* key);
