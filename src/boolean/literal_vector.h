#pragma once
#include <cstdint>
#include <initializer_list>

#include "boolean/literal.h"

// Growable literal array: clauses, gate operands, bit vectors. A full array
// grows to 2*capacity + 4; a bulk reservation for n elements grows it to
// (2*capacity + 4) | n. Storage comes from checked_realloc.
class LiteralVector {
public:
    LiteralVector() = default;
    explicit LiteralVector(uint32_t capacity);
    LiteralVector(std::initializer_list<Literal> literals);
    LiteralVector(const LiteralVector& other);
    LiteralVector(LiteralVector&& other) noexcept;
    LiteralVector& operator=(const LiteralVector& other);
    LiteralVector& operator=(LiteralVector&& other) noexcept;
    ~LiteralVector();

    uint32_t size() const { return size_; }
    uint32_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    Literal* data() { return data_; }
    const Literal* data() const { return data_; }
    Literal& operator[](uint32_t i) { return data_[i]; }
    Literal operator[](uint32_t i) const { return data_[i]; }
    Literal* begin() { return data_; }
    Literal* end() { return data_ + size_; }
    const Literal* begin() const { return data_; }
    const Literal* end() const { return data_ + size_; }
    Literal& back() { return data_[size_ - 1]; }
    Literal back() const { return data_[size_ - 1]; }

    void push_back(Literal literal)
    {
        if (size_ == capacity_)
            grow_to(2 * capacity_ + 4);
        data_[size_++] = literal;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    // Makes room for n elements in all (bulk rule).
    void reserve_total(uint32_t n);
    void append(const Literal* literals, uint32_t count);
    void append(const LiteralVector& other) { append(other.data_, other.size_); }
    // Shrinks, or grows with LIT_UNSET entries.
    void resize(uint32_t n);
    // Grows the capacity to exactly n when it is smaller.
    void reserve_exact(uint32_t n);

    // Hands the storage to the caller (the vector is left empty, no storage).
    Literal* release_storage();
    // Frees the own storage and takes over the given one.
    void adopt_storage(Literal* data, uint32_t size, uint32_t capacity);

private:
    void grow_to(uint32_t capacity);

    Literal* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};

// A table of literal slots with the formula they belong to (an opaque owner
// word) and a flag passed as no-branch when a slot's variable is made.
struct LiteralTable {
    LiteralVector literals;
    void* owner = nullptr;
    bool dirty = false;
};

// Appends n LIT_UNSET slots (capacity grows to (2 * capacity + 4) | needed
// size when short).
void grow_literal_array(LiteralVector& literals, uint32_t n);
// Stores the owner, appends n LIT_UNSET slots (capacity grows to
// (2 * capacity + 4) | needed size when short) and clears the flag.
void grow_literal_array(LiteralTable& table, void* owner, uint32_t n);

// Flips bit 0 of every literal in place.
void negate_literals(LiteralVector& literals);
// A sorted vector in which some literal is directly followed by its negation.
bool has_complementary_pair(const LiteralVector& sorted);
// Sorts (unsigned order), then drops the trailing LIT_TRUEs and then the
// trailing LIT_FALSEs, counting each kind.
void strip_trailing_constants(LiteralVector& literals, uint32_t& false_count, uint32_t& true_count);
// Sorts ascending, drops duplicates and LIT_FALSE. Returns true (and empties
// the clause) when the clause is always satisfied; an empty clause left with
// false stands for false.
bool normalise_clause(LiteralVector& clause);
