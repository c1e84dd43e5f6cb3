#pragma once
// Small hand-built STGs and STG prefixes for the model tests.
#include <string>
#include <vector>

#include "model/prefix.h"

namespace fixture {

inline Signal* add_signal(StgNet& net, const std::string& name, SignalKind kind) {
  Signal* s = new Signal(name, kind);
  s->index = static_cast<uint32_t>(net.signals.size());
  net.signals.push_back(s);
  return s;
}

inline StgPlace* add_stg_place(StgNet& net, const std::string& name, uint32_t tokens = 0) {
  StgPlace* p = new StgPlace;
  p->name = name;
  p->tokens = tokens;
  add_place(net, p);
  return p;
}

inline StgTransition* add_stg_transition(StgNet& net, const std::string& name, Signal* signal,
                                         TransitionSign sign) {
  StgTransition* t = new StgTransition;
  t->name = name;
  t->signal = signal;
  t->sign = sign;
  add_transition(net, t);
  return t;
}

inline StgCondition* add_stg_condition(StgPrefix& prefix, StgPlace* place) {
  StgCondition* c = new StgCondition;
  c->place = place;
  add_condition(prefix, c);
  return c;
}

// An event of transition t consuming `pre` and producing one new condition
// per entry of `post_places`.
inline StgEvent* add_stg_event(StgPrefix& prefix, StgTransition* t, const std::vector<StgCondition*>& pre,
                               const std::vector<StgPlace*>& post_places) {
  StgEvent* e = new StgEvent;
  e->transition = t;
  e->sign = t->sign;
  add_event(prefix, e);
  for (StgCondition* c : pre) connect_condition_to_event(c, e);
  for (StgPlace* p : post_places) connect_event_to_condition(e, add_stg_condition(prefix, p));
  return e;
}

}  // namespace fixture
