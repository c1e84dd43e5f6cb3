#pragma once
#include <cstdint>

// A cube over n variables: each fixed to 0 or 1 or left open (2). Variable i
// uses bit 2i (don't-care) and bit 2i+1 (one); a fresh vector is all 0.
class TernaryVector {
public:
    explicit TernaryVector(uint32_t variable_count = 0);
    TernaryVector(const TernaryVector& other);
    TernaryVector(TernaryVector&& other) noexcept;
    TernaryVector& operator=(const TernaryVector& other);
    TernaryVector& operator=(TernaryVector&& other) noexcept;
    ~TernaryVector();

    static TernaryVector copy(const TernaryVector& other) { return TernaryVector(other); }

    uint32_t variable_count() const { return bit_count_ / 2; }
    uint32_t bit_count() const { return bit_count_; }
    uint32_t word_count() const { return words_ ? bit_count_ / 32 + 1 : 0; }
    const uint32_t* words() const { return words_; }

    // Values other than 0, 1 and 2 leave the vector unchanged.
    void set(uint32_t i, uint32_t value);
    uint32_t get(uint32_t i) const;
    // Every variable this cube fixes has the same value in other.
    bool covers(const TernaryVector& other) const;

    bool operator==(const TernaryVector& other) const;

private:
    uint32_t* words_ = nullptr;
    uint32_t bit_count_ = 0;
};
