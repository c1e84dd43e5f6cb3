#pragma once
// The task bases over the two branching-process kinds: the generic body of
// configuration_sat_problem.h with the prefix's trace, then the Petri-net
// and STG bases (block set-up, configuration clauses, cost) and the layers
// that record whether the prefix is conflict-free.
#include <cstdint>
#include <utility>

#include "check/configuration_sat_problem.h"
#include "encode/cost_counters.h"
#include "check/prefix_decoding.h"
#include "encode/prefix_encoding.h"
#include "check/sat_problem.h"
#include "encode/stg_configuration_rules.h"
#include "model/prefix.h"
#include "runtime/options.h"

template <class Prefix>
class PrefixSatProblem : public ConfigurationSatProblem<Prefix> {
public:
    PrefixSatProblem(Prefix& model, const Options& options)
        : ConfigurationSatProblem<Prefix>(model, options)
    {
    }

    Trace configuration_trace(const ConfigurationVariables& block) const override
    {
        return prefix_trace(this->model(), block);
    }
};

class PnPrefixSatProblem : public PrefixSatProblem<PnPrefix> {
public:
    PnPrefixSatProblem(PnPrefix& prefix, const Options& options) : PrefixSatProblem(prefix, options)
    {
    }

    uint32_t add_configuration_variables() override
    {
        configurations().emplace_back();
        init_for_net(configurations().back(), model(), formula());
        return static_cast<uint32_t>(configurations().size() - 1);
    }

    void emit_configuration(ConfigurationVariables& block, int32_t group) override
    {
        encode_pn_prefix_causality(model(), block, group);
        encode_pn_prefix_conflicts(model(), block, group);
    }

    LiteralVector encode_cost(int32_t polarity) override
    {
        LiteralVector cost;
        return encode_pn_prefix_cost(cost, model(), configurations(), GROUP_PERMANENT, polarity);
    }
};

class StgSatProblem : public PrefixSatProblem<StgPrefix> {
public:
    // With `no_max_dummies` set the configurations may not end with dummy
    // events.
    StgSatProblem(StgPrefix& prefix, const Options& options) : PrefixSatProblem(prefix, options)
    {
        if (this->options().no_max_dummies)
            rules_.enable_no_max_dummies();
    }

    uint32_t add_configuration_variables() override
    {
        configurations().emplace_back();
        configurations().back().init_for_stg(model(), formula(), false);
        return static_cast<uint32_t>(configurations().size() - 1);
    }

    void emit_configuration(ConfigurationVariables& block, int32_t group) override
    {
        rules_.emit_configuration_constraints(model(), block, group);
    }

    LiteralVector encode_cost(int32_t polarity) override
    {
        LiteralVector cost;
        return encode_stg_prefix_cost(cost, model(), configurations(), GROUP_PERMANENT, polarity);
    }

    const StgConfigurationRules& configuration_rules() const { return rules_; }

protected:
    // Events the predicate accepts count as dummies in the configuration
    // clauses and the enabled literals.
    void set_dummy_predicate(EventPredicate predicate)
    {
        rules_.dummy_predicate = std::move(predicate);
    }

private:
    StgConfigurationRules rules_;
};

// No condition has more than one consuming event (cut-offs counted).
template <class Prefix>
bool prefix_is_conflict_free(const Prefix& prefix)
{
    for (const auto* c : prefix.conditions)
        if (c->consumers.size > 1)
            return false;
    return true;
}

class PnPrefixProblem : public PnPrefixSatProblem {
public:
    PnPrefixProblem(PnPrefix& prefix, const Options& options)
        : PnPrefixSatProblem(prefix, options),
          prefix_conflict_free_(prefix_is_conflict_free(prefix))
    {
    }
    bool prefix_conflict_free() const { return prefix_conflict_free_; }

private:
    bool prefix_conflict_free_;
};

class StgPrefixProblem : public StgSatProblem {
public:
    StgPrefixProblem(StgPrefix& prefix, const Options& options)
        : StgSatProblem(prefix, options), prefix_conflict_free_(prefix_is_conflict_free(prefix))
    {
    }
    bool prefix_conflict_free() const { return prefix_conflict_free_; }

private:
    bool prefix_conflict_free_;
};
