#pragma once
// The reachability checker of `-F` and `-Fs`: is some reachable state of
// the model a state where a VELIQ predicate holds? The predicate is read at
// construction, expanded, normalised and encoded as one literal over the
// configuration blocks it refers to; a solution holds one trace per block.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "check/merged_sat_problem.h"
#include "check/prefix_sat_problem.h"
#include "encode/stg_configuration_rules.h"
#include "encode/stg_signal_literals.h"
#include "runtime/messages.h"
#include "veliq/read_veliq_property.h"
#include "veliq/veliq_configurations.h"
#include "veliq/veliq_encoder.h"
#include "veliq/veliq_expansion.h"
#include "veliq/veliq_printer.h"

inline constexpr const char* kReachableFoundText =
    "there is a reachable state satisfying the predicate";
inline constexpr const char* kReachableNoneText = "no reachable state satisfies the predicate";

// The options of every reachability checker: `method` 0, and
// `inclusion_constraints` -1 made 0.
Options reachability_base_options(Options options);
// `-F`: also clears `no_max_dummies` and `enable_via_dummies`.
Options reachability_options_without_dummies(Options options);
// "\n Predicate before normalisation: " (or after) and the text, to the
// error stream at verbosity 3 and above.
void print_predicate_at_verbosity(const char* label, const VeliqExpr& predicate, const char* end);

// The model kind of a task base.
template <class Base>
using TaskModel = std::remove_cvref_t<decltype(std::declval<const Base&>().model())>;

// Enabledness through chains of dummy events (-Fs).
inline const EventPredicate& dummy_event_predicate()
{
    static const EventPredicate predicate = [](const StgEvent* e) { return event_is_dummy(e); };
    return predicate;
}

// The encoder's interface of a checker, with the signal atoms where the
// model has signals (an STG prefix); `Checker` is the checker itself, whose
// configuration blocks they use.
template <class Checker, class Interface>
class VeliqSignalAtoms : public Interface {
};

template <class Checker>
class VeliqSignalAtoms<Checker, VeliqStgConfigurations> : public VeliqStgConfigurations {
public:
    Literal veliq_signal_value(uint32_t k, const Signal* signal, const SignalChains& chains,
                               int32_t group, int32_t p) override
    {
        return encode_event_set_literal(signal, chains, block(k), group, p);
    }
    Literal veliq_signal_enabled(uint32_t k, const Signal* signal,
                                 const std::vector<StgEvent*>& events, int32_t group, int32_t p,
                                 bool through_dummies) override
    {
        EventPredicate none;
        return cached_gate_literal(signal, events, block(k), group, p,
                                   through_dummies ? dummy_event_predicate() : none);
    }
    Literal veliq_signal_next(uint32_t k, const Signal* signal, const SignalChains& chains,
                              const std::vector<StgEvent*>& events, int32_t group, int32_t p,
                              bool through_dummies) override
    {
        EventPredicate none;
        return encode_signal_state_literal(signal, chains, events, block(k), group, p,
                                           through_dummies ? dummy_event_predicate() : none);
    }

private:
    ConfigurationVariables& block(uint32_t k)
    {
        return static_cast<Checker&>(*this).configurations()[k];
    }
};

