/*
 * Packs sets as bits in 64-bit words, either one set in a SisSet or many back to back in one
 * vector of a SetFamily. Part p is bit p % 64 of word p / 64, so the two parts of variable v sit
 * side by side at bit 2 * (v % 32) of word v / 32 and one shift reads its value. Set i of a family
 * starts at word i * words_per_set_, so appending and removing must keep data_ at count_ *
 * words_per_set_ words.
 */
#include "sis/set_family.h"

#include <cassert>

namespace {

int words_for(int parts)
{
    // Rounds up: 64 parts need one word, 65 need two.
    return parts <= 0 ? 0 : (parts + 63) / 64;
}

uint64_t last_word_mask(int parts)
{
    int used = parts % 64;
    // A full last word needs its own case: with used at 0 the formula would give 0 and wipe its 64
    // parts.
    return used == 0 ? ~uint64_t{0} : (uint64_t{1} << used) - 1;
}

}  // namespace

SisSet::SisSet(int parts) : parts_(parts < 0 ? 0 : parts), words_(words_for(parts_), 0) {}

void SisSet::clear()
{
    for (auto& w : words_)
        w = 0;
}

void SisSet::fill()
{
    for (auto& w : words_)
        w = ~uint64_t{0};
    // Bits past the last part must stay zero because operator== compares whole words; with 6 parts
    // the mask is 63.
    if (!words_.empty())
        words_.back() &= last_word_mask(parts_);
}

void SisSet::insert(int part)
{
    assert(part >= 0 && part < parts_);
    if (part >= 0 && part < parts_)
        words_[part / 64] |= uint64_t{1} << (part % 64);
}

void SisSet::erase(int part)
{
    assert(part >= 0 && part < parts_);
    if (part >= 0 && part < parts_)
        words_[part / 64] &= ~(uint64_t{1} << (part % 64));
}

bool SisSet::contains(int part) const
{
    if (part < 0 || part >= parts_)
        return false;
    return (words_[part / 64] >> (part % 64)) & 1;
}

int SisSet::value(int var) const
{
    // Both parts of the variable must exist: with 5 parts, variable 2 would need part 5 and reads
    // as empty.
    if (var < 0 || 2 * var + 1 >= parts_)
        return SIS_VALUE_EMPTY;
    return static_cast<int>((words_[var / 32] >> (2 * (var % 32))) & 3);
}

void SisSet::set_value(int var, int code)
{
    assert(var >= 0 && 2 * var + 1 < parts_);
    if (var < 0 || 2 * var + 1 >= parts_)
        return;
    uint64_t& w = words_[var / 32];
    int shift = 2 * (var % 32);
    // Both old bits are cleared before the new code goes in, and code & 3 keeps it out of the
    // neighbouring variable. Variable 33 lies in word 1 at shift 2.
    w = (w & ~(uint64_t{3} << shift)) | (static_cast<uint64_t>(code & 3) << shift);
}

SetFamily::SetFamily(int parts, int capacity)
    : parts_(parts < 0 ? 0 : parts), words_per_set_(words_for(parts_))
{
    if (capacity > 0)
        data_.reserve(static_cast<size_t>(capacity) * words_per_set_);
}

bool SetFamily::add(const SisSet& set)
{
    if (set.parts() != parts_)
        return false;
    return add_words(set.words());
}

bool SetFamily::add_words(const uint64_t* words)
{
    // The source must lie outside this family's own data_, as insert does not accept a range from
    // the vector it grows.
    data_.insert(data_.end(), words, words + words_per_set_);
    // Counted separately because sets of zero parts store no words, so data_.size() could not tell
    // how many there are.
    ++count_;
    return true;
}

SisSet SetFamily::set(int i) const
{
    SisSet s(parts_);
    // The index must be in range, since words(i) is plain pointer arithmetic.
    const uint64_t* w = words(i);
    for (int k = 0; k < words_per_set_; ++k)
        s.words()[k] = w[k];
    return s;
}

bool SetFamily::contains(int i, int part) const
{
    if (i < 0 || i >= count_ || part < 0 || part >= parts_)
        return false;
    return (words(i)[part / 64] >> (part % 64)) & 1;
}

int SetFamily::value(int i, int var) const
{
    if (i < 0 || i >= count_ || var < 0 || 2 * var + 1 >= parts_)
        return SIS_VALUE_EMPTY;
    return static_cast<int>((words(i)[var / 32] >> (2 * (var % 32))) & 3);
}

void SetFamily::set_value(int i, int var, int code)
{
    assert(i >= 0 && i < count_ && var >= 0 && 2 * var + 1 < parts_);
    if (i < 0 || i >= count_ || var < 0 || 2 * var + 1 >= parts_)
        return;
    uint64_t& w = words(i)[var / 32];
    int shift = 2 * (var % 32);
    w = (w & ~(uint64_t{3} << shift)) | (static_cast<uint64_t>(code & 3) << shift);
}

void SetFamily::remove_last()
{
    if (count_ == 0)
        return;
    --count_;
    data_.resize(static_cast<size_t>(count_) * words_per_set_);
}

void SetFamily::clear()
{
    count_ = 0;
    data_.clear();
}

void SetFamily::keep_if(const std::vector<bool>& keep)
{
    int out = 0;
    for (int i = 0; i < count_; ++i) {
        // Sets beyond the end of a short flag vector are dropped.
        if (i < static_cast<int>(keep.size()) && keep[i]) {
            // out never passes i, so a copy cannot overwrite a set still to be read. With flags
            // true, false, true, set 2 moves to slot 1 and two sets remain.
            if (out != i)
                for (int k = 0; k < words_per_set_; ++k)
                    words(out)[k] = words(i)[k];
            ++out;
        }
    }
    count_ = out;
    data_.resize(static_cast<size_t>(count_) * words_per_set_);
}

FamilyPtr sf_new(int count_hint, int parts)
{
    if (parts < 0)
        return nullptr;
    return std::make_unique<SetFamily>(parts, count_hint);
}

bool sf_addset(SetFamily& family, const SisSet& set)
{
    return family.add(set);
}

FamilyPtr sf_join(const SetFamily& a, const SetFamily& b)
{
    if (a.parts() != b.parts())
        return nullptr;
    auto joined = std::make_unique<SetFamily>(a.parts(), a.count() + b.count());
    for (int i = 0; i < a.count(); ++i)
        joined->add_words(a.words(i));
    for (int i = 0; i < b.count(); ++i)
        joined->add_words(b.words(i));
    return joined;
}

void sf_free(FamilyPtr& family)
{
    family.reset();
}
