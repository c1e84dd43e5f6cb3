/*
 * Converts cubes and covers to and from text and fixes the order in which cubes are sorted. The
 * readers fill a local object and move it out only on success. cube_less defines the order;
 * cube_order reaches the same order through packed integer keys when the cubes are narrow enough,
 * and sort_cubes moves the cubes into it. The width checks are the guard for code that reads each
 * cube at its cover's width.
 */
#include "logic/cube_text.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "logic/radix_sort.h"
#include "runtime/messages.h"

std::string cube_to_string(const TernaryVector& cube)
{
    std::string text;
    text.reserve(cube.variable_count());
    for (uint32_t i = 0; i < cube.variable_count(); ++i) {
        uint32_t v = cube.get(i);
        text += v == 0 ? '0' : v == 1 ? '1' : '-';
    }
    return text;
}

std::string cover_to_string(const CubeList& cover)
{
    std::string text;
    for (size_t k = 0; k < cover.cubes.size(); ++k) {
        if (k > 0)
            text += '\n';
        text += cube_to_string(cover.cubes[k]);
    }
    return text;
}

bool cube_from_string(const std::string& text, TernaryVector& cube)
{
    TernaryVector read(static_cast<uint32_t>(text.size()));
    for (uint32_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
            case '0':
                // A new vector starts with 0 at every position, so nothing needs to be written.
                break;
            case '1':
                read.set(i, 1);
                break;
            case '-':
                read.set(i, 2);
                break;
            default:
                return false;
        }
    }
    cube = std::move(read);
    return true;
}

bool cover_from_string(const std::string& text, uint32_t variable_count, CubeList& cover)
{
    CubeList read(variable_count);
    size_t start = 0;
    // An empty text skips the loop and gives a cover without cubes, which matches what
    // cover_to_string writes for one.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        TernaryVector cube;
        // The width is compared before the line is parsed; an empty line therefore fails unless
        // the variable count is 0.
        if (end - start != variable_count ||
            !cube_from_string(text.substr(start, end - start), cube))
            return false;
        read.cubes.push_back(std::move(cube));
        start = end + 1;
        // Without this test the loop would simply end and "01\n" would pass as one cube.
        if (end + 1 == text.size())
            return false;  // a trailing newline leaves an empty last line
    }
    cover = std::move(read);
    return true;
}

void cube_flip_phases(TernaryVector& cube)
{
    for (uint32_t i = 0; i < cube.variable_count(); ++i) {
        uint32_t v = cube.get(i);
        if (v < 2)
            cube.set(i, 1 - v);
    }
}

bool cube_less(const TernaryVector& a, const TernaryVector& b)
{
    if (a.bit_count() != b.bit_count())
        return a.bit_count() < b.bit_count();
    // A word at a time: a pair with its don't-care bit set reads as 01, so
    // the lowest differing pair is the lowest differing variable; its value
    // is 0 for 00, 1 for 10 and 2 for 01.
    constexpr uint32_t kPairs = 0x55555555u;
    const uint32_t bits = a.bit_count();
    for (uint32_t w = 0; 32 * w < bits; ++w) {
        const uint32_t left = bits - 32 * w;
        // Bits past the cube's end must not decide the order, so they are masked off; a full word
        // is handled apart because a shift by 32 is undefined.
        const uint32_t valid = left >= 32 ? ~0u : (1u << left) - 1;
        uint32_t x = a.words()[w] & valid, y = b.words()[w] & valid;
        // Clears the upper bit of a pair whose don't-care bit is set, so that 11 and 01 compare as
        // the same value.
        x &= ~((x & kPairs) << 1);
        y &= ~((y & kPairs) << 1);
        if (x == y)
            continue;
        // Rounds the lowest differing bit down to the start of its pair: if variable 1 is 00 in x
        // and 10 in y, the words differ at bit 3 and the shift becomes 2. The values are then 0
        // and 1, so a comes first.
        const uint32_t shift = static_cast<uint32_t>(std::countr_zero(x ^ y)) & ~1u;
        auto value = [&](uint32_t t) {
            const uint32_t pair = (t >> shift) & 3u;
            return pair & 1u ? 2u : pair >> 1;
        };
        return value(x) < value(y);
    }
    return false;
}

std::vector<uint32_t> cube_order(const std::vector<const TernaryVector*>& cubes)
{
    std::vector<uint32_t> order(cubes.size());
    for (uint32_t k = 0; k < order.size(); ++k)
        order[k] = k;
    bool narrow = true;
    // A 64-bit key holds 32 variables, so a single wider cube sends the whole list through
    // cube_less.
    for (const TernaryVector* c : cubes)
        narrow = narrow && c->variable_count() <= 32;
    if (!narrow) {
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return cube_less(*cubes[a], *cubes[b]); });
        return order;
    }
    // Up to 32 variables: the values 0, 1, 2 two bits each, variable 0 the
    // most significant, after the bit count.
    std::vector<std::pair<uint64_t, uint64_t>> keys(cubes.size());
    bool uniform = true;
    for (size_t k = 0; k < cubes.size(); ++k) {
        const TernaryVector& c = *cubes[k];
        uint64_t key = 0;
        for (uint32_t i = 0; i < c.variable_count(); ++i) {
            const uint32_t pair = (c.words()[i / 16] >> (2 * (i % 16))) & 3u;
            // Variable i lands on bits 63 - 2i and 62 - 2i, so comparing keys as integers compares
            // variable 0 first. The cube 01- gives 0 at bit 62, 1 at bit 60 and 2 at bit 58.
            key |= static_cast<uint64_t>(pair & 1u ? 2u : pair >> 1) << (62 - 2 * i);
        }
        keys[k] = {c.bit_count(), key};
        uniform = uniform && c.bit_count() == keys[0].first;
    }
    // With mixed widths the bit count has to decide before the key: the cubes 0 and 00 both have
    // key 0.
    if (!uniform) {
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        return order;
    }
    // One bit count: a radix sort by the keys.
    radix_sort(order, [&](uint32_t k) { return keys[k].second; });
    return order;
}

void sort_cubes(std::vector<TernaryVector>& cubes)
{
    std::vector<const TernaryVector*> view;
    view.reserve(cubes.size());
    for (const TernaryVector& c : cubes)
        view.push_back(&c);
    const std::vector<uint32_t> order = cube_order(view);
    std::vector<TernaryVector> sorted;
    sorted.reserve(cubes.size());
    // The view points into the cubes, so the order is complete before the first move. It holds
    // each position once, so no cube is moved twice.
    for (uint32_t k : order)
        sorted.push_back(std::move(cubes[k]));
    cubes = std::move(sorted);
}

// A cover without cubes is uniform whatever its variable count.
bool cover_has_uniform_width(const CubeList& cover)
{
    for (const TernaryVector& cube : cover.cubes)
        if (cube.variable_count() != cover.variable_count)
            return false;
    return true;
}

void require_uniform_width(const CubeList& cover)
{
    if (cover_has_uniform_width(cover))
        return;
    internal_error("a cover holds cubes of different widths");
}
