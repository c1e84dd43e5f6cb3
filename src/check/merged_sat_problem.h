#pragma once
// The task bases over the two merged-process kinds: the generic body of
// configuration_sat_problem.h with the merged trace and the acyclicity
// options, then the Petri-net and STG bases (block set-up, configuration
// clauses with acyclicity, cost) and the layer that treats cycles
// incrementally: a solution that holds a cycle gets the constraints it
// violates, and the solver runs again.
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "check/configuration_sat_problem.h"
#include "encode/cost_counters.h"
#include "check/merged_decoding.h"
#include "encode/merged_encoding.h"
#include "check/sat_problem.h"
#include "runtime/exit_status.h"
#include "runtime/options.h"

template <class Process>
class MergedSatProblem : public ConfigurationSatProblem<Process> {
public:
    // Reads `backward_conflict_constraints` and
    // `incremental_acyclic_constraint`; the generator is made by the first
    // encoding.
    MergedSatProblem(Process& model, const Options& options)
        : ConfigurationSatProblem<Process>(model, options)
    {
        rules.backward_conflict_constraints = this->options().backward_conflict_constraints;
        rules.incremental_acyclic_constraint = this->options().incremental_acyclic_constraint;
    }

    Trace configuration_trace(const ConfigurationVariables& block) const override
    {
        return merged_configuration_trace(this->model(), block);
    }

    // The sorted indices of the events of the block's configuration in the
    // last model.
    std::vector<uint32_t> configuration_event_indices(const ConfigurationVariables& block) const
    {
        std::vector<uint32_t> indices;
        for (const auto* e : configuration_events(this->model(), block))
            indices.push_back(e->index);
        return indices;
    }

    // The cycle constraints of the merged process come from this generator
    // instead of the one the first encoding makes.
    void set_cycle_generator_for_test(std::unique_ptr<CycleConstraintGenerator> generator)
    {
        rules.generator = std::move(generator);
    }

protected:
    // backward_conflict_constraints, incremental_acyclic_constraint and the
    // owned cycle constraint generator, in this order.
    MergedConfigurationRules rules;
};

class PnMergedSatProblem : public MergedSatProblem<PnMergedProcess> {
public:
    PnMergedSatProblem(PnMergedProcess& process, const Options& options)
        : MergedSatProblem(process, options)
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
        encode_pn_merged_configuration(rules, model(), block, group);
    }

    LiteralVector encode_cost(int32_t polarity) override
    {
        LiteralVector cost;
        return encode_pn_merged_cost(cost, model(), configurations(), GROUP_PERMANENT, polarity);
    }
};

class StgMergedSatProblem : public MergedSatProblem<StgMergedProcess> {
public:
    StgMergedSatProblem(StgMergedProcess& process, const Options& options)
        : MergedSatProblem(process, options)
    {
    }

    uint32_t add_configuration_variables() override
    {
        configurations().emplace_back();
        configurations().back().init_for_stg_merged(model(), formula());
        return static_cast<uint32_t>(configurations().size() - 1);
    }

    void emit_configuration(ConfigurationVariables& block, int32_t group) override
    {
        encode_stg_merged_configuration(rules, model(), block, group);
    }

    LiteralVector encode_cost(int32_t polarity) override
    {
        LiteralVector cost;
        return encode_stg_merged_cost(cost, model(), configurations(), GROUP_PERMANENT, polarity);
    }
};

// "\nInstance size: cl/vars/lits=%u/%u/%u..." on standard error, flushed.
void print_instance_size(const SatFormula& formula);
// Reports a cyclic configuration that came back after its constraints were
// added: an internal error.
void report_repeated_cycle();
// "\nThe configuration contains a CYCLE, new constraints have been added".
void report_cycle_constraints_added();

// With `incremental_acyclic_constraint`, every model that the searches
// accept is free of cycles: a cyclic one gets the constraints of a cycle it
// closes and the solver runs again. A cyclic configuration that comes back
// ends the search with an error.
template <class Base>
class MergedAcyclicProblem : public Base {
public:
    using Base::Base;

    // The safe run of every trace, then every trace's safe run, acyclicity
    // and no-gap checks.
    bool validate_solution(Solution& solution) override
    {
        if (!Base::validate_solution(solution))
            return false;
        return check_merged_traces(this->model(), std::span<const Trace>(solution.traces));
    }

    bool solve_once() override
    {
        if (this->options().incremental_acyclic_constraint && this->rules.generator &&
            !this->configurations().empty())
            this->rules.generator->build_graph(this->configurations()[0], GROUP_PERMANENT);
        this->emit_constraints(GROUP_PERMANENT);
        if (!solve_acyclic(true))
            return false;
        this->record_solution();
        return true;
    }

    // Enumeration as in the base, with every model checked for cycles
    // before it is recorded and blocked.
    bool enumerate_all_solutions() override
    {
        if (!this->options().incremental_acyclic_constraint)
            return Base::enumerate_all_solutions();
        SatFormula& formula = this->formula();
        this->emit_constraints(GROUP_PERMANENT);
        LiteralVector projection;
        this->solution_literals(projection);
        if (run_stopped())
            return false;
        LiteralVector blocking;
        for (auto limit = static_cast<uint32_t>(this->options().all_solutions); limit > 0;
             --limit) {
            if (!solve_acyclic(false))
                break;
            this->record_solution();
            blocking.clear();
            for (Literal p : projection) {
                SatValue v = formula.model_literal_value(p);
                if (v == SAT_VALUE_TRUE)
                    blocking.push_back(p.negated());
                else if (v == SAT_VALUE_FALSE)
                    blocking.push_back(p);
            }
            formula.add_normalised_clause(blocking, formula.blocking_group());
        }
        return !this->solutions().empty();
    }

    bool solve_for_search() override { return solve_acyclic(false); }

    // True when constraints against a cycle of the block's configuration in
    // the last model were added.
    virtual bool add_cycle_constraints_for_solution(uint32_t block)
    {
        if (!this->options().incremental_acyclic_constraint || this->configurations().empty())
            return false;
        if (!this->rules.generator)
            return false;
        std::vector<uint32_t> events =
            this->configuration_event_indices(this->configurations()[block]);
        // The block list may have grown since the graph was built.
        this->rules.generator->block = &this->configurations()[block];
        if (!this->rules.generator->add_constraints_for_solution(events))
            return false;
        report_cycle_constraints_added();
        return true;
    }

private:
    // Solves until a model without a cycle (true), no model or an error
    // (false). A cyclic configuration seen before is an internal error.
    bool solve_acyclic(bool print_sizes)
    {
        std::set<std::vector<uint32_t>> cyclic;
        for (;;) {
            if (print_sizes)
                print_instance_size(this->formula());
            bool satisfiable = this->formula().solve();
            if (run_stopped() || !satisfiable)
                return false;
            if (!this->options().incremental_acyclic_constraint || this->configurations().empty())
                return true;
            std::vector<uint32_t> events =
                this->configuration_event_indices(this->configurations()[0]);
            if (cyclic.count(events) != 0) {
                report_repeated_cycle();
                return false;
            }
            if (!add_cycle_constraints_for_solution(0))
                return true;
            cyclic.insert(std::move(events));
        }
    }
};
