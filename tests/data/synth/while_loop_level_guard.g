# Four-phase while-loop controller as Balsa builds it: the guard is read
# through a pull channel whose data is one level signal dp. dp may change
# once per read, in free choice with guard_ac+, while the read is not
# acknowledged, and holds from guard_ac+ on. High runs one output
# handshake, whose activateOut_ac+ starts the next read while
# activateOut_rq-/activateOut_ac- complete; low acknowledges the
# activation, whose release waits for the guard channel's return to zero.
# guard_rq- waits for the decision (activate_ac+ or activateOut_rq+).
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
oidle activateOut_rq+
activate_ac+ guard_rq-/1 activate_rq-
guard_rq-/1 guard_ac-/1
guard_ac-/1 gidle jq
activate_rq- activate_ac-
jq activate_ac-
activate_ac- p0
t activateOut_rq+
activateOut_rq+ guard_rq-/2 activateOut_ac+
guard_rq-/2 guard_ac-/2
guard_ac-/2 gidle
activateOut_rq- activateOut_ac-
activateOut_ac- oidle
.marking { p0 gidle oidle }
.end
