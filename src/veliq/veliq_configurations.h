#pragma once
// What the VELIQ encoder needs of the task whose configurations it encodes:
// the formula, the options, and per configuration index the literals of the
// configuration atoms. The reachability checkers implement it; the blocks
// and their clauses stay with them.
#include <cstdint>
#include <vector>

#include "boolean/literal.h"
#include "boolean/literal_slot.h"
#include "runtime/options.h"
#include "model/merged_process.h"
#include "model/prefix.h"
#include "model/signal_chains.h"

class SatFormula;

// The node records of each model kind the encoder works on.
template <class Model>
struct VeliqModelTypes {
    using ConditionT = typename Model::ConditionType;
    using EventT = typename Model::EventType;
    using PlaceT = typename Model::PlaceType;
    using TransitionT = typename Model::TransitionType;
};

template <class Model>
class VeliqConfigurations {
public:
    using ConditionT = typename VeliqModelTypes<Model>::ConditionT;
    using EventT = typename VeliqModelTypes<Model>::EventT;
    using PlaceT = typename VeliqModelTypes<Model>::PlaceT;
    using TransitionT = typename VeliqModelTypes<Model>::TransitionT;

    virtual ~VeliqConfigurations() = default;

    virtual const Model& veliq_model() const = 0;
    virtual SatFormula& veliq_formula() = 0;
    virtual const Options& veliq_options() const = 0;

    // Makes block k exist; every block up to k is initialised and carries its
    // configuration clauses in `group`.
    virtual void configuration_block(uint32_t k, int32_t group) = 0;

    // Literals of block k (made with polarity p, definitions in `group`).
    // The event is in the configuration.
    virtual Literal veliq_event_in_configuration(uint32_t k, const EventT* event) = 0;
    // The condition is in the final cut.
    virtual Literal veliq_condition_in_cut(uint32_t k, const ConditionT* condition, int32_t group,
                                           int32_t p) = 0;
    // The place is marked: some listed condition is in the final cut.
    virtual Literal veliq_place_marked(uint32_t k, const PlaceT* place,
                                       const std::vector<ConditionT*>& conditions, int32_t group,
                                       int32_t p) = 0;
    // The event is enabled: its preset lies in the final cut (for an STG
    // prefix with `through_dummies`, also after dummy events).
    virtual Literal veliq_event_enabled(uint32_t k, const EventT* event, int32_t group, int32_t p,
                                        bool through_dummies) = 0;
    // The memo slot of the transition-enabled literal of block k.
    virtual LiteralSlot& veliq_transition_enabled_slot(uint32_t k,
                                                       const TransitionT* transition) = 0;
};

// The STG prefix adds the signal atoms.
class VeliqStgConfigurations : public VeliqConfigurations<StgPrefix> {
public:
    // The signal's value at the end of the configuration.
    virtual Literal veliq_signal_value(uint32_t k, const Signal* signal, const SignalChains& chains,
                                       int32_t group, int32_t p) = 0;
    // Some listed event of the signal is enabled.
    virtual Literal veliq_signal_enabled(uint32_t k, const Signal* signal,
                                         const std::vector<StgEvent*>& events, int32_t group,
                                         int32_t p, bool through_dummies) = 0;
    // The value, inverted when the signal is enabled.
    virtual Literal veliq_signal_next(uint32_t k, const Signal* signal, const SignalChains& chains,
                                      const std::vector<StgEvent*>& events, int32_t group,
                                      int32_t p, bool through_dummies) = 0;
};

template <class Model>
struct VeliqConfigurationsOf {
    using type = VeliqConfigurations<Model>;
};
template <>
struct VeliqConfigurationsOf<StgPrefix> {
    using type = VeliqStgConfigurations;
};
