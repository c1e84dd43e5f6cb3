#include "model/record_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "runtime/runtime.h"

bool RecordBlocks::owns(const void* address) const {
  const char* a = static_cast<const char*>(address);
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), a, [](const char* x, const Block& b) {
    return std::less<const char*>()(x, b.begin);
  });
  if (it == blocks_.begin()) return false;
  --it;
  return !std::less<const char*>()(a, it->begin) && std::less<const char*>()(a, it->end);
}

void RecordBlocks::release() {
  for (const Block& b : blocks_) std::free(b.begin);
  blocks_.clear();
  next_ = limit_ = nullptr;
  next_size_ = kFirstBlock;
}

void RecordBlocks::add_block(size_t bytes) {
  const size_t size = std::max(bytes, next_size_);
  next_size_ = std::min(next_size_ * 2, kLargestBlock);
  char* begin = static_cast<char*>(checked_malloc(size));
  const Block block{begin, begin + size};
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), begin, [](const char* x, const Block& b) {
    return std::less<const char*>()(x, b.begin);
  });
  blocks_.insert(it, block);
  next_ = begin;
  limit_ = begin + size;
}
