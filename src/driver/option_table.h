#pragma once
// The table of options: one row per line of the option list and per
// command-line flag without a field, from which the parser's checks and the
// help's option list are made.
#include <cstddef>
#include <cstdint>

#include "runtime/mode.h"
#include "runtime/options.h"

constexpr uint32_t mode_bit(Mode mode)
{
    return 1u << mode;
}

// Every mode from -D to -T.
constexpr uint32_t kAllModes = ((1u << kModeCount) - 1) & ~mode_bit(MODE_NONE);

// How the parser reads the text after the flag character.
enum class OptionForm {
    kNone,    // not read: no flag, or a flag the parser rejects (-x)
    kSwitch,  // nothing: the key takes `bare`
    kDigit,   // one decimal digit; with `has_bare` also nothing
    kSign,    // "+" (1) or "-" (0)
    kNumber,  // nothing (`bare`) or a whole decimal number
    kGates,   // an optional "!" (no latches) and an optional number
    kCost,    // a cost-expression form
    kData,    // nothing; the data is the next argument
};

// What the parser reports for a value outside [low, high].
enum class OutOfRange { kUnrecognized, kInvalidInMode };

// When an option tests its exclusion with another one.
enum class Exclusion { kNone, kBeforeModeTest, kBeforeSetting };

// What the full help prints between an option's details and their tail.
enum class HelpValue { kNone, kDefault, kCostExpressions };

struct OptionRow {
    const char* key = nullptr;  // null for a flag that feeds no field
    // The field of the key, read and written as a whole number.
    int32_t (*get)(const Options& options) = nullptr;
    void (*set)(Options& options, int32_t value) = nullptr;
    int32_t fallback = 0;  // the default
    int32_t low = 0;       // the values the key may take
    int32_t high = 1;
    char flag = '\0';  // the character after "-", '\0' for none
    OptionForm form = OptionForm::kNone;
    uint32_t modes = kAllModes;  // where the flag is valid
    const char* help_line = nullptr;
    const char* help_details = "";  // full help only
    bool chosen_later = false;      // the default marks "not given", outside the range
    int32_t bare = 1;               // the value of the flag given alone
    bool has_bare = false;          // kDigit: the flag alone is accepted too
    OutOfRange out_of_range = OutOfRange::kUnrecognized;
    Exclusion exclusion = Exclusion::kNone;
    const char* excludes = nullptr;  // the key of the option it excludes
    HelpValue help_value = HelpValue::kNone;
    const char* help_tail = "";  // full help only, after the value
    const char* name = nullptr;  // with no flag character: the flag is "--" and the name
    // kNumber: what the value is, for the error of a value that is not one
    // ("a whole number of ..."); null: the value is an unrecognized option.
    const char* value_noun = nullptr;
};

extern const OptionRow kOptionRows[];
extern const size_t kOptionRowCount;

// The row of a flag character the parser reads; null when there is none.
const OptionRow* find_option_row(char flag);
// The row of a flag "--name" the parser reads; null when there is none.
const OptionRow* find_named_option_row(const char* name);
// The row of a key; null when the key has none.
const OptionRow* find_key_row(const char* key);
