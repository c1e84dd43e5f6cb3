#include "formats/name_order.h"

#include <algorithm>
#include <cstring>

std::vector<uint32_t> name_order(size_t count, const std::function<std::string_view(size_t)>& name_of)
{
    // The sort runs on keys holding each name's length and first 8 bytes,
    // so that most comparisons read no name.
    struct Key {
        uint64_t head;
        size_t size;
        uint32_t position;
    };
    std::vector<Key> keys(count);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view name = name_of(i);
        uint64_t head = 0;
        for (size_t b = 0; b < 8; ++b)
            head = head << 8 | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
        keys[i] = {head, name.size(), i};
    }
    std::sort(keys.begin(), keys.end(), [&name_of](const Key& a, const Key& b) {
        if (a.size != b.size)
            return a.size < b.size;
        if (a.head != b.head)
            return a.head < b.head;
        if (a.size > 8) {
            const int order = std::memcmp(name_of(a.position).data() + 8, name_of(b.position).data() + 8, a.size - 8);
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
