#pragma once
// The formula of the expected-implementation check over one STG prefix: a
// configuration in which no dummy event is maximal, with the value of each
// signal there and, per target signal, its next value and the enabled
// literals of its events. Each is encoded once, when first asked for, so
// that the checks of one STG share them; what a check adds goes in groups
// it deletes.
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/literal.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "encode/stg_configuration_rules.h"
#include "model/prefix.h"
#include "model/signal_chains.h"

struct Options;

class ExpectedImplementationFormula {
public:
    ExpectedImplementationFormula(const StgPrefix& prefix, const Options& options);
    ExpectedImplementationFormula(const ExpectedImplementationFormula&) = delete;
    ExpectedImplementationFormula& operator=(const ExpectedImplementationFormula&) = delete;

    // The target signal's events, cut-off events included, each with its
    // local configuration and its enabled literal, and its next value.
    struct Target {
        Literal next = LIT_UNSET;
        std::vector<StgEvent*> events;
        std::vector<std::vector<StgEvent*>> pasts;
        LiteralVector enabled;
    };

    SatFormula& formula() { return formula_; }
    ConfigurationVariables& block() { return block_; }
    // The variables of the configuration.
    uint32_t base_variables() const { return base_variables_; }
    Literal value(const Signal* s);
    const Target& target(const Signal* x);

private:
    const StgPrefix& prefix_;
    SatFormula formula_;
    ConfigurationVariables block_;
    StgConfigurationRules rules_;
    SignalChains chains_;
    // By signal index; LIT_UNSET until encoded.
    std::vector<Literal> values_;
    std::vector<std::unique_ptr<Target>> targets_;
    uint32_t base_variables_ = 0;
};
