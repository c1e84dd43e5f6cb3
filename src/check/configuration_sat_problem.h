#pragma once
// The task base over one model of configurations (a prefix or a merged
// process): a trace per block, the safe run of every trace, the
// configuration clauses of block 0, and the event literals that tell
// solutions apart.
#include <cstdint>

#include "check/prefix_decoding.h"
#include "encode/prefix_encoding.h"
#include "check/sat_problem.h"

template <class Model>
class ConfigurationSatProblem : public SatProblem {
public:
    ConfigurationSatProblem(Model& model, const Options& options)
        : SatProblem(options), model_(model)
    {
    }

    void list_solution_traces(Solution& solution) override
    {
        solution.traces.clear();
        for (const ConfigurationVariables& block : configurations())
            solution.traces.push_back(configuration_trace(block));
    }

    bool validate_solution(Solution& solution) override
    {
        for (const Trace& trace : solution.traces)
            if (!check_safe_run(model_, trace))
                return false;
        return true;
    }

    void emit_constraints(int32_t group) override
    {
        if (configurations().empty())
            add_configuration_variables();
        emit_configuration(configurations()[0], group);
    }

    void solution_literals(LiteralVector& out) override
    {
        out.clear();
        out.reserve_total(static_cast<uint32_t>(configurations().size() * model_.events.size()));
        for (const ConfigurationVariables& block : configurations()) {
            const auto& slots = block.slot_tables[SLOT_EVENT];
            for (const auto* e : model_.events) {
                Literal l = slots[e->index].literal;
                if (!event_is_cutoff(e) && l != LIT_UNSET && !l.is_constant())
                    out.push_back(l);
            }
        }
    }

    // The block's configuration in the last model, in firing order.
    virtual Trace configuration_trace(const ConfigurationVariables& block) const = 0;
    // The configuration clauses of one block.
    virtual void emit_configuration(ConfigurationVariables& block, int32_t group) = 0;

    // The model the configurations are taken from.
    const Model& model() const { return model_; }

protected:
    // The same model for the tasks that rewrite it (resolution), hand it to
    // another task, or pass it to a search that takes it by reference.
    Model& mutable_model() const { return model_; }

private:
    Model& model_;
};
