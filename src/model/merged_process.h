#pragma once
// Merged processes of Petri nets and STGs: conditions of the same place at
// the same occurrence depth are merged, so a condition can have several
// producers and carry initial tokens.
#include <cstdint>

#include "model/node_array.h"
#include "model/petri_net.h"
#include "model/process_model.h"
#include "model/stg_net.h"

template <class TransitionT>
struct BasicMpEvent;

template <class TransitionT>
struct BasicMpCondition {
    uint32_t index = kNoIndex;
    NodeArray<BasicMpEvent<TransitionT>> producers;
    BasicPlace<TransitionT>* place = nullptr;
    int32_t depth = -1;   // occurrence depth, at least 1 once loaded
    uint32_t tokens = 0;  // tokens in the initial marking
    NodeArray<BasicMpEvent<TransitionT>> consumers;
};

template <class TransitionT>
struct BasicMpEvent {
    uint32_t index = kNoIndex;
    NodeArray<BasicMpCondition<TransitionT>> preset;
    TransitionT* transition = nullptr;
    bool cutoff = false;
    NodeArray<BasicMpCondition<TransitionT>> postset;
};

using MpCondition = BasicMpCondition<Transition>;
using MpEvent = BasicMpEvent<Transition>;
using StgMpCondition = BasicMpCondition<StgTransition>;
using StgMpEvent = BasicMpEvent<StgTransition>;

inline bool event_is_dummy(const StgMpEvent* e)
{
    return transition_is_dummy(e->transition);
}

template <class TransitionT>
void connect_mp_condition_to_event(BasicMpCondition<TransitionT>* c, BasicMpEvent<TransitionT>* e)
{
    c->consumers.append(e);
    e->preset.append(c);
}

template <class TransitionT>
void connect_mp_event_to_condition(BasicMpEvent<TransitionT>* e, BasicMpCondition<TransitionT>* c)
{
    e->postset.append(c);
    c->producers.append(e);
}

class PnMergedProcess : public ProcessModel<PetriNet, MpCondition, MpEvent> {
public:
    PnMergedProcess() = default;
    PnMergedProcess(PnMergedProcess&&) noexcept = default;
    PnMergedProcess& operator=(PnMergedProcess&&) noexcept = default;
};

class StgMergedProcess : public ProcessModel<StgNet, StgMpCondition, StgMpEvent> {
public:
    StgMergedProcess() = default;
    StgMergedProcess(StgMergedProcess&&) noexcept = default;
    StgMergedProcess& operator=(StgMergedProcess&&) noexcept = default;
};
