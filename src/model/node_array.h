#pragma once
// Growable array of non-owning node pointers: the adjacency list of every
// node record. Storage comes from the checked allocator; a full array grows
// to 2 * capacity + 4 slots, and a copy allocates exactly its size. An array
// may also use storage it does not own (`use_storage`, capacity 0): it is
// then full, never freed, and moves to its own storage when it grows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/runtime.h"

// Index of a record that is not (yet) in its container.
inline constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

template <class T>
struct NodeArray {
    T** items = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;

    NodeArray() = default;
    ~NodeArray() { release(); }

    NodeArray(const NodeArray& other) { copy_entries(other); }
    NodeArray& operator=(const NodeArray& other)
    {
        if (this != &other) {
            release();
            items = nullptr;
            size = capacity = 0;
            copy_entries(other);
        }
        return *this;
    }
    NodeArray(NodeArray&& other) noexcept
        : items(other.items), size(other.size), capacity(other.capacity)
    {
        other.items = nullptr;
        other.size = other.capacity = 0;
    }
    NodeArray& operator=(NodeArray&& other) noexcept
    {
        if (this != &other) {
            release();
            items = other.items;
            size = other.size;
            capacity = other.capacity;
            other.items = nullptr;
            other.size = other.capacity = 0;
        }
        return *this;
    }

    T* operator[](uint32_t i) const { return items[i]; }
    T** begin() const { return items; }
    T** end() const { return items + size; }
    bool empty() const { return size == 0; }

    void append(T* node)
    {
        if (size >= capacity)
            grow();
        items[size++] = node;
    }
    // Keeps the storage.
    void clear() { size = 0; }
    // Room for at least n entries, so that n appends do not reallocate.
    void reserve(uint32_t n)
    {
        if (n <= capacity || (n <= size && borrowed()))
            return;
        resize_storage(n);
    }

    void grow() { resize_storage(2 * (borrowed() ? size : capacity) + 4); }

    // Takes `count` entries in storage owned elsewhere, which must outlive the
    // array or its next growth; the array must have no storage yet.
    void use_storage(T** storage, uint32_t count)
    {
        items = count ? storage : nullptr;
        size = count;
        capacity = 0;
    }
    // The entries lie in storage owned elsewhere.
    bool borrowed() const { return capacity == 0 && items != nullptr; }

private:
    void release()
    {
        if (capacity != 0)
            std::free(items);
    }
    void resize_storage(uint32_t n)
    {
        if (borrowed()) {
            T** own = static_cast<T**>(checked_malloc(sizeof(T*) * n));
            std::memcpy(own, items, sizeof(T*) * size);
            items = own;
        } else {
            items = static_cast<T**>(checked_realloc(items, sizeof(T*) * n));
        }
        capacity = n;
    }
    void copy_entries(const NodeArray& other)
    {
        if (other.size == 0)
            return;
        items = static_cast<T**>(checked_malloc(sizeof(T*) * other.size));
        std::memcpy(items, other.items, sizeof(T*) * other.size);
        size = capacity = other.size;
    }
};

// Inserts node before the entry at position (position == size appends).
template <class T>
void node_array_insert_at(NodeArray<T>& array, uint32_t position, T* node)
{
    if (array.size >= array.capacity)
        array.grow();
    std::memmove(array.items + position + 1, array.items + position,
                 sizeof(T*) * (array.size - position));
    array.items[position] = node;
    ++array.size;
}

// Removes the entries [first, last); the storage is kept.
template <class T>
void node_array_erase_range(NodeArray<T>& array, uint32_t first, uint32_t last)
{
    if (first >= last)
        return;
    std::memmove(array.items + first, array.items + last, sizeof(T*) * (array.size - last));
    array.size -= last - first;
}

// Orders node records by ascending index.
template <class T>
bool node_index_less(const T* a, const T* b)
{
    return a->index < b->index;
}

template <class T>
void sort_node_array(NodeArray<T>& array)
{
    std::sort(array.begin(), array.end(), node_index_less<T>);
}

// Replaces every entry by the node with the same index in `nodes` (used by
// copies between two nets or prefixes).
template <class T, class List>
void remap_node_array(NodeArray<T>& array, const List& nodes)
{
    for (uint32_t i = 0; i < array.size; ++i)
        array.items[i] = nodes[array.items[i]->index];
}
