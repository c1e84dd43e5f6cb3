#pragma once
// Whether an event is a cut-off and whether a condition is initial, for the
// records of prefixes and of merged processes alike.
#include "model/merged_process.h"
#include "model/prefix.h"

template <class EventT>
bool event_is_cutoff(const EventT* e)
{
    return e->cutoff.is_cutoff();
}
template <class TransitionT>
bool event_is_cutoff(const BasicMpEvent<TransitionT>* e)
{
    return e->cutoff;
}

// A prefix's initial condition has no producer; a merged process's carries
// tokens in the initial marking.
template <class ConditionT>
bool condition_is_initial(const ConditionT* c)
{
    return c->producer == nullptr;
}
template <class TransitionT>
bool condition_is_initial(const BasicMpCondition<TransitionT>* c)
{
    return c->tokens != 0;
}
