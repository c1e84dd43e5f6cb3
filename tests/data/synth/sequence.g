# Four-phase two-way sequencer: the activation runs out0's handshake to
# completion, then out1's, whose acknowledgement acknowledges the activation.
.inputs activate_rq out0_ac out1_ac
.outputs activate_ac activateOut0_rq activateOut1_rq
.graph
p0 activate_rq+
activate_rq+ activateOut0_rq+
activateOut0_rq+ out0_ac+
out0_ac+ activateOut0_rq-
activateOut0_rq- out0_ac-
out0_ac- activateOut1_rq+
activateOut1_rq+ out1_ac+
out1_ac+ activate_ac+
activate_ac+ activate_rq-
activate_rq- activateOut1_rq-
activateOut1_rq- out1_ac-
out1_ac- activate_ac-
activate_ac- p0
.marking { p0 }
.end
