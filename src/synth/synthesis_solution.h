#pragma once
// The recorded result of one derived signal function: its alternative
// implementations, cheapest first, with their text and XML forms.
#include <cstdint>
#include <string>
#include <vector>

#include "check/solution.h"
#include "logic/bdd_cover.h"
#include "logic/logic_expr.h"

struct Signal;

struct SynthesisAlternative {
    SynthesisAlternative() = default;
    SynthesisAlternative(const SynthesisAlternative& other);
    SynthesisAlternative& operator=(const SynthesisAlternative& other);
    SynthesisAlternative(SynthesisAlternative&&) noexcept = default;
    SynthesisAlternative& operator=(SynthesisAlternative&&) noexcept = default;

    // The chosen support signals beyond the triggers, in signal order.
    std::vector<std::string> context;
    LogicExpr equation;
    // The four region covers for complex gates with the region covers kept, else four empty covers.
    CoverQuad covers;
    // Literal count of the equation.
    uint32_t cost = 0;
    // The support holds the signal itself.
    bool self_dependent = false;
};

// Cheaper first; at equal cost a self-dependent alternative first.
bool alternative_less(const SynthesisAlternative& a, const SynthesisAlternative& b);

class SynthesisSolution : public Solution {
public:
    SynthesisSolution(const Signal& signal, const std::vector<Signal*>& triggers,
                      std::vector<SynthesisAlternative> alternatives, bool output_configurations);
    ~SynthesisSolution() override;

    // The cost of the first alternative.
    uint64_t total_cost() const override;
    void print(FILE* stream) const override;
    XmlNode* to_xml(XmlDocument& document) const override;
    // Keeps the alternatives up to `first` and the following ones, up to
    // `last`, that cost as much as alternative `first`.
    virtual void trim_alternatives(uint32_t first, uint32_t last);

    std::string name;
    std::vector<std::string> triggers;
    std::vector<SynthesisAlternative> alternatives;
};
