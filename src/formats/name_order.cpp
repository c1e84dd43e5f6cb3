#include "formats/name_order.h"

#include <algorithm>
#include <cstring>

#include "model/name_word.h"

std::vector<uint32_t> name_order(size_t count,
                                 const std::function<std::string_view(size_t)>& name_of)
{
    // The sort runs on keys holding each name's length, its first 16 bytes
    // and where it lies, so that most comparisons read no name and none
    // calls back.
    struct Key {
        uint64_t head;
        uint64_t next;
        const char* data;
        uint32_t size;
        uint32_t position;
    };
    std::vector<Key> keys(count);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view name = name_of(i);
        keys[i] = {name_word(name, 0), name_word(name, 8), name.data(),
                   static_cast<uint32_t>(name.size()), i};
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.size != b.size)
            return a.size < b.size;
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        if (a.size > 16) {
            const int order = std::memcmp(a.data + 16, b.data + 16, a.size - 16);
            if (order != 0)
                return order < 0;
        }
        return a.position < b.position;
    });
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = keys[i].position;
    return order;
}
