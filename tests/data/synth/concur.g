# Four-phase concurrency element: one activation fanned out to two output
# handshakes; each output returns to zero as soon as it is acknowledged,
# and the activation is acknowledged once both outputs have been.
.inputs activate_rq out0_ac out1_ac
.outputs activate_ac activateOut0_rq activateOut1_rq
.graph
p0 activate_rq+
activate_rq+ activateOut0_rq+ activateOut1_rq+
activateOut0_rq+ out0_ac+
out0_ac+ activate_ac+ activateOut0_rq-
activateOut0_rq- out0_ac-
out0_ac- activate_ac-
activateOut1_rq+ out1_ac+
out1_ac+ activate_ac+ activateOut1_rq-
activateOut1_rq- out1_ac-
out1_ac- activate_ac-
activate_ac+ activate_rq-
activate_rq- activate_ac-
activate_ac- p0
.marking { p0 }
.end
