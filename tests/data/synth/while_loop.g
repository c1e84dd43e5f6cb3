# Four-phase while-loop controller: the activation starts a guard read
# through a dual-rail pull channel (guard_t or guard_f acknowledges it);
# true runs one output handshake and reads the guard again, false
# acknowledges the activation.
.inputs activate_rq guard_t guard_f activateOut_ac
.outputs activate_ac guard_rq activateOut_rq
.graph
p0 activate_rq+
activate_rq+ pg
pg guard_rq+
guard_rq+ pc
pc guard_t+ guard_f+
guard_t+ guard_rq-/1
guard_rq-/1 guard_t-
guard_t- activateOut_rq+
activateOut_rq+ activateOut_ac+
activateOut_ac+ activateOut_rq-
activateOut_rq- activateOut_ac-
activateOut_ac- pg
guard_f+ guard_rq-/2
guard_rq-/2 guard_f-
guard_f- activate_ac+
activate_ac+ activate_rq-
activate_rq- activate_ac-
activate_ac- p0
.marking { p0 }
.end
