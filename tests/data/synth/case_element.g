# Four-phase case element: the data input sel, set before the activation,
# chooses the output handshake; out*_ac+ acknowledges the activation at
# once, and sel may be released as soon as it is acknowledged.
.inputs activate_rq sel out0_ac out1_ac
.outputs activate_ac activateOut0_rq activateOut1_rq
.graph
p0 activate_rq+/1 sel+
activate_rq+/1 activateOut0_rq+
activateOut0_rq+ out0_ac+
out0_ac+ activate_ac+/1 activateOut0_rq-
activateOut0_rq- out0_ac-
activate_ac+/1 activate_rq-/1
activate_rq-/1 activate_ac-/1
out0_ac- activate_ac-/1
activate_ac-/1 p0
sel+ activate_rq+/2
activate_rq+/2 activateOut1_rq+
activateOut1_rq+ out1_ac+
out1_ac+ activate_ac+/2 activateOut1_rq-
activateOut1_rq- out1_ac-
activate_rq-/2 activate_ac-/2
out1_ac- activate_ac-/2
activate_ac+/2 activate_rq-/2 sel-
sel- activate_ac-/2
activate_ac-/2 p0
.marking { p0 }
.end
