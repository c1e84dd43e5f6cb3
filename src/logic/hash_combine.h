#pragma once
// The hashes of the logic records: 32-bit FNV-1a of bytes, folded together
// from the seed 12345.
#include <cstdint>

#include "runtime/fnv_hash.h"

constexpr uint32_t kLogicHashSeed = 12345;