template <class Base>
class ReachabilityChecker
    : public Base,
      public VeliqSignalAtoms<ReachabilityChecker<Base>,
                              typename VeliqConfigurationsOf<TaskModel<Base>>::type> {
public:
    using Model = TaskModel<Base>;
    using Types = VeliqModelTypes<Model>;
    static constexpr bool kMerged = std::is_same_v<Model, PnMergedProcess>;

    ReachabilityChecker(Model& model, Options options)
        : Base(model, reachability_base_options(std::move(options))),
          predicate_(make_veliq_fail("predicate is not specified"))
    {
    }

    void read_predicate(const std::string& property) { predicate_ = read_veliq_property(property); }

    XmlNode* make_xml_result(XmlDocument& document) override
    {
        return this->solutions().write_xml_result(document, kReachableFoundText,
                                                  kReachableNoneText);
    }

    // The predicate only: its atoms make the blocks they refer to.
    void emit_constraints(int32_t group) override
    {
        print_predicate_at_verbosity("\n Predicate before normalisation: ", predicate_, "");
        expand_and_normalise_veliq_predicate(this->model(), predicate_);
        print_predicate_at_verbosity("\n Predicate after normalisation: ", predicate_, "\n");
        if (report_veliq_expansion_fail(predicate_))
            return;
        SatFormula& formula = this->formula();
        if (predicate_.kind() == VELIQ_BOOL) {
            fputs("\n Trivial case\n", stderr);
            fflush(stderr);
            if (!predicate_.boolean())
                formula.add_unit_clauses(1, &LIT_FALSE, group, false);
            return;
        }
        VeliqEncoder<Model> encoder(*this, group);
        Literal root = encoder.literal(predicate_, POLARITY_POSITIVE).literal;
        formula.add_unit_clauses(1, &root, group, false);
    }

    // What the encoder asks of the task.
    const Model& veliq_model() const override { return this->model(); }
    SatFormula& veliq_formula() override { return this->formula(); }
    const Options& veliq_options() const override { return this->options(); }

    // Every block up to k, each with its configuration clauses. In a merged
    // process with incremental acyclicity the search checks only block 0
    // for cycles, so the other blocks get every cycle constraint at once,
    // and the cycle generator is given block 0 back.
    void configuration_block(uint32_t k, int32_t group) override
    {
        if (this->configurations().size() > k)
            return;
        while (this->configurations().size() <= k) {
            uint32_t index = this->add_configuration_variables();
            ConfigurationVariables& block = this->configurations()[index];
            this->emit_configuration(block, group);
            if constexpr (kMerged)
                if (index > 0 && this->rules.incremental_acyclic_constraint &&
                    this->rules.generator)
                    this->rules.generator->add_constraints_for_all_sccs();
        }
        if constexpr (kMerged)
            if (this->rules.incremental_acyclic_constraint && this->rules.generator)
                this->rules.generator->build_graph(this->configurations()[0], group);
    }

    Literal veliq_event_in_configuration(uint32_t k, const typename Types::EventT* event) override
    {
        return this->configurations()[k].slot_variable_literal(event);
    }

    Literal veliq_condition_in_cut(uint32_t k, const typename Types::ConditionT* condition,
                                   int32_t group, int32_t p) override
    {
        return encode_condition_in_final_cut(this->configurations()[k], condition, group, p);
    }

    Literal veliq_place_marked(uint32_t k, const typename Types::PlaceT* place,
                               const std::vector<typename Types::ConditionT*>& conditions,
                               int32_t group, int32_t p) override
    {
        return encode_place_marked(place, conditions, this->configurations()[k], group, p);
    }

    Literal veliq_event_enabled(uint32_t k, const typename Types::EventT* event, int32_t group,
                                int32_t p, bool through_dummies) override
    {
        ConfigurationVariables& block = this->configurations()[k];
        if constexpr (std::is_same_v<Model, StgPrefix>) {
            EventPredicate none;
            return node_set_literal(block, const_cast<StgEvent*>(event), group, p,
                                    through_dummies ? dummy_event_predicate() : none);
        } else {
            (void)through_dummies;
            return encode_event_enabled_in_cut(block, event, group, p);
        }
    }

    LiteralSlot& veliq_transition_enabled_slot(
        uint32_t k, const typename Types::TransitionT* transition) override
    {
        return this->configurations()[k].slot_tables[SLOT_TRANSITION][transition->index];
    }

private:
    // The signal atoms encode over the checker's blocks.
    friend VeliqSignalAtoms<ReachabilityChecker<Base>,
                            typename VeliqConfigurationsOf<TaskModel<Base>>::type>;
    VeliqExpr predicate_;
};

using PnPrefixReachabilityChecker = ReachabilityChecker<PnPrefixProblem>;
using StgReachabilityChecker = ReachabilityChecker<StgPrefixProblem>;
using PnMergedReachabilityChecker = ReachabilityChecker<MergedAcyclicProblem<PnMergedSatProblem>>;

// -F on the two prefix kinds, -Fs on an STG prefix.
// Each reads its predicate from `property`, the text of -d.
std::unique_ptr<PnPrefixReachabilityChecker> construct_pn_prefix_reachability_checker(
    PnPrefix& prefix, Options options, const std::string& property);
std::unique_ptr<StgReachabilityChecker> construct_stg_reachability_checker(
    StgPrefix& prefix, Options options, const std::string& property);
std::unique_ptr<StgReachabilityChecker> construct_stg_dummy_reachability_checker(
    StgPrefix& prefix, Options options, const std::string& property);
std::unique_ptr<PnMergedReachabilityChecker> construct_pn_merged_reachability_checker(
    PnMergedProcess& process, Options options, const std::string& property);

// The verdict and solutions to the result destination.
void report_reachability_verdict(SatProblem& task, const std::string& output_file_name);
