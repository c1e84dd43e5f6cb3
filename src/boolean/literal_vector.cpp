/*
 * Implements the growable literal array and the clause clean-up built on it. The vector owns one
 * block, which is enlarged by checked_realloc and released by free, and moves or storage
 * hand-overs pass that block on without copying. The clean-up helpers sort first and rely on the
 * literal order: the two literals of a variable are neighbours and the constants come behind all
 * variables.
 */
#include "boolean/literal_vector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/runtime.h"

LiteralVector::LiteralVector(uint32_t capacity)
{
    if (capacity)
        grow_to(capacity);
}

LiteralVector::LiteralVector(std::initializer_list<Literal> literals)
{
    reserve_exact(static_cast<uint32_t>(literals.size()));
    for (Literal l : literals)
        data_[size_++] = l;
}

LiteralVector::LiteralVector(const LiteralVector& other)
{
    append(other);
}

LiteralVector::LiteralVector(LiteralVector&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_)
{
    // The source must give up the pointer, or both destructors would free the same block.
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
}

LiteralVector& LiteralVector::operator=(const LiteralVector& other)
{
    if (this != &other) {
        // Keeps the block, so a copy that fits in the present capacity allocates nothing.
        clear();
        append(other);
    }
    return *this;
}

LiteralVector& LiteralVector::operator=(LiteralVector&& other) noexcept
{
    if (this != &other) {
        free(data_);
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    return *this;
}

LiteralVector::~LiteralVector()
{
    free(data_);
}

void LiteralVector::grow_to(uint32_t capacity)
{
    // The block may move, so pointers and iterators into the vector are invalid after any growth.
    data_ = static_cast<Literal*>(checked_realloc(data_, size_t{capacity} * sizeof(Literal)));
    capacity_ = capacity;
}

void LiteralVector::reserve_total(uint32_t n)
{
    // The OR never yields less than n, so one step suffices: capacity 4 and n = 20 give 12 | 20 =
    // 28.
    if (n > capacity_)
        grow_to((2 * capacity_ + 4) | n);
}

void LiteralVector::reserve_exact(uint32_t n)
{
    if (n > capacity_)
        grow_to(n);
}

void LiteralVector::append(const Literal* literals, uint32_t count)
{
    if (!count)
        return;
    reserve_total(size_ + count);
    memcpy(data_ + size_, literals, size_t{count} * sizeof(Literal));
    size_ += count;
}

void LiteralVector::resize(uint32_t n)
{
    // Shrinking skips the loop and keeps the capacity.
    reserve_total(n);
    for (uint32_t i = size_; i < n; ++i)
        data_[i] = LIT_UNSET;
    size_ = n;
}

// The caller now owns the block and has to free it or pass it to adopt_storage.
Literal* LiteralVector::release_storage()
{
    Literal* data = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return data;
}

// The block must be one that realloc and free accept, and must not be the vector's own, which is
// freed first.
void LiteralVector::adopt_storage(Literal* data, uint32_t size, uint32_t capacity)
{
    free(data_);
    data_ = data;
    size_ = size;
    capacity_ = capacity;
}

void grow_literal_array(LiteralVector& literals, uint32_t n)
{
    literals.resize(literals.size() + n);
}

void grow_literal_array(LiteralTable& table, void* owner, uint32_t n)
{
    table.owner = owner;
    grow_literal_array(table.literals, n);
    table.dirty = false;
}

void negate_literals(LiteralVector& literals)
{
    for (Literal& l : literals)
        l = l.negated();
}

bool has_complementary_pair(const LiteralVector& sorted)
{
    // Looking at neighbours is enough: the codes of a pair differ in bit 0 alone, so nothing but
    // copies of the two can sort between them.
    for (uint32_t i = 1; i < sorted.size(); ++i)
        if (literal_is_negation_of(sorted[i - 1], sorted[i]))
            return true;
    return false;
}

void strip_trailing_constants(LiteralVector& literals, uint32_t& false_count, uint32_t& true_count)
{
    std::sort(literals.begin(), literals.end());
    false_count = true_count = 0;
    while (!literals.empty() && literals.back() == LIT_TRUE) {
        literals.pop_back();
        ++true_count;
    }
    while (!literals.empty() && literals.back() == LIT_FALSE) {
        literals.pop_back();
        ++false_count;
    }
}

bool normalise_clause(LiteralVector& clause)
{
    if (clause.empty())
        return false;
    std::sort(clause.begin(), clause.end());
    if (clause.back() == LIT_TRUE) {
        clause.clear();
        return true;
    }
    // Removing duplicates first leaves at most one LIT_FALSE, so a single pop below is enough.
    // Codes {5, LIT_FALSE, 4, 4} become {4, 5, LIT_FALSE}, then {4, 5}, a complementary pair, and
    // the clause is reported as satisfied.
    clause.resize(
        static_cast<uint32_t>(std::unique(clause.begin(), clause.end()) - clause.begin()));
    if (clause.back() == LIT_FALSE) {
        clause.pop_back();
        if (clause.empty())
            return false;
    }
    if (clause.size() == 1)
        return false;
    if (has_complementary_pair(clause)) {
        clause.clear();
        return true;
    }
    return false;
}
