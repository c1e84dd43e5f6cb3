#pragma once
// Set families of the logic kit. A set has 2n parts for n binary variables:
// part 2j means "variable j may be 0", part 2j+1 "variable j may be 1". Read
// per variable as a 2-bit code: SIS_VALUE_0 (01), SIS_VALUE_1 (10),
// SIS_VALUE_DC (11); SIS_VALUE_EMPTY (00) marks a contradictory cube.
// Every family carries its own part count; the global cube size of the
// lifecycle calls is never read here.

#include <cstdint>
#include <memory>
#include <vector>

enum : int { SIS_VALUE_EMPTY = 0, SIS_VALUE_0 = 1, SIS_VALUE_1 = 2, SIS_VALUE_DC = 3 };

// A scratch set owned by the caller, e.g. filled before sf_addset.
class SisSet {
public:
    explicit SisSet(int parts = 0);

    int parts() const { return parts_; }
    int variables() const { return parts_ / 2; }

    void clear();  // no part
    void fill();   // every part (all don't care)
    void insert(int part);
    void erase(int part);
    bool contains(int part) const;

    int value(int var) const;           // SIS_VALUE_*
    void set_value(int var, int code);  // code 0..3

    int word_count() const { return static_cast<int>(words_.size()); }
    const uint64_t* words() const { return words_.data(); }
    uint64_t* words() { return words_.data(); }

    bool operator==(const SisSet& other) const = default;

private:
    int parts_ = 0;
    std::vector<uint64_t> words_;
};

// An ordered list of sets of one part count.
class SetFamily {
public:
    explicit SetFamily(int parts, int capacity = 0);

    int parts() const { return parts_; }
    int variables() const { return parts_ / 2; }
    int count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Appends a copy; false (and nothing added) when the part count differs.
    bool add(const SisSet& set);
    bool add_words(const uint64_t* words);  // a set of this family's layout
    SisSet set(int i) const;                // copy of set i

    bool contains(int i, int part) const;
    int value(int i, int var) const;  // SIS_VALUE_*
    void set_value(int i, int var, int code);

    int word_count() const { return words_per_set_; }
    const uint64_t* words(int i) const
    {
        return data_.data() + static_cast<size_t>(i) * words_per_set_;
    }
    uint64_t* words(int i) { return data_.data() + static_cast<size_t>(i) * words_per_set_; }

    void remove_last();
    void clear();
    // Keeps the sets whose flag is true, in order.
    void keep_if(const std::vector<bool>& keep);

private:
    int parts_;
    int words_per_set_;
    int count_ = 0;
    std::vector<uint64_t> data_;
};

using FamilyPtr = std::unique_ptr<SetFamily>;

// New empty family of sets with the given part count (2n), owned by the
// caller. Null for a negative part count.
FamilyPtr sf_new(int count_hint, int parts);
// Appends a copy of the set; false when the part counts differ.
bool sf_addset(SetFamily& family, const SisSet& set);
// New family: A's sets, then B's; null when the part counts differ.
FamilyPtr sf_join(const SetFamily& a, const SetFamily& b);
// Releases the family and leaves the pointer null (a second call does nothing).
void sf_free(FamilyPtr& family);
