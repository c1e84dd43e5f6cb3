# The level-guard while loop of while_loop_level_guard.g with two other
# joins: the activation acknowledgement waits for the output handshake's
# return to zero, and its release does not wait for the guard channel's.
.inputs activate_rq guard_ac activateOut_ac dp
.outputs activate_ac guard_rq activateOut_rq
.graph
p0 activate_rq+
activate_rq+ a1
a1 guard_rq+/1
gidle guard_rq+/1 guard_rq+/2
guard_rq+/1 lo
lo guard_ac+/1 dp+
dp+ hi2
hi2 guard_ac+/4
guard_rq+/2 hi
hi guard_ac+/2 dp-
dp- lo2
lo2 guard_ac+/3
guard_ac+/1 f
guard_ac+/3 f
guard_ac+/2 t
guard_ac+/4 t
a2 guard_rq+/2
activateOut_ac+ a2 activateOut_rq-
f activate_ac+
oidle activate_ac+ activateOut_rq+
activate_ac+ guard_rq-/1 activate_rq-
guard_rq-/1 guard_ac-/1
guard_ac-/1 gidle
activate_rq- activate_ac-
activate_ac- p0 oidle
t activateOut_rq+
activateOut_rq+ guard_rq-/2 activateOut_ac+
guard_rq-/2 guard_ac-/2
guard_ac-/2 gidle
activateOut_rq- activateOut_ac-
activateOut_ac- oidle
.marking { p0 gidle oidle }
.end
