#pragma once
// A normalcy violation: its traces by kind, the triggers of the examples,
// the signal and the hypothesis, with the console, text-file and XML forms.
#include <cstdint>
#include <string>

#include "check/solution.h"

enum NormalcyViolationKind : int32_t {
    NORMALCY_KIND_MIXED_TRIGGERS = 1,  // trace 0 with triggers_a
    NORMALCY_KIND_CONTRADICTIOUS = 2,  // traces 0 and 1 with triggers_a, triggers_b
    NORMALCY_KIND_CSC_CONFLICT = 3,    // traces 0 and 1: C1 and C2
    NORMALCY_KIND_OTHER = 4,           // trace 0 with triggers_a, then C1 and C2
};

class NormalcySolution : public Solution {
public:
    using Solution::Solution;

    uint64_t total_cost() const override;
    void print(FILE* stream) const override;
    XmlNode* to_xml(XmlDocument& document) const override;

    Trace triggers_a;
    Trace triggers_b;
    std::string signal_name;
    int32_t kind = 0;
    // 0: the first path violates p-normalcy; 1: it violates n-normalcy;
    // 2: none.
    int32_t hypothesis = 2;
};
