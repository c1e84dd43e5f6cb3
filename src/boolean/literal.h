#pragma once
#include <cstdint>
#include <string>

// A literal of variable v is 2*v + s, s = 1 meaning negated. The value is an
// unsigned 32-bit word, so every comparison orders literals as unsigned
// numbers: the variable literals first, each positive literal directly before
// its negation, then LIT_FALSE, LIT_TRUE and LIT_UNSET.
struct Literal {
    uint32_t code = 0;

    constexpr Literal() = default;
    constexpr Literal(uint32_t value) : code(value) {}
    constexpr operator uint32_t() const { return code; }

    constexpr uint32_t variable() const { return code >> 1; }
    constexpr bool is_negated() const { return (code & 1u) != 0; }
    constexpr Literal negated() const { return Literal(code ^ 1u); }
    constexpr Literal positive() const { return Literal(code & ~1u); }
    // True for LIT_TRUE and LIT_FALSE.
    constexpr bool is_constant() const { return (code | 1u) == 0xFFFFFFFDu; }

    // "UNINIT", "TRUE", "FALSE", or the variable with an apostrophe when negated.
    std::string to_string() const;
};

static_assert(sizeof(Literal) == 4);

inline constexpr Literal LIT_UNSET{0xFFFFFFFEu};  // -2: no literal yet
inline constexpr Literal LIT_TRUE{0xFFFFFFFDu};   // -3
inline constexpr Literal LIT_FALSE{0xFFFFFFFCu};  // -4

constexpr Literal make_literal(uint32_t variable, bool negated = false)
{
    return Literal((variable << 1) | (negated ? 1u : 0u));
}

constexpr bool literal_is_negation_of(Literal a, Literal b)
{
    return (a.code ^ 1u) == b.code;
}

// "UNINIT" for 0x7FFFFFFF, "CONST" for 0x7FFFFFFE, else the number.
std::string variable_to_string(uint32_t variable);
